/*
 * Ties the widgets of the send dialog to one PostComposer, which holds the state being edited.
 * User input goes to the composer's setters through signals, and the composer's changed() runs
 * refresh(), which writes the state back into the widgets. While it does so, refreshing_ is set,
 * so that change signals caused by the write-back are not taken for input. openFor() keeps one
 * live dialog per entry markup, and each dialog owns its composer. The constructor makes the
 * connections and fills the widgets before it calls start(); finished() then closes the dialog.
 */
#include "app/publish/publish_dialog.h"
#include "app/language/local_dates.h"
#include "app/publish/schedule_date_field.h"

#include "core/notes/note_tags.h"

#include <algorithm>

#include "app/publish/post_composer.h"
#include "app/publish/publisher.h"
#include "app/widgets/app_theme.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QDateTimeEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QStringListModel>
#include <QTextBrowser>
#include <QTimer>
#include <QVBoxLayout>

namespace kestrova {
namespace {

// A preview that shows the text and never loads anything (no images, no
// style sheets, no links followed): the text may come from the site.
class OfflineBrowser : public QTextBrowser {
public:
    using QTextBrowser::QTextBrowser;
    // Answers each resource request of the document with an invalid QVariant, which counts as not
    // found. Text given to setHtml() does not pass through here, so it still shows.
    QVariant loadResource(int, const QUrl&) override { return {}; }
};

// The open dialogs, one per entry (by its markup).
QHash<QString, QPointer<PublishDialog>>& openDialogs()
{
    // A closed dialog leaves its key behind with a null QPointer, so a key found here does not
    // prove that a dialog is open.
    static QHash<QString, QPointer<PublishDialog>> dialogs;
    return dialogs;
}

// Must equal the number of PostComposer::Status values and of the entries in status_, since
// refresh() walks the combo box by it.
constexpr int kStatusCount = 4;

} // namespace

// Returns the live dialog for an entry with the same markup, with its edits kept, or makes one.
// For a live dialog, publisher and parent go unused and no second composer is made.
PublishDialog* PublishDialog::openFor(Publisher* publisher, const NoteEntry& entry, QWidget* parent)
{
    // operator[] inserts a null pointer for a new key, which the test below reads as "no dialog".
    // The reference holds only while nothing else is inserted into the hash, so building a dialog
    // must not lead to another openFor().
    QPointer<PublishDialog>& slot = openDialogs()[entry.html().toString()];
    if (!slot) {
        slot = new PublishDialog(publisher->compose(entry), parent);
        // Accepting and rejecting both end in QDialog::done(), which deletes the dialog because of
        // this flag. The QPointer then turns null, and the next openFor() for this entry calls
        // compose() again.
        slot->setAttribute(Qt::WA_DeleteOnClose);
    }
    slot->show();
    slot->raise();
    slot->activateWindow();
    return slot;
}

PublishDialog::PublishDialog(PostComposer* composer, QWidget* parent)
    : QDialog(parent)
    , composer_(composer)
{
    // Makes the dialog the composer's owner, in place of any parent it had, so that both end
    // together.
    composer->setParent(this);
    setObjectName(QStringLiteral("publishDialog"));
    setWindowTitle(tr("Veröffentlichen"));
    resize(680, 720);

    auto* layout = new QVBoxLayout(this);
    message_ = new QLabel();
    message_->setObjectName(QStringLiteral("publishMessage"));
    message_->setWordWrap(true);
    // Keeps a < or & in the composer's messages from being read as markup; by default QLabel
    // guesses the format from the content.
    message_->setTextFormat(Qt::PlainText);
    layout->addWidget(message_);

    pages_ = new QStackedWidget();
    layout->addWidget(pages_, 1);

    auto* form = new QWidget();
    auto* fields = new QFormLayout(form);
    fields->setContentsMargins(0, 0, 0, 0);
    title_ = new QLineEdit();
    title_->setObjectName(QStringLiteral("publishTitle"));
    fields->addRow(tr("Titel"), title_);

    auto* textBox = new QVBoxLayout();
    text_ = new QPlainTextEdit();
    text_->setObjectName(QStringLiteral("publishText"));
    // Tab moves to the next field and puts no tab character into the text, so the form can be
    // walked by keyboard.
    text_->setTabChangesFocus(true);
    text_->setPlaceholderText(tr("Leerzeilen trennen Absätze, Zeilen mit „> “ werden Zitate."));
    htmlNote_ = new QLabel(tr("Der Text wurde auf der Seite mit Auszeichnungen versehen und wird hier als HTML "
                              "bearbeitet."));
    htmlNote_->setWordWrap(true);
    textBox->addWidget(text_, 1);
    textBox->addWidget(htmlNote_);
    // Fields in a box of their own have no label of their own for screen readers.
    text_->setAccessibleName(tr("Text"));
    fields->addRow(tr("Text"), textBox);

    source_ = new QCheckBox();
    source_->setObjectName(QStringLiteral("publishSource"));
    fields->addRow(QString(), source_);

    auto* categoryBox = new QVBoxLayout();
    categories_ = new QListWidget();
    categories_->setObjectName(QStringLiteral("publishCategories"));
    categories_->setMaximumHeight(130);
    categories_->setAccessibleName(tr("Kategorien"));
    categoryBox->addWidget(categories_);
    auto* newCategoryRow = new QHBoxLayout();
    newCategory_ = new QLineEdit();
    newCategory_->setObjectName(QStringLiteral("publishNewCategory"));
    newCategory_->setPlaceholderText(tr("Neue Kategorie"));
    newCategoryButton_ = new QPushButton(tr("Anlegen"));
    newCategoryRow->addWidget(newCategory_, 1);
    newCategoryRow->addWidget(newCategoryButton_);
    categoryBox->addLayout(newCategoryRow);
    fields->addRow(tr("Kategorien"), categoryBox);

    auto* tagBox = new QVBoxLayout();
    auto* tagRow = new QHBoxLayout();
    tagField_ = new QLineEdit();
    tagField_->setObjectName(QStringLiteral("publishTagField"));
    tagField_->setPlaceholderText(tr("Schlagwort eingeben, Eingabetaste fügt es hinzu"));
    tagSuggestions_ = new QStringListModel(this);
    tagCompleter_ = new QCompleter(tagSuggestions_, this);
    tagCompleter_->setCaseSensitivity(Qt::CaseInsensitive);
    // Has to match the way searchTags() looks for names. With the default prefix match, typing
    // "pol" would hide a suggested "Metropole" although it contains the text.
    tagCompleter_->setFilterMode(Qt::MatchContains);
    tagField_->setCompleter(tagCompleter_);
    auto* addTag = new QPushButton(tr("Hinzufügen"));
    tagRow->addWidget(tagField_, 1);
    tagRow->addWidget(addTag);
    tagBox->addLayout(tagRow);
    auto* chosenRow = new QHBoxLayout();
    tagList_ = new QListWidget();
    tagList_->setObjectName(QStringLiteral("publishTags"));
    tagList_->setMaximumHeight(70);
    tagList_->setFlow(QListView::LeftToRight);
    tagList_->setWrapping(true);
    tagList_->setAccessibleName(tr("Schlagwörter"));
    removeTag_ = new QPushButton(tr("Entfernen"));
    chosenRow->addWidget(tagList_, 1);
    chosenRow->addWidget(removeTag_, 0, Qt::AlignTop);
    tagBox->addLayout(chosenRow);
    // The note's own tags, offered as the post's.
    noteTags_ = new QPushButton();
    noteTags_->setObjectName(QStringLiteral("publishNoteTags"));
    tagBox->addWidget(noteTags_, 0, Qt::AlignLeft);
    tagField_->setAccessibleName(tr("Schlagwörter"));
    fields->addRow(tr("Schlagwörter"), tagBox);

    auto* statusRow = new QHBoxLayout();
    status_ = new QComboBox();
    status_->setObjectName(QStringLiteral("publishStatus"));
    // The order must be that of PostComposer::Status, because the index is cast to the enum and
    // back: 0 is Draft, 1 Pending, 2 Publish, 3 Future.
    status_->addItems({tr("Entwurf"), tr("Zur Prüfung"), tr("Veröffentlichen"), tr("Planen")});
    date_ = new ScheduleDateField();
    date_->setObjectName(QStringLiteral("publishDate"));
    date_->setDisplayFormat(dateTimeFormat());
    date_->setCalendarPopup(true);
    // The composer keeps the scheduled time as local time, so the field must show and return it as
    // such.
    date_->setTimeSpec(Qt::LocalTime);
    statusRow->addWidget(status_);
    statusRow->addWidget(date_);
    statusRow->addStretch(1);
    fields->addRow(tr("Status"), statusRow);
    pages_->addWidget(form);

    preview_ = new OfflineBrowser();
    preview_->setObjectName(QStringLiteral("publishPreview"));
    // With both switches off, a click on a link neither navigates inside the preview nor opens a
    // browser.
    preview_->setOpenLinks(false);
    preview_->setOpenExternalLinks(false);
    pages_->addWidget(preview_);

    auto* buttons = new QDialogButtonBox();
    previewButton_ = buttons->addButton(tr("Vorschau"), QDialogButtonBox::ActionRole);
    sendButton_ = buttons->addButton(tr("Senden"), QDialogButtonBox::AcceptRole);
    buttons->addButton(tr("Abbrechen"), QDialogButtonBox::RejectRole);
    sendButton_->setDefault(false);
    sendButton_->setAutoDefault(false);
    layout->addWidget(buttons);

    // Holds back the tag search until typing pauses, since each edit restarts the timer. With keys
    // at 0 ms and 100 ms, one search runs at 350 ms, for the text as it stands then.
    tagSearchTimer_ = new QTimer(this);
    tagSearchTimer_->setSingleShot(true);
    tagSearchTimer_->setInterval(250);

    // textEdited fires for typing but not for setText(), so this connection needs no refreshing_
    // test. The text field has no such signal: its textChanged also fires when refresh() sets the
    // text.
    connect(title_, &QLineEdit::textEdited, composer, &PostComposer::setTitle);
    connect(text_, &QPlainTextEdit::textChanged, this, [this]() {
        if (!refreshing_ && composer_)
            composer_->setText(text_->toPlainText());
    });
    connect(source_, &QCheckBox::toggled, this, [this](bool on) {
        if (!refreshing_ && composer_)
            composer_->setWithSourceLine(on);
    });
    connect(categories_, &QListWidget::itemChanged, this, &PublishDialog::categoryItemChanged);
    auto create = [this]() {
        if (composer_)
            composer_->createCategory(newCategory_->text());
        newCategory_->clear();
    };
    connect(newCategoryButton_, &QPushButton::clicked, this, create);
    connect(newCategory_, &QLineEdit::returnPressed, this, create);
    // The overload without arguments restarts the timer with its set interval.
    connect(tagField_, &QLineEdit::textEdited, tagSearchTimer_, qOverload<>(&QTimer::start));
    connect(tagSearchTimer_, &QTimer::timeout, this, [this]() {
        if (composer_)
            composer_->searchTags(tagField_->text());
    });
    connect(composer, &PostComposer::tagSuggestions, this, [this](const QStringList& names) {
        tagSuggestions_->setStringList(names);
        // The answer arrives later than the typing, so the popup opens only if the reader is still
        // in the field.
        if (tagField_->hasFocus() && !names.isEmpty())
            tagCompleter_->complete();
    });
    connect(tagField_, &QLineEdit::returnPressed, this, &PublishDialog::addTagFromField);
    connect(addTag, &QPushButton::clicked, this, &PublishDialog::addTagFromField);
    connect(noteTags_, &QPushButton::clicked, this, [this]() {
        if (!composer_)
            return;
        // Goes through all tags of the note, not just the missing ones named on the button, so
        // addTag() also gets names that are already chosen.
        for (const QString& tag : tagsOf(composer_->entry()))
            composer_->addTag(tag);
    });
    connect(removeTag_, &QPushButton::clicked, this, [this]() {
        // The id is read out before the call, because a refresh() set off by the removal deletes
        // the items of the list.
        if (QListWidgetItem* item = tagList_->currentItem(); item && composer_)
            composer_->removeTag(item->data(Qt::UserRole).toLongLong());
    });
    // activated fires only when the user picks an entry, not for the setCurrentIndex() in
    // refresh(), so no refreshing_ test is needed.
    connect(status_, &QComboBox::activated, this, [this](int index) {
        if (composer_)
            composer_->setStatus(PostComposer::Status(index));
    });
    connect(date_, &QDateTimeEdit::dateTimeChanged, this, [this](const QDateTime& when) {
        if (!refreshing_ && composer_)
            composer_->setScheduled(when);
    });
    connect(previewButton_, &QPushButton::clicked, this, &PublishDialog::togglePreview);
    connect(sendButton_, &QPushButton::clicked, composer, &PostComposer::send);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(composer, &PostComposer::changed, this, &PublishDialog::refresh);
    connect(composer, &PostComposer::finished, this, &QDialog::accept);

    // Shows the entry's own values and the loading line first. start() comes after the
    // connections, so that a changed() it emits at once already reaches refresh().
    refresh();
    composer->start();
    title_->setFocus();
}

PublishDialog::~PublishDialog()
{
    // Nothing to do: the composer is a child and goes with the dialog.
}

void PublishDialog::keyPressEvent(QKeyEvent* event)
{
    // QLineEdit passes Return on to its parent after returnPressed, and QDialog would then press
    // its default button. Swallowing it here lets Return add a tag or a category without also
    // pressing a button. Other keys, such as Escape for cancelling, keep their usual effect.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

PostComposer* PublishDialog::composer() const
{
    return composer_;
}

bool PublishDialog::showsPreview() const
{
    return pages_->currentWidget() == preview_;
}

void PublishDialog::togglePreview()
{
    // The preview is rendered on entering the page; while it stays open, refresh() keeps it
    // current. Page 0 is the form, because the constructor adds it first.
    if (showsPreview()) {
        pages_->setCurrentIndex(0);
        previewButton_->setText(tr("Vorschau"));
    } else {
        preview_->setHtml(composer_ ? composer_->previewHtml() : QString());
        pages_->setCurrentWidget(preview_);
        previewButton_->setText(tr("Bearbeiten"));
    }
}

void PublishDialog::categoryItemChanged(QListWidgetItem* item)
{
    // itemChanged fires for any change to an item, including the data, flags and check states that
    // refresh() sets; only a change by the user may reach the composer.
    if (!refreshing_ && composer_)
        composer_->setCategoryChecked(item->data(Qt::UserRole).toLongLong(), item->checkState() == Qt::Checked);
}

void PublishDialog::addTagFromField()
{
    // The completer's popup takes Return while it is open; the text is its choice then.
    const QString name = tagField_->text().trimmed();
    // A name of blanks only is empty after trimming and adds nothing; the field then keeps its
    // content.
    if (name.isEmpty() || !composer_)
        return;
    composer_->addTag(name);
    tagField_->clear();
}

// Writes the whole state of the composer into the widgets, and may run at any time, also while the
// user types. Between setting and clearing refreshing_ there must be no return: with the flag left
// on, edits to the text, the source line, the categories and the date would no longer reach the
// composer.
void PublishDialog::refresh()
{
    if (!composer_)
        return;
    const PostComposer& c = *composer_;
    refreshing_ = true;
    const bool loading = c.phase() == PostComposer::Phase::Loading;
    const bool sending = c.phase() == PostComposer::Phase::Sending;

    QStringList lines;
    if (loading)
        lines << tr("Lädt von der Seite …");
    if (sending)
        lines << tr("Sendet …");
    for (const QString& text : {c.loadError(), c.warning(), c.sendError(), c.notice()})
        if (!text.isEmpty())
            lines << text;
    message_->setText(lines.join(QLatin1Char('\n')));
    message_->setVisible(!lines.isEmpty());
    // A notice alone is no alarm: it shows in the normal colour, while an error or a warning
    // colours all the lines.
    const bool alarming = !c.loadError().isEmpty() || !c.sendError().isEmpty() || !c.warning().isEmpty();
    message_->setProperty("alarm", alarming);
    message_->setStyleSheet(alarming ? QStringLiteral("QLabel { color: %1; font-weight: 500; }")
                                           .arg(AppTheme::css(AppTheme::colors().alarm))
                                     : QString());

    // Set only on a difference, since setText() moves the cursor to the end and setPlainText()
    // also drops the undo history. As long as the composer holds just what was typed, typing goes
    // on undisturbed.
    if (title_->text() != c.title())
        title_->setText(c.title());
    if (text_->toPlainText() != c.text())
        text_->setPlainText(c.text());
    htmlNote_->setVisible(c.textIsHtml());
    source_->setText(tr("Quelle verlinken: %1").arg(c.entry().address));
    // An HTML text or an address that cannot be linked locks the box, but its check mark still
    // shows the composer's value.
    source_->setEnabled(c.hasSourceLine() && !c.textIsHtml());
    source_->setChecked(c.withSourceLine());

    // Categories: rebuilt when the site's list changed, checks kept in step.
    if (categories_->count() != c.categories().size()) {
        categories_->clear();
        for (const WpTerm& term : c.categories()) {
            // The item belongs to the list from its construction on, so the two setters below
            // already fire itemChanged.
            auto* item = new QListWidgetItem(term.name, categories_);
            item->setData(Qt::UserRole, term.id);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        }
    }
    for (int i = 0; i < categories_->count(); ++i) {
        QListWidgetItem* item = categories_->item(i);
        const bool checked = c.checkedCategories().contains(item->data(Qt::UserRole).toLongLong());
        item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    }
    newCategory_->setVisible(c.canCreateCategories());
    newCategoryButton_->setVisible(c.canCreateCategories());

    // Rebuilt on every refresh, so the current item is lost and the next removal needs a new
    // choice.
    tagList_->clear();
    for (const WpTerm& term : c.tags()) {
        auto* item = new QListWidgetItem(term.name, tagList_);
        item->setData(Qt::UserRole, term.id);
    }
    removeTag_->setEnabled(!c.tags().isEmpty());
    const QStringList noteTags = tagsOf(c.entry());
    QStringList missing;
    for (const QString& tag : noteTags) {
        // Compares by tagKey() on both sides, so spellings with the same key count as one tag. If
        // the note has a, b and c and the post has b, the button offers "#a, #c".
        const bool chosen = std::any_of(c.tags().begin(), c.tags().end(),
                                        [&](const WpTerm& t) { return tagKey(t.name) == tagKey(tag); });
        if (!chosen)
            missing << u'#' + tag;
    }
    noteTags_->setText(tr("Schlagwörter der Notiz übernehmen: %1").arg(missing.join(QStringLiteral(", "))));
    // Hidden both when the note has no tags and when the post has them all.
    noteTags_->setVisible(!missing.isEmpty());
    noteTags_->setEnabled(!loading && !sending);

    status_->setCurrentIndex(int(c.status()));
    // Only a user who may publish can publish or schedule.
    if (auto* model = qobject_cast<QStandardItemModel*>(status_->model())) {
        for (int i = 0; i < kStatusCount; ++i) {
            const bool publishing = i == int(PostComposer::Status::Publish) || i == int(PostComposer::Status::Future);
            // While loading, the user's rights are not known yet, so all four entries stay
            // enabled. Afterwards, without the right to publish, indexes 2 and 3 are disabled and
            // 0 and 1 stay open.
            if (QStandardItem* item = model->item(i))
                item->setEnabled(!publishing || c.canPublish() || loading);
        }
    }
    date_->setEnabled(c.status() == PostComposer::Status::Future);
    // Set only when it differs: setting it puts the cursor back while the
    // reader types in it.
    if (date_->dateTime() != c.scheduled())
        date_->setDateTime(c.scheduled());

    sendButton_->setEnabled(c.canSend());
    // Rendered only while visible; togglePreview() renders it afresh on the next opening.
    if (showsPreview())
        preview_->setHtml(c.previewHtml());
    refreshing_ = false;
}

} // namespace kestrova
