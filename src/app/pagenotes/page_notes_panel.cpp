#include "app/pagenotes/page_notes_panel.h"

#include "app/home/my_home_page_state.h"
#include "app/notes/note_card_actions.h"
#include "app/notes/notes_list_model.h"
#include "app/notes/notes_list_view.h"
#include "app/pagenotes/page_notes.h"
#include "app/pagenotes/page_notes_model.h"
#include "app/widgets/app_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace kestrova {

namespace {

// Where a missing quote's note is: the outer HTML of its entry.
constexpr int kEntryHtmlRole = Qt::UserRole + 1;

} // namespace

PageNotesPanel::PageNotesPanel(MyHomePageState* state, QWidget* parent)
    : QWidget(parent)
    , state_(state)
{
    setObjectName(QStringLiteral("pageNotesPanel"));
    // Room for the cards' three buttons.
    setMinimumWidth(340);
    PageNotes* page = state_->pageNotes();

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(4, 4, 4, 4);
    column->setSpacing(4);

    auto* header = new QHBoxLayout();
    title_ = new QLabel(tr("Notizen zu dieser Seite"));
    title_->setObjectName(QStringLiteral("pageNotesTitle"));
    QFont bold = title_->font();
    bold.setBold(true);
    title_->setFont(bold);
    title_->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::css(FixedColors::cardText())));
    header->addWidget(title_, 1);
    close_ = new QToolButton();
    close_->setObjectName(QStringLiteral("pageNotesClose"));
    close_->setText(QStringLiteral("✕"));
    close_->setAutoRaise(true);
    close_->setStyleSheet(QStringLiteral("QToolButton { color: %1; border: none; padding: 2px 6px; }")
                              .arg(AppTheme::css(FixedColors::cardText())));
    close_->setToolTip(tr("Seitennotizen schließen"));
    close_->setAccessibleName(tr("Seitennotizen schließen"));
    connect(close_, &QToolButton::clicked, this, &PageNotesPanel::closeRequested);
    header->addWidget(close_);
    column->addLayout(header);

    // Its own model over the same list, so the notes tab's search does not
    // reach the panel.
    model_ = new NotesListModel(state_->notesStore(), this);
    shown_ = new PageNotesModel(model_, page->index(), this);
    list_ = new NotesListView();
    list_->setObjectName(QStringLiteral("pageNotesList"));
    list_->setAccessibleName(tr("Notizen zu dieser Seite"));
    list_->setStyleSheet(QStringLiteral("QAbstractScrollArea { background: transparent; }"));
    list_->setModel(shown_);
    column->addWidget(list_, 3);
    actions_ = new NoteCardActions(state_->notes(), state_->publisher(), list_, shown_, model_, this);

    missingLabel_ = new QLabel(tr("Nicht mehr auf der Seite gefunden"));
    missingLabel_->setObjectName(QStringLiteral("pageNotesMissingTitle"));
    missingLabel_->setFont(bold);
    missingLabel_->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::css(FixedColors::cardText())));
    missingLabel_->setWordWrap(true);
    column->addWidget(missingLabel_);
    missing_ = new QListWidget();
    missing_->setObjectName(QStringLiteral("pageNotesMissing"));
    missing_->setWordWrap(true);
    missing_->setTextElideMode(Qt::ElideNone);
    missing_->setAccessibleName(tr("Nicht mehr auf der Seite gefunden"));
    column->addWidget(missing_, 1);
    connect(missing_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        NoteEntry entry;
        entry.setHtml(item->data(kEntryHtmlRole).toString());
        showEntry(entry);
    });

    connect(page, &PageNotes::pageChanged, this, &PageNotesPanel::pageChanged);
    connect(page, &PageNotes::marksApplied, this, &PageNotesPanel::updateMissing);
    pageChanged();
}

void PageNotesPanel::pageChanged()
{
    // A closed panel filters nothing.
    shown_->setPageKey(isVisible() ? state_->pageNotes()->pageKey() : QString());
    updateMissing();
}

void PageNotesPanel::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    pageChanged();
}

void PageNotesPanel::updateMissing()
{
    missing_->clear();
    const std::vector<PageNotes::Quote> quotes = state_->pageNotes()->missingQuotes();
    for (const PageNotes::Quote& q : quotes) {
        // The quote as text, never as markup.
        auto* item = new QListWidgetItem(tr("„%1“").arg(q.text));
        item->setData(kEntryHtmlRole, q.entry.html().toString());
        item->setToolTip(q.entry.date.isEmpty() ? q.entry.comment : q.entry.date + QStringLiteral(": ") + q.entry.comment.left(300));
        missing_->addItem(item);
    }
    missingLabel_->setVisible(!quotes.empty());
    missing_->setVisible(!quotes.empty());
}

void PageNotesPanel::showEntry(const NoteEntry& entry)
{
    const int row = shown_->rowOf(entry.html());
    if (row < 0)
        return;
    const QModelIndex index = shown_->index(row, 0);
    list_->setCurrentIndex(index);
    list_->scrollTo(index, QAbstractItemView::EnsureVisible);
}

} // namespace kestrova
