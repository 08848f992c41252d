/*
 * Carries out what the user asks of a card: follow a link, edit, delete, copy, publish, take over
 * a quote or open a dialog. The list reports a request with an index of the shown, possibly
 * filtered rows; it is mapped to the row of the full list, and the work goes to the session, its
 * changes or the publisher. It also brings the current card back when its entry is replaced or the
 * whole list is read anew. Work started from the menu runs later than the click, so it holds
 * copies, ids or persistent indexes rather than pointers into the list.
 */
#include "app/notes/note_card_actions.h"

#include "app/notes/note_card.h"
#include "app/notes/note_card_editing.h"
#include "app/notes/note_card_quote_strip.h"
#include "core/notes/note_wording.h"
#include "app/undo/note_changes.h"
#include "app/history/note_history_dialog.h"
#include "app/history/two_wordings_dialog.h"
#include "app/notes/notes_list_model.h"
#include "app/notes/notes_list_view.h"
#include "app/notes/notes_session.h"
#include "app/publish/publish_dialog.h"
#include "app/publish/publisher.h"
#include "core/store/notes_store.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMap>
#include <QMenu>
#include <QAbstractProxyModel>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace kestrova {

NoteCardActions::NoteCardActions(NotesSession* notes, Publisher* publisher, NotesListView* list,
                                 QAbstractProxyModel* shown, NotesListModel* entries, QObject* parent)
    : QObject(parent)
    , notes_(notes)
    , publisher_(publisher)
    , list_(list)
    , shown_(shown)
    , entries_(entries)
{
    connect(list_, &NotesListView::linkTapped, this, &NoteCardActions::tapLink);
    connect(list_, &NotesListView::linkMenuRequested, this, &NoteCardActions::showDeleteContextMenu);
    connect(list_, &NotesListView::removeRequested, this, [this](const QModelIndex& index) {
        // Both the entry and its row are handed on, so that removeEntry() can check that they
        // still belong together.
        if (const NoteEntry* e = entryAt(index))
            removeEntry(*e, sourceRow(index));
    });
    connect(list_, &NotesListView::publishRequested, this, [this](const QModelIndex& index, const QString& status) {
        if (const NoteEntry* e = entryAt(index))
            publisher_->sendEntry(*e, status);
    });
    connect(list_, &NotesListView::composeRequested, this, [this](const QModelIndex& index) {
        if (const NoteEntry* e = entryAt(index))
            PublishDialog::openFor(publisher_, *e, list_->window());
    });
    connect(list_, &NotesListView::takeQuoteRequested, this, &NoteCardActions::takeQuote);
    connect(list_->cardDelegate()->editing(), &NoteCardEditing::committed, this,
            [this](const QModelIndex& index, const QString& title, const QString& note, const QStringList& tags) {
                // Through the window's changes: one step to undo.
                const int row = sourceRow(index);
                if (row >= 0)
                    notes_->changes()->editEntryAt(row, title, note, tags);
            });
    keepCurrentCardThroughChanges();
    // The present state is set here as well, since the signal connected next tells only later
    // changes.
    list_->cardDelegate()->setComposeVisible(publisher_->composeAvailable());
    connect(publisher_, &Publisher::composeAvailableChanged, list_->cardDelegate(),
            &NoteCardDelegate::setComposeVisible);
}

void NoteCardActions::keepCurrentCardThroughChanges()
{
    // The store tells a changed entry (an edit, a kept wording, an undo) as
    // the entry leaving and coming back at its place; the view alone would
    // move the current card on to the next one.
    connect(notes_->store(), &NotesStore::entryChanged, this, [this](int index) {
        // The store's row is mapped back to the shown rows; the result is invalid when the filter
        // hides the entry.
        const QModelIndex again = shown_->mapFromSource(entries_->index(index, 0));
        // The current card moves back only if the entry returned to the row that the current one
        // was leaving. A change to some other note leaves it alone.
        if (again.isValid() && again.row() == list_->leavingCurrentRow())
            list_->setCurrentIndex(again);
    });
    // A list taken from the file (another writer, a sync) is a new list: the
    // current card is found again by its note's id.
    connect(entries_, &QAbstractItemModel::modelAboutToBeReset, this, [this]() {
        const NoteEntry* current = entryAt(list_->currentIndex());
        // The id is copied, because a pointer to the entry may not outlive the reset. Without a
        // current card the id is empty, and nothing is restored afterwards.
        currentIdBeforeReset_ = current ? current->id : QString();
    });
    connect(entries_, &QAbstractItemModel::modelReset, this, [this]() {
        // Taking the id out also clears it, so that it serves for this one reset.
        const QString id = std::exchange(currentIdBeforeReset_, QString());
        const int row = id.isEmpty() ? -1 : notes_->store()->indexOfId(id);
        // A note that is gone from the new list, or hidden by the filter, ends in an invalid
        // index, and the current card is then left as the reset made it.
        const QModelIndex again = row < 0 ? QModelIndex() : shown_->mapFromSource(entries_->index(row, 0));
        if (again.isValid())
            list_->setCurrentIndex(again);
    });
}

QMenu* NoteCardActions::contextMenu() const
{
    return menu_;
}

int NoteCardActions::sourceRow(const QModelIndex& index) const
{
    // Only the row of the index is used; the index is built anew in column 0 of the shown list. If
    // the filter shows just rows 3 and 7 of the full list, in that order, shown row 1 gives 7.
    const QModelIndex source = shown_->mapToSource(shown_->index(index.row(), 0));
    return source.isValid() ? source.row() : -1;
}

// Callers have to test for null, and have to copy the entry if they need it after the list may
// have changed.
const NoteEntry* NoteCardActions::entryAt(const QModelIndex& index) const
{
    return entries_->entryAt(sourceRow(index));
}

// Takes over the first of the card's quote changes; any further ones need another call.
void NoteCardActions::takeQuote(const QModelIndex& index)
{
    const NoteEntry* e = entryAt(index);
    const std::vector<QuoteChanges::Change>* changes = list_->cardDelegate()->quoteChangesOf(index);
    if (!e || !changes)
        return;
    // A copy: the edit changes the list and, after it, the changes.
    const QuoteChanges::Change change = changes->front();
    // The message appears only when the change was really taken, not when take() returns false.
    if (QuoteChanges::take(notes_->changes(), e->html(), change))
        Q_EMIT notes_->message(tr("Zitat übernommen."), 2);
}

void NoteCardActions::tapLink(const QModelIndex& index, int link)
{
    const NoteCard* card = list_->cardDelegate()->card(index);
    // This also catches a link of -1; the sign is tested before the cast, which would turn it into
    // a huge number.
    if (!card || link < 0 || std::size_t(link) >= card->links().size())
        return;
    // The element lives in the card's own parse of the entry, so the comment
    // of its entry is found from it.
    const HtmlElement element = card->links()[std::size_t(link)];
    QMap<QString, QString> attributes;
    for (const HtmlAttribute& a : element.attributes())
        attributes.insert(a.name, a.value);
    notes_->handleLinkTap(element.attribute(u"href"), attributes, element);
}

void NoteCardActions::showDeleteContextMenu(const QModelIndex& index, const QPoint& globalPos)
{
    const NoteEntry* shownEntry = entryAt(index);
    if (!shownEntry)
        return;
    // The menu does not block, so the list can change while it is open. The actions work with this
    // copy instead of the pointer.
    const NoteEntry entry = *shownEntry;
    const int row = sourceRow(index);
    // One menu at a time: closing the earlier one also deletes it, by the attribute set on each
    // menu below.
    if (menu_)
        menu_->close();
    auto* menu = new QMenu(list_);
    menu->setObjectName(QStringLiteral("notesDeleteMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction* remove = menu->addAction(tr("Löschen"));
    remove->setData(QStringLiteral("delete"));
    connect(remove, &QAction::triggered, this, [this, entry, row]() {
        // After the menu has closed.
        QTimer::singleShot(0, this, [this, entry, row]() { removeEntry(entry, row); });
    });
    // A persistent index follows its row when others come or go above it and turns invalid when
    // the row leaves, which the actions check before they use it.
    const QPersistentModelIndex card = index;
    QAction* edit = menu->addAction(tr("Bearbeiten"));
    edit->setData(QStringLiteral("edit"));
    edit->setShortcut(QKeySequence(Qt::Key_F2));
    connect(edit, &QAction::triggered, this, [this, card]() {
        QTimer::singleShot(0, this, [this, card]() {
            if (card.isValid())
                list_->editCard(card);
        });
    });
    QAction* history = menu->addAction(tr("Verlauf …"));
    history->setData(QStringLiteral("history"));
    // Only the id is kept, so the dialog is opened for the note wherever it stands by then.
    connect(history, &QAction::triggered, this, [this, id = entry.id]() {
        QTimer::singleShot(0, this, [this, id]() { openDialog(new NoteHistoryDialog(notes_->changes(), id, list_->window())); });
    });
    // Decided when the menu opens; a second wording that arrives later shows up in the next menu.
    if (entry.hasOtherWording()) {
        QAction* two = menu->addAction(tr("Zwei Fassungen …"));
        two->setData(QStringLiteral("two_wordings"));
        connect(two, &QAction::triggered, this, [this, id = entry.id]() {
            QTimer::singleShot(0, this,
                               [this, id]() { openDialog(new TwoWordingsDialog(notes_->changes(), id, list_->window())); });
        });
    }
    QAction* copy = menu->addAction(tr("Text kopieren"));
    copy->setData(QStringLiteral("copy"));
    // Runs at once, without the timer of the other actions, as it opens no window and does not
    // change the list. The text is the one from the moment the menu was opened.
    connect(copy, &QAction::triggered, this,
            [entry]() { QGuiApplication::clipboard()->setText(wordingOf(entry).note); });
    // The action is offered only for a card with quote changes, and takeQuote() looks them up
    // again when it runs.
    if (list_->cardDelegate()->quoteChangesOf(index)) {
        QAction* take = menu->addAction(NoteCardQuoteStrip::buttonText());
        take->setData(QStringLiteral("takeQuote"));
        connect(take, &QAction::triggered, this, [this, card]() {
            QTimer::singleShot(0, this, [this, card]() {
                if (card.isValid())
                    takeQuote(card);
            });
        });
    }
    if (publisher_->composeAvailable()) {
        QAction* compose = menu->addAction(NotesListView::buttonText(NotesListView::Button::Compose));
        compose->setData(QStringLiteral("compose"));
        compose->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
        // The dialog gets the entry as it was when the menu opened, even if the note has been
        // edited since.
        connect(compose, &QAction::triggered, this, [this, entry]() {
            QTimer::singleShot(0, this, [this, entry]() { PublishDialog::openFor(publisher_, entry, list_->window()); });
        });
    }
    menu_ = menu;
    // Returns at once, unlike exec(), so the menu has to live on the heap and outlast this method.
    menu->popup(globalPos);
}

void NoteCardActions::openDialog(QDialog* dialog)
{
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Shown without waiting for an answer; the dialog deletes itself when it is closed.
    dialog->show();
    lastDialog_ = dialog;
}

void NoteCardActions::removeEntry(const NoteEntry& entry, int row)
{
    const NoteEntryList& entries = entries_->source()->entries();
    // The row may be out of date by now. If row 4 was meant and two entries have come in above it,
    // row 4 holds other markup, and the search finds the entry at 6. While the row still matches
    // it is used directly, so that of two entries with equal markup the chosen one goes.
    if (row < 0 || std::size_t(row) >= entries.size() || entries[std::size_t(row)].html() != entry.html()) {
        const auto it = std::find_if(entries.begin(), entries.end(),
                                     [&](const NoteEntry& e) { return e.html() == entry.html(); });
        // An entry that was edited or removed in the meantime has no match, and nothing is
        // deleted.
        if (it == entries.end())
            return;
        row = int(it - entries.begin());
    }
    notes_->removeEntryAt(row);
}

} // namespace kestrova
