#include "app/pagenotes/page_notes_area.h"
#include "app/notes/notes_session.h"
#include "app/notes/tag_colors.h"

#include "app/pagenotes/page_marks_overlay.h"
#include "app/pagenotes/page_notes.h"
#include "app/pagenotes/page_notes_panel.h"
#include "app/services/web_view_controller.h"
#include "app/widgets/app_theme.h"

#include <QAction>
#include <QCursor>
#include <QEvent>
#include <QPlainTextEdit>
#include <QSettings>
#include <QStandardPaths>
#include <QTextCursor>
#include <QToolButton>
#include <QToolTip>

namespace kestrova {

namespace {

// The look of the window between runs, apart from the settings.
QString viewStateFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + QStringLiteral("/view-state.ini");
}

const QString kPanelOpenKey = QStringLiteral("pageNotes/panelOpen");
const QString kSplitKey = QStringLiteral("pageNotes/splitter");

// Soft highlights that keep the page's text readable in either theme: one
// for quotes found as they were, another for quotes whose wording changed.
QColor markColour()
{
    return AppTheme::colors().pageMark;
}

QColor changedMarkColour()
{
    const ThemeData* theme = AppTheme::current();
    return theme && theme->dark ? QColor(64, 160, 255, 90) : QColor(80, 170, 255, 100);
}

} // namespace

PageNotesArea::PageNotesArea(const PageNotesParts& parts, QWidget* view, QWidget* shortcutHost, QWidget* parent)
    : QSplitter(Qt::Horizontal, parent)
    , parts_(parts)
{
    setObjectName(QStringLiteral("pageNotesArea"));
    setChildrenCollapsible(false);
    if (view) {
        addWidget(view);
        setStretchFactor(0, 1);
        marks_ = new PageMarksOverlay(parts_.pageNotes, view);
        if (TagColors* colors = parts_.notes ? parts_.notes->tagColors() : nullptr) {
            marks_->setNoteColour([colors](const NoteEntry& entry) -> std::optional<QColor> {
                if (const std::optional<TagColor> c = colors->colorOfNote(entry))
                    return markColor(*c);
                return std::nullopt;
            });
            connect(colors, &TagColors::changed, marks_, qOverload<>(&QWidget::update));
        }
    }
    countButton_ = new QToolButton();
    countButton_->setObjectName(QStringLiteral("pageNotesButton"));
    countButton_->setAutoRaise(true);
    countButton_->setCursor(Qt::PointingHandCursor);
    countButton_->setCheckable(true);
    countButton_->setToolTip(tr("Notizen zu dieser Seite zeigen"));
    countButton_->setStyleSheet(QStringLiteral("QToolButton { color: %1; border: none; padding: 4px; }"
                                               "QToolButton:checked { text-decoration: underline; }")
                                    .arg(AppTheme::css(AppTheme::colors().saveButton)));
    countButton_->hide();
    connect(countButton_, &QToolButton::clicked, this, [this](bool open) { setPanelOpen(open); });

    quoteAction_ = new QAction(tr("Als Zitat übernehmen"), this);
    quoteAction_->setObjectName(QStringLiteral("take_quote"));
    quoteAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Q));
    quoteAction_->setShortcutVisibleInContextMenu(true);
    connect(quoteAction_, &QAction::triggered, this, &PageNotesArea::takeQuote);
    if (shortcutHost)
        shortcutHost->addAction(quoteAction_);
    if (WebViewController* controller = parts_.webView)
        controller->setSelectionActions({quoteAction_});

    // From mark to mark without the mouse: the page scrolls to the mark,
    // and the panel's list of marks reads it out.
    nextMarkAction_ = new QAction(tr("Nächste Markierung"), this);
    nextMarkAction_->setObjectName(QStringLiteral("next_mark"));
    nextMarkAction_->setShortcut(QKeySequence(Qt::Key_F8));
    previousMarkAction_ = new QAction(tr("Vorige Markierung"), this);
    previousMarkAction_->setObjectName(QStringLiteral("previous_mark"));
    previousMarkAction_->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F8));
    // In the browser tab only.
    connect(nextMarkAction_, &QAction::triggered, this, [this]() {
        if (isVisible())
            parts_.pageNotes->goToNextMark(1);
    });
    connect(previousMarkAction_, &QAction::triggered, this, [this]() {
        if (isVisible())
            parts_.pageNotes->goToNextMark(-1);
    });
    if (shortcutHost)
        shortcutHost->addActions({nextMarkAction_, previousMarkAction_});

    PageNotes* page = parts_.pageNotes;
    connect(page, &PageNotes::markShown, this, [this](int quote) {
        if (!isPanelOpen())
            setPanelOpen(true);
        panel()->showMark(quote);
    });
    connect(page, &PageNotes::countChanged, this, &PageNotesArea::updateCount);
    connect(page, &PageNotes::noteShown, this, &PageNotesArea::showNote);
    updateCount(page->count());
    applyTheme();

    // Open or closed as the reader left it; the panel itself is made once
    // it first shows.
    restoring_ = true;
    setPanelOpen(QSettings(viewStateFile(), QSettings::IniFormat).value(kPanelOpenKey, false).toBool());
    restoring_ = false;
    connect(this, &QSplitter::splitterMoved, this, &PageNotesArea::remember);
}

PageNotesArea::~PageNotesArea() = default;

PageNotesPanel* PageNotesArea::panel()
{
    if (panel_)
        return panel_;
    panel_ = new PageNotesPanel(parts_, this);
    panel_->hide();
    addWidget(panel_);
    setStretchFactor(indexOf(panel_), 0);
    connect(panel_, &PageNotesPanel::closeRequested, this, [this]() { setPanelOpen(false); });
    // The width as the reader left it.
    const QByteArray split = QSettings(viewStateFile(), QSettings::IniFormat).value(kSplitKey).toByteArray();
    if (split.isEmpty() || !restoreState(split))
        setSizes({720, 380});
    return panel_;
}

QString PageNotesArea::countText(int count)
{
    if (count <= 0)
        return QString();
    return count == 1 ? tr("1 Notiz zu dieser Seite") : tr("%n Notizen zu dieser Seite", nullptr, count);
}

bool PageNotesArea::isPanelOpen() const
{
    return panelWanted_;
}

void PageNotesArea::setPanelOpen(bool open)
{
    panelWanted_ = open;
    countButton_->setChecked(open);
    showPanel();
    if (!restoring_)
        remember();
}

// The panel as the reader left it open, on pages that have notes: a page
// without any leaves the whole width to the page.
void PageNotesArea::showPanel()
{
    const bool shown = panelWanted_ && parts_.pageNotes->count() > 0;
    if (shown || panel_)
        panel()->setVisible(shown);
}

void PageNotesArea::remember()
{
    QSettings saved(viewStateFile(), QSettings::IniFormat);
    saved.setValue(kPanelOpenKey, panelWanted_);
    if (panel_ && !panel_->isHidden())
        saved.setValue(kSplitKey, saveState());
}

void PageNotesArea::updateCount(int count)
{
    const QString text = countText(count);
    countButton_->setText(text);
    countButton_->setAccessibleName(text);
    countButton_->setVisible(!text.isEmpty());
    // The count changes while the store announces an entry added or
    // removed, before every list has taken it in: the panel shows (and
    // filters its list) once that has settled.
    QMetaObject::invokeMethod(this, &PageNotesArea::showPanel, Qt::QueuedConnection);
}

void PageNotesArea::showNote(const NoteEntry& entry, bool activated)
{
    if (activated && !isPanelOpen())
        setPanelOpen(true);
    if (isPanelOpen()) {
        panel()->showEntry(entry);
        return;
    }
    // Closed: the note beside the pointer, as text.
    QToolTip::showText(QCursor::pos(), entry.comment.left(400), this);
}

void PageNotesArea::takeQuote()
{
    if (!parts_.pageNotes->takeQuote())
        return;
    if (noteField_) {
        noteField_->setFocus(Qt::ShortcutFocusReason);
        noteField_->moveCursor(QTextCursor::End);
    }
}

void PageNotesArea::applyTheme()
{
    if (marks_)
        marks_->setColours(markColour(), changedMarkColour());
}

bool PageNotesArea::event(QEvent* event)
{
    // The theme is applied to the application as a whole.
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::PaletteChange)
        applyTheme();
    return QSplitter::event(event);
}

} // namespace kestrova
