/*
 * Builds the settings dialog over a state object and runs it modally. The widgets are filled from
 * the state once; takeFields() copies them back before a check, a save or a change of the
 * publishing method, so the state's own functions work on what is typed. One secret field serves
 * both methods, and state->publishMethod tells whose secret it holds. Saving hands the applied
 * settings to a callback and then runs the save functions of added sections. Whatever can change
 * the height of the contents ends in fitToContents(), which only ever enlarges the dialog.
 */
#include "app/settings/settings_dialog.h"

#include "core/config/keyring.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QNetworkAccessManager>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace kestrova {

// The state is not owned and must outlive the dialog. The widgets are made without a parent and
// get one when their layout or scroll area takes them in. The signals are connected last, so
// filling the fields triggers no handler.
SettingsDialog::SettingsDialog(SettingsDialogState* state, std::function<void(const Settings&)> apply, QWidget* parent)
    : QDialog(parent)
    , state_(state)
    , apply_(std::move(apply))
{
    setWindowTitle(tr("Einstellungen"));
    setObjectName(QStringLiteral("settingsDialog"));
    // The fields, the sections and the reports scroll above the buttons, so
    // that a long report or a small screen never squeezes a row: each row
    // keeps the height it needs and the dialog grows up to the screen.
    auto* outer = new QVBoxLayout(this);
    scroll_ = new QScrollArea();
    scroll_->setObjectName(QStringLiteral("settingsScroll"));
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setFocusPolicy(Qt::NoFocus);   // Tab goes from field to field
    // Without a horizontal bar a row that is too wide would be cut off; showEvent() therefore
    // gives the scroll area a minimum width.
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget();
    content->setObjectName(QStringLiteral("settingsContent"));
    scroll_->setWidget(content);
    outer->addWidget(scroll_, 1);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    // addSection() inserts into this layout later.
    layout_ = layout;
    auto* form = new QFormLayout();
    // Narrow (a large font, a small screen): the label goes above its field.
    form->setRowWrapPolicy(QFormLayout::WrapLongRows);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    layout->addLayout(form);

    site_ = new QLineEdit(state_->siteBaseUrl);
    site_->setPlaceholderText(QStringLiteral("https://meine-seite.example"));
    form->addRow(tr("Site-Adresse"), site_);

    // Empty: the site's /welcome and /list/ (the home page and the post
    // index where the site has none).
    startPage_ = new QLineEdit(state_->startPage);
    startPage_->setObjectName(QStringLiteral("startPageField"));
    startPage_->setPlaceholderText(QStringLiteral("/welcome"));
    startPage_->setToolTip(tr("Leer: /welcome der Seite, sonst ihre Startseite. Ein Pfad oder eine Adresse."));
    form->addRow(tr("Startseite"), startPage_);
    listPage_ = new QLineEdit(state_->listPage);
    listPage_->setObjectName(QStringLiteral("listPageField"));
    listPage_->setPlaceholderText(QStringLiteral("/list/"));
    listPage_->setToolTip(tr("Leer: /list/ der Seite, sonst ihre Beitragsübersicht. Ein Pfad oder eine Adresse."));
    form->addRow(tr("Listenseite"), listPage_);
    trashDays_ = new QSpinBox();
    trashDays_->setObjectName(QStringLiteral("trashDaysField"));
    // The range has to come before the value: a spin box starts with 0 to 99 and would cut 365
    // down to 99. A stored value outside the range is clamped as well, so 0 shows as 1 and is
    // taken back as 1.
    trashDays_->setRange(1, 3650);
    trashDays_->setValue(state_->trashDays);
    trashDays_->setAccessibleName(tr("Tage im Papierkorb"));
    trashDays_->setToolTip(tr("So lange bleibt eine entfernte Notiz im Papierkorb, bevor ein Speichern sie löscht."));
    form->addRow(tr("Tage im Papierkorb"), trashDays_);

    method_ = new QComboBox();
    // The box asks for room for 16 characters and not for its longest entry, which would otherwise
    // set the width of the whole dialog.
    method_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    method_->setMinimumContentsLength(16);
    method_->addItem(tr("WordPress-REST-API (Anwendungspasswort)"), QStringLiteral("rest"));
    method_->addItem(tr("Eigener Übermittlungs-Endpunkt (Schlüssel)"), QStringLiteral("endpoint"));
    // The index follows the order of the two addItem calls above; the data strings are what the
    // change handler compares.
    method_->setCurrentIndex(state_->publishMethod == PublishMethod::rest ? 0 : 1);
    form->addRow(tr("Veröffentlichen über"), method_);

    userLabel_ = new QLabel(tr("Benutzername"));
    user_ = new QLineEdit(state_->wpUser);
    form->addRow(userLabel_, user_);

    secretLabel_ = new QLabel();
    secret_ = new QLineEdit();
    secret_->setEchoMode(QLineEdit::Password);
    reveal_ = new QToolButton();
    reveal_->setText(tr("Zeigen"));
    reveal_->setCheckable(true);
    reveal_->setToolTip(tr("Das Geheimnis im Klartext zeigen"));
    auto* secretRow = new QHBoxLayout();
    secretRow->addWidget(secret_, 1);
    secretRow->addWidget(reveal_);
    form->addRow(secretLabel_, secretRow);

    // The language is read once at start: a change applies after a restart.
    language_ = new QComboBox();
    language_->setObjectName(QStringLiteral("languageBox"));
    language_->addItem(tr("Deutsch"), QStringLiteral("de"));
    language_->addItem(tr("English"), QStringLiteral("en"));
    language_->addItem(tr("Systemsprache"), QStringLiteral("system"));
    // findData() gives -1 for an unknown value, which max() turns into 0, the first entry. The
    // next takeFields() then writes that entry's value into the state.
    language_->setCurrentIndex(std::max(0, language_->findData(state_->uiLanguage)));
    auto* languageNote = new QLabel(tr("Gilt nach einem Neustart."));
    languageNote->setWordWrap(true);
    auto* languageColumn = new QVBoxLayout();
    languageColumn->addWidget(language_);
    languageColumn->addWidget(languageNote);
    form->addRow(tr("Sprache"), languageColumn);

    // The look is chosen once at start as well.
    appearance_ = new QComboBox();
    appearance_->setObjectName(QStringLiteral("appearanceBox"));
    appearance_->addItem(tr("Kestrova"), QStringLiteral("kestrova"));
    appearance_->addItem(tr("Dunkel"), QStringLiteral("dark"));
    appearance_->addItem(tr("Hoher Kontrast"), QStringLiteral("high-contrast"));
    // An unknown value falls back to the first entry here too.
    appearance_->setCurrentIndex(std::max(0, appearance_->findData(state_->appearance)));
    auto* appearanceNote = new QLabel(tr("Gilt nach einem Neustart."));
    appearanceNote->setWordWrap(true);
    auto* appearanceColumn = new QVBoxLayout();
    appearanceColumn->addWidget(appearance_);
    appearanceColumn->addWidget(appearanceNote);
    form->addRow(tr("Erscheinungsbild"), appearanceColumn);

    const QStringList notes = state_->overrideNotes();
    if (!notes.isEmpty()) {
        auto* noteLabel = new QLabel(notes.join(QLatin1Char('\n')));
        noteLabel->setWordWrap(true);
        layout->addWidget(noteLabel);
    }

    report_ = new QLabel();
    report_->setObjectName(QStringLiteral("settingsReport"));
    report_->setWordWrap(true);
    report_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(report_);
    layout->addStretch(1);

    auto* buttons = new QDialogButtonBox();
    // The action role emits neither accepted nor rejected, so a check leaves the dialog alone.
    check_ = buttons->addButton(tr("Prüfen"), QDialogButtonBox::ActionRole);
    // accepted is connected to the saving below and not to QDialog::accept: the dialog stays open
    // and shows the result.
    save_ = buttons->addButton(tr("Speichern"), QDialogButtonBox::AcceptRole);
    buttons->addButton(tr("Schließen"), QDialogButtonBox::RejectRole);
    outer->addWidget(buttons);

    // Gives the secret's label and field their first text; both are empty up to here.
    showMethod();
    connect(method_, &QComboBox::currentIndexChanged, this, [this] {
        // Has to run while the state still names the old method. From REST to endpoint, the typed
        // text goes to appPassword, then the method changes and showMethod() loads submissionKey.
        // The other way round the password would land in the key.
        takeFields();
        state_->publishMethod = method_->currentData().toString() == QLatin1String("rest") ? PublishMethod::rest
                                                                                            : PublishMethod::endpoint;
        showMethod();
    });
    connect(reveal_, &QToolButton::toggled, this, [this](bool on) {
        secret_->setEchoMode(on ? QLineEdit::Normal : QLineEdit::Password);
        reveal_->setText(on ? tr("Verbergen") : tr("Zeigen"));
    });
    connect(check_, &QPushButton::clicked, this, [this] {
        takeFields();
        // Off until checkFinished, so that no second check starts meanwhile. It is switched off
        // before check() is called, so an answer that came at once would still leave it on.
        check_->setEnabled(false);
        setReport(report_, tr("Prüfe …"));
        state_->check();
    });
    connect(state_, &SettingsDialogState::checkFinished, this, [this](const QString& text) {
        check_->setEnabled(true);
        setReport(report_, text);
    });
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        takeFields();
        const SettingsDialogState::SaveResult result = state_->save();
        setReport(report_, result.message);
        // Applying hangs on whether the result carries settings, the sections below on `ok`; the
        // two are tested apart.
        if (result.applied && apply_)
            apply_(*result.applied);
        // The sections are saved after the main settings, in the order they were added, and not at
        // all when the main save did not succeed.
        if (result.ok)
            for (const auto& save : sectionSaves_)
                save();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// The dialog takes over the widget through the layout. `save` may be empty for a section that has
// nothing to store. Only word-wrapping labels that exist at this moment are watched, so a section
// has to create its report labels before it is added.
void SettingsDialog::addSection(QWidget* section, std::function<void()> save)
{
    if (save)
        sectionSaves_.push_back(std::move(save));
    // Before the report, which moves down by one: with the report at index 1 the first section
    // gets 1 and the next one 2, so sections keep their order and the report stays below them.
    layout_->insertWidget(layout_->indexOf(report_), section);
    // A section's own reports make room for themselves as well.
    for (QLabel* label : section->findChildren<QLabel*>())
        if (label->wordWrap())
            label->installEventFilter(this);
}

// Reports of the dialog itself go through here, because a longer text may need a higher dialog.
void SettingsDialog::setReport(QLabel* label, const QString& text)
{
    label->setText(text);
    fitToContents();
}

// The resize is put off to the next turn of the event loop: during the label's own event the
// layout is still at work. With `this` as context the call is dropped if the dialog is gone by
// then. The event itself goes on to the base class.
bool SettingsDialog::eventFilter(QObject* watched, QEvent* event)
{
    // A label of a section that got a longer text: the dialog takes the
    // height it needs, once the layout has taken the text in.
    if (event->type() == QEvent::Resize || event->type() == QEvent::Show)
        QTimer::singleShot(0, this, &SettingsDialog::fitToContents);
    return QDialog::eventFilter(watched, event);
}

void SettingsDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Wide enough for every row (never cut at the side), as wide as the rows
    // like within the screen, and as high as they need.
    QWidget* content = scroll_->widget();
    // Room for the vertical bar is reserved even while it is hidden, so that its appearance does
    // not cut the rows.
    const int bar = scroll_->verticalScrollBar()->sizeHint().width();
    scroll_->setMinimumWidth(content->minimumSizeHint().width() + bar);
    const QRect available = screen() ? screen()->availableGeometry() : QRect(0, 0, width(), height());
    const int frame = frameGeometry().width() - width();
    // What surrounds the viewport, plus the contents and the bar: a dialog 500 wide with a
    // viewport of 480, contents of 600 and a bar of 15 wants 20 + 600 + 15 = 635.
    const int wanted = width() - scroll_->viewport()->width() + content->sizeHint().width() + bar;
    // The screen has the last word: the outer min() holds even against the dialog's minimum width.
    const int target = std::min(std::max(wanted, minimumSizeHint().width()), available.width() - frame);
    if (target > width())
        resize(target, height());
    // After the width, since the height of wrapped text depends on it.
    fitToContents();
}

void SettingsDialog::fitToContents()
{
    // Before the dialog is shown its sizes mean little; showEvent() calls this again.
    if (!isVisible())
        return;
    QWidget* content = scroll_->widget();
    // A text set just now has only marked the layout as outdated; without this the height would be
    // that of the old text.
    content->layout()->activate();
    const int contentHeight = content->hasHeightForWidth() ? content->heightForWidth(scroll_->viewport()->width())
                                                           : content->sizeHint().height();
    // The height around the viewport plus that of the contents: 400 high with a viewport of 340
    // and contents of 500 wants 560. If the limit is 1010 and the contents need 1200, the dialog
    // stops at 1010 and the rest scrolls.
    const int wanted = height() - scroll_->viewport()->height() + contentHeight;
    const QRect available = screen() ? screen()->availableGeometry() : QRect(0, 0, width(), wanted);
    // The frame the window manager adds is not in height(): keep some room.
    const int limit = available.height() - (frameGeometry().height() - height());
    const int target = std::min(wanted, limit);
    // It grows but never shrinks, so a shorter report does not make the dialog jump and a size the
    // user has enlarged is kept.
    if (target > height())
        resize(width(), target);
}

// Overwrites the secret field with the secret of the state's method, so typed text must have been
// taken by takeFields() before. The user name is merely hidden and keeps its text.
void SettingsDialog::showMethod()
{
    const bool rest = state_->publishMethod == PublishMethod::rest;
    userLabel_->setVisible(rest);
    user_->setVisible(rest);
    secretLabel_->setText(rest ? tr("Anwendungspasswort") : tr("Übermittlungsschlüssel"));
    secret_->setAccessibleName(secretLabel_->text());
    secret_->setText(rest ? state_->appPassword : state_->submissionKey);
    // Rows come and go with the method: an open dialog grows to hold them.
    fitToContents();
}

// Copies into the state and stores nothing by itself. The method is not read here: its change
// handler sets it, and until then it tells which secret the field holds.
void SettingsDialog::takeFields()
{
    state_->siteBaseUrl = site_->text();
    state_->startPage = startPage_->text();
    state_->listPage = listPage_->text();
    state_->trashDays = trashDays_->value();
    state_->wpUser = user_->text();
    if (state_->publishMethod == PublishMethod::rest)
        state_->appPassword = secret_->text();
    else
        state_->submissionKey = secret_->text();
    // The item data is taken and not the text, which is translated.
    state_->uiLanguage = language_->currentData().toString();
    state_->appearance = appearance_->currentData().toString();
}

} // namespace kestrova

namespace kestrova {

// Blocks until the dialog is closed. The order of the locals matters: they are destroyed in
// reverse, so the dialog goes first, then the state it points to, then the network and the keyring
// the state was given.
void openSettingsDialog(QWidget* parent, const Settings& settings, QNetworkAccessManager* network,
                        const std::function<void(const Settings&)>& apply,
                        const std::function<SettingsSection(Keyring*)>& makeSection)
{
    const std::unique_ptr<Keyring> keyring = makeDesktopKeyring();
    QNetworkAccessManager ownNetwork;
    // The caller's network manager is used where there is one, else a local one that lasts as long
    // as the dialog.
    SettingsDialogState dialogState(settings, keyring.get(), network ? *network : ownNetwork);
    SettingsDialog dialog(&dialogState, apply, parent);
    // It opens at the site field, ready to be typed over.
    dialog.siteField()->setFocus(Qt::OtherFocusReason);
    dialog.siteField()->selectAll();
    if (makeSection) {
        // The section works with the same keyring as the dialog. Its widget passes to the dialog,
        // which is destroyed while the keyring still exists.
        const SettingsSection section = makeSection(keyring.get());
        dialog.addSection(section.widget, section.save);
    }
    dialog.exec();
}

} // namespace kestrova
