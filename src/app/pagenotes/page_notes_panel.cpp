/*
 * Builds the side panel: the page's note cards on top, and below them lists of the marked, the
 * changed and the missing quotes. A page change sets the key of the card model and refills the
 * quote lists; the end of a marking pass refills the quote lists alone. Items of these lists carry
 * the HTML of their note, by which a click finds its card, and marks also carry their index into
 * the page's quotes. Choosing a mark only asks PageNotes to go there; the selection in the panel
 * follows when showMark() is called back.
 */
#include "app/pagenotes/page_notes_panel.h"

#include "app/notes/note_card_actions.h"
#include "app/notes/notes_list_model.h"
#include "app/notes/notes_list_view.h"
#include "app/pagenotes/page_notes.h"
#include "app/pagenotes/page_notes_model.h"
#include "core/notes/note_quotes.h"
#include "core/store/notes_store.h"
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
// The quote a mark's entry stands for: its index into PageNotes::quotes().
constexpr int kQuoteRole = Qt::UserRole + 2;

// The remark of a note: its lines that are no quotes.
QString remarkOf(const NoteEntry& entry)
{
    // Quote lines and empty lines are dropped and the rest joined by spaces, so a note of one
    // quote line, an empty line, "Wichtig" and "prüfen" gives "Wichtig prüfen". A note that is
    // only quotes gives an empty string, and the callers then leave out the remark line.
    QStringList remark;
    for (const QString& line : commentLinesOf(entry)) {
        if (!isQuoteLine(line) && !line.isEmpty())
            remark << line;
    }
    return remark.join(u' ').left(200);
}

} // namespace

PageNotesPanel::PageNotesPanel(const PageNotesParts& parts, QWidget* parent)
    : QWidget(parent)
    , parts_(parts)
{
    setObjectName(QStringLiteral("pageNotesPanel"));
    // Room for the cards' three buttons.
    setMinimumWidth(340);
    PageNotes* page = parts_.pageNotes;

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(4, 4, 4, 4);
    column->setSpacing(4);

    auto* header = new QHBoxLayout();
    title_ = new QLabel(tr("Notizen zu dieser Seite"));
    title_->setObjectName(QStringLiteral("pageNotesTitle"));
    QFont bold = title_->font();
    bold.setBold(true);
    title_->setFont(bold);
    title_->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::css(AppTheme::colors().cardText)));
    header->addWidget(title_, 1);
    close_ = new QToolButton();
    close_->setObjectName(QStringLiteral("pageNotesClose"));
    close_->setText(QStringLiteral("✕"));
    close_->setAutoRaise(true);
    close_->setStyleSheet(QStringLiteral("QToolButton { color: %1; border: none; padding: 2px 6px; }")
                              .arg(AppTheme::css(AppTheme::colors().cardText)));
    close_->setToolTip(tr("Seitennotizen schließen"));
    close_->setAccessibleName(tr("Seitennotizen schließen"));
    connect(close_, &QToolButton::clicked, this, &PageNotesPanel::closeRequested);
    header->addWidget(close_);
    column->addLayout(header);

    // Its own model over the same list, so the notes tab's search does not
    // reach the panel.
    model_ = new NotesListModel(parts_.store, this);
    // The page's index is looked up by row of model_, so model_ has to list the store's entries
    // unfiltered and in the same order as the index.
    shown_ = new PageNotesModel(model_, page->index(), this);
    list_ = new NotesListView();
    list_->setObjectName(QStringLiteral("pageNotesList"));
    list_->setAccessibleName(tr("Notizen zu dieser Seite"));
    list_->setStyleSheet(QStringLiteral("QAbstractScrollArea { background: transparent; }"));
    list_->setModel(shown_);
    list_->setQuoteChanges(page->quoteChanges());
    // The cards take three parts of the spare height against one for each quote list below. With
    // all three lists shown that is 3 of 6 parts, with only the marks 3 of 4, as hidden lists take
    // no space.
    column->addWidget(list_, 3);
    actions_ = new NoteCardActions(parts_.notes, parts_.publisher, list_, shown_, model_, this);

    marksLabel_ = new QLabel(tr("Markierte Stellen"));
    marksLabel_->setObjectName(QStringLiteral("pageNotesMarksTitle"));
    marksLabel_->setFont(bold);
    marksLabel_->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::css(AppTheme::colors().cardText)));
    column->addWidget(marksLabel_);
    marks_ = new QListWidget();
    marks_->setObjectName(QStringLiteral("pageNotesMarks"));
    marks_->setWordWrap(true);
    marks_->setTextElideMode(Qt::ElideNone);
    marks_->setAccessibleName(tr("Markierte Stellen"));
    marks_->setAccessibleDescription(tr("F8: nächste Markierung, Umschalt+F8: vorige"));
    marksLabel_->setBuddy(marks_);
    column->addWidget(marks_, 1);
    // A click or Return goes to the mark.
    connect(marks_, &QListWidget::itemActivated, this, [this](const QListWidgetItem* item) {
        parts_.pageNotes->goToMark(item->data(kQuoteRole).toInt());
    });
    // Both signals are needed: Return sends no itemClicked, and a single click counts as
    // activation only in some styles.
    connect(marks_, &QListWidget::itemClicked, this, [this](const QListWidgetItem* item) {
        parts_.pageNotes->goToMark(item->data(kQuoteRole).toInt());
    });

    changedLabel_ = new QLabel(tr("Zitat geändert"));
    changedLabel_->setObjectName(QStringLiteral("pageNotesChangedTitle"));
    changedLabel_->setFont(bold);
    changedLabel_->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::css(AppTheme::colors().cardText)));
    column->addWidget(changedLabel_);
    changed_ = new QListWidget();
    changed_->setObjectName(QStringLiteral("pageNotesChanged"));
    changed_->setWordWrap(true);
    changed_->setTextElideMode(Qt::ElideNone);
    changed_->setAccessibleName(tr("Zitat geändert"));
    column->addWidget(changed_, 1);
    connect(changed_, &QListWidget::itemClicked, this, &PageNotesPanel::showEntryOf);

    missingLabel_ = new QLabel(tr("Nicht mehr auf der Seite gefunden"));
    missingLabel_->setObjectName(QStringLiteral("pageNotesMissingTitle"));
    missingLabel_->setFont(bold);
    missingLabel_->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::css(AppTheme::colors().cardText)));
    missingLabel_->setWordWrap(true);
    column->addWidget(missingLabel_);
    missing_ = new QListWidget();
    missing_->setObjectName(QStringLiteral("pageNotesMissing"));
    missing_->setWordWrap(true);
    missing_->setTextElideMode(Qt::ElideNone);
    missing_->setAccessibleName(tr("Nicht mehr auf der Seite gefunden"));
    column->addWidget(missing_, 1);
    connect(missing_, &QListWidget::itemClicked, this, &PageNotesPanel::showEntryOf);

    connect(page, &PageNotes::pageChanged, this, &PageNotesPanel::pageChanged);
    connect(page, &PageNotes::marksApplied, this, &PageNotesPanel::updateMissing);
    // The panel is not visible yet, so this sets an empty key and the cards stay unfiltered until
    // showEvent(); the quote lists are filled, or hidden when empty, right away.
    pageChanged();
}

// Hiding the panel does not come through here, so the cards of the last page stay in the model
// until the next page start, which then empties it if the panel is still closed.
void PageNotesPanel::pageChanged()
{
    // A closed panel filters nothing.
    shown_->setPageKey(isVisible() ? parts_.pageNotes->pageKey() : QString());
    updateMissing();
}

void PageNotesPanel::showEvent(QShowEvent* event)
{
    // Catches up on page changes that came while the panel was closed. The widget already counts
    // as visible here, so pageChanged() passes the real key; if that key is still set, the card
    // model is not reset.
    QWidget::showEvent(event);
    pageChanged();
}

// Refills all three quote lists, not just the missing ones, and does so for a closed panel too.
// Each list is cleared and built anew, so its selection is lost with every pass.
void PageNotesPanel::updateMissing()
{
    // Texts from the page and the notes, shown as text, never as markup.
    updateMarks();
    missing_->clear();
    const std::vector<PageNotes::Quote> quotes = parts_.pageNotes->missingQuotes();
    for (const PageNotes::Quote& q : quotes) {
        QString text = tr("„%1“").arg(q.text);
        // The kept context tells apart places with the same wording. It is shown when either side
        // of it exists; the quote in the middle is cut to 80 characters, as its full text stands
        // in the line above.
        if (!q.kept.prefix.isEmpty() || !q.kept.suffix.isEmpty())
            text += QStringLiteral("\n… %1‹%2›%3 …").arg(q.kept.prefix, q.text.left(80), q.kept.suffix); // untranslated: punctuation around page text
        if (const QString remark = remarkOf(q.entry); !remark.isEmpty())
            text += u'\n' + tr("Notiz: %1").arg(remark);
        auto* item = new QListWidgetItem(text);
        // The item keeps its own copy of the HTML, since the quotes looped over here are gone when
        // the method returns.
        item->setData(kEntryHtmlRole, q.entry.html().toString());
        item->setToolTip(q.entry.date.isEmpty() ? q.entry.comment.left(300) : q.entry.date + QStringLiteral(": ") + q.entry.comment.left(300));
        missing_->addItem(item);
    }
    missingLabel_->setVisible(!quotes.empty());
    missing_->setVisible(!quotes.empty());

    changed_->clear();
    for (const PageNotes::Quote& q : parts_.pageNotes->quotes()) {
        if (q.status != AnchorStatus::changed)
            continue;
        // Both texts go in with one arg() call. In two chained calls, a "%2" inside the note's
        // quote would be replaced by the page's wording.
        auto* item = new QListWidgetItem(tr("In der Notiz: „%1“\nAuf der Seite: „%2“").arg(q.text, q.found));
        item->setData(kEntryHtmlRole, q.entry.html().toString());
        item->setToolTip(q.entry.comment.left(300));
        changed_->addItem(item);
    }
    changedLabel_->setVisible(changed_->count() > 0);
    changed_->setVisible(changed_->count() > 0);
}

// The list follows the order of the page's text, not that of quotes(): with marks {3, 0, 2} the
// first row stands for quote 3. That is why the index is stored with the item. It holds only until
// the next pass, whose marksApplied() refills the list.
void PageNotesPanel::updateMarks()
{
    marks_->clear();
    const std::vector<PageNotes::Quote>& quotes = parts_.pageNotes->quotes();
    const std::vector<int> marks = parts_.pageNotes->marksInOrder();
    for (std::size_t i = 0; i < marks.size(); ++i) {
        const PageNotes::Quote& q = quotes[std::size_t(marks[i])];
        // The page's words where they differ from the note's.
        QString text = tr("„%1“").arg(q.status == AnchorStatus::changed ? q.found : q.text);
        if (q.status == AnchorStatus::changed)
            text += QStringLiteral(" (%1)").arg(tr("Zitat geändert")); // untranslated: punctuation
        const QString remark = remarkOf(q.entry);
        if (!remark.isEmpty())
            text += u'\n' + tr("Notiz: %1").arg(remark);
        auto* item = new QListWidgetItem(text);
        item->setData(kQuoteRole, marks[i]);
        item->setData(kEntryHtmlRole, q.entry.html().toString());
        // What a screen reader says: where the mark stands among the page's.
        item->setData(Qt::AccessibleTextRole, tr("Markierung %1 von %2: %3").arg(i + 1).arg(marks.size()).arg(text));
        marks_->addItem(item);
    }
    marksLabel_->setVisible(!marks.empty());
    marks_->setVisible(!marks.empty());
}

// Searches by the stored index because the row differs from it. Making the item current sends
// neither itemClicked nor itemActivated, so this does not call goToMark() again. A quote that has
// no row here changes nothing.
void PageNotesPanel::showMark(int quote)
{
    for (int row = 0; row < marks_->count(); ++row) {
        QListWidgetItem* item = marks_->item(row);
        if (item->data(kQuoteRole).toInt() != quote)
            continue;
        marks_->setCurrentItem(item);
        marks_->scrollToItem(item);
        marks_->setFocus(Qt::ShortcutFocusReason);
        showEntryOf(item);
        return;
    }
}

void PageNotesPanel::showEntryOf(const QListWidgetItem* item)
{
    // The entry is rebuilt from the HTML alone, which is enough because rowOf() compares nothing
    // else.
    NoteEntry entry;
    entry.setHtml(item->data(kEntryHtmlRole).toString());
    showEntry(entry);
}

void PageNotesPanel::showEntry(const NoteEntry& entry)
{
    // Needs the card model filled, so the panel has to be shown before this is called. No row is
    // found while the index is still building, or when the note's HTML has changed since the item
    // was made; the selection then stays as it was.
    const int row = shown_->rowOf(entry.html());
    if (row < 0)
        return;
    const QModelIndex index = shown_->index(row, 0);
    list_->setCurrentIndex(index);
    list_->scrollTo(index, QAbstractItemView::EnsureVisible);
}

} // namespace kestrova
