/*
 * Replays recorded changes on the store in both directions. The undo stack calls redo and undo of
 * RecordedCommand, which pass on to each command's forward and back. Before a command takes or
 * replaces an entry it looks it up with findEntry and notes the place, so the opposite step starts
 * from there. If the lookup fails, the command changes nothing and marks itself obsolete, and
 * QUndoStack drops it.
 */
#include "app/undo/note_commands.h"

#include "core/store/notes_store.h"

namespace kestrova {

namespace {

bool sameEntry(const NoteEntry& a, const NoteEntry& b)
{
    return a.id == b.id && a.html() == b.html();
}

} // namespace

// The hint also tells apart twins with equal id and markup: the one at the old place wins. A note
// with the same id but other markup does not match, so a step does not overwrite a wording it did
// not record. With hint 3 and one note newly inserted ahead, the scan finds the entry at 4.
int findEntry(const NotesStore& store, const NoteEntry& entry, int hint)
{
    const NoteEntryList& entries = store.entries();
    if (hint >= 0 && std::size_t(hint) < entries.size() && sameEntry(entries[std::size_t(hint)], entry))
        return hint;
    const int first = store.indexOfId(entry.id);
    if (first < 0)
        return -1;
    for (std::size_t i = std::size_t(first); i < entries.size(); ++i) {
        if (sameEntry(entries[i], entry))
            return int(i);
    }
    return -1;
}

int findTrashed(const NotesStore& store, const TrashedNote& item, int hint)
{
    const std::vector<TrashedNote>& trash = store.kept().trash;
    if (hint >= 0 && std::size_t(hint) < trash.size() && trash[std::size_t(hint)] == item)
        return hint;
    for (std::size_t i = 0; i < trash.size(); ++i) {
        if (trash[i] == item)
            return int(i);
    }
    return -1;
}

// QUndoStack::push calls redo at once, when the store has already made the change. done_ starts
// true so that this first call returns and the note is not added or removed twice.
void RecordedCommand::redo()
{
    if (done_)
        return;
    forward();
    done_ = true;
}

void RecordedCommand::undo()
{
    back();
    done_ = false;
}

// ---- adding -----------------------------------------------------------------

AddNoteCommand::AddNoteCommand(NotesStore* store, const NoteEntry& entry, int index, const QString& text)
    : RecordedCommand(text)
    , store_(store)
    , entry_(entry)
    , index_(index)
{
}

void AddNoteCommand::forward()
{
    store_->insertEntryAt(index_, entry_);
}

void AddNoteCommand::back()
{
    const int at = findEntry(*store_, entry_, index_);
    if (at < 0) {
        setObsolete(true);
        return;
    }
    // A later redo inserts at the place the note was last taken from, not where it was first
    // added.
    index_ = at;
    store_->takeEntryAt(at);
}

// ---- a new wording ------------------------------------------------------------

ChangeNoteCommand::ChangeNoteCommand(NotesStore* store, Change change, const QString& text)
    : RecordedCommand(text)
    , store_(store)
    , change_(std::move(change))
{
}

void ChangeNoteCommand::forward()
{
    const int at = findEntry(*store_, change_.before, change_.index);
    if (at < 0) {
        setObsolete(true);
        return;
    }
    change_.index = at;
    store_->replaceEntryAt(at, change_.after);
    store_->setHistoryOf(change_.after.id, change_.historyAfter);
}

void ChangeNoteCommand::back()
{
    const int at = findEntry(*store_, change_.after, change_.index);
    if (at < 0) {
        setObsolete(true);
        return;
    }
    change_.index = at;
    store_->replaceEntryAt(at, change_.before);
    // The history is set for after's id in both directions, even when before had another id; the
    // wordings under before's id are then left as they are.
    store_->setHistoryOf(change_.after.id, change_.historyBefore);
}

// ---- to the trash -------------------------------------------------------------

RemoveNoteCommand::RemoveNoteCommand(NotesStore* store, const NoteEntry& entry, int index, const TrashedNote& item,
                                     const QString& text)
    : RecordedCommand(text)
    , store_(store)
    , entry_(entry)
    , index_(index)
    , item_(item)
{
}

void RemoveNoteCommand::forward()
{
    const int at = findEntry(*store_, entry_, index_);
    if (at < 0) {
        setObsolete(true);
        return;
    }
    index_ = at;
    store_->takeEntryAt(at);
    // The recorded item goes back in rather than a new one, so that back can find it by equality.
    store_->insertTrashed(0, item_);
}

void RemoveNoteCommand::back()
{
    // The trash item may have been deleted for good meanwhile; the note
    // comes back all the same.
    const int trashed = findTrashed(*store_, item_, 0);
    if (trashed >= 0)
        store_->deleteTrashedAt(trashed);
    store_->insertEntryAt(index_, entry_);
}

// ---- back from the trash ----------------------------------------------------------

RestoreNoteCommand::RestoreNoteCommand(NotesStore* store, const TrashedNote& item, int trashIndex,
                                       const NoteEntry& entry, int index, const QString& text)
    : RecordedCommand(text)
    , store_(store)
    , item_(item)
    , trashIndex_(trashIndex)
    , entry_(entry)
    , index_(index)
{
}

// Here the store's full restore runs again, and it chooses the place. Place and entry are
// therefore read back after each redo, as the next undo looks for exactly that entry.
void RestoreNoteCommand::forward()
{
    const int trashed = findTrashed(*store_, item_, trashIndex_);
    if (trashed < 0) {
        setObsolete(true);
        return;
    }
    trashIndex_ = trashed;
    const int at = store_->restoreTrashedAt(trashed);
    if (at < 0) {
        setObsolete(true);
        return;
    }
    index_ = at;
    entry_ = store_->entries()[std::size_t(at)];
}

// A note edited since it came back no longer matches entry_, so it stays in the list and the step
// lapses.
void RestoreNoteCommand::back()
{
    const int at = findEntry(*store_, entry_, index_);
    if (at < 0) {
        setObsolete(true);
        return;
    }
    index_ = at;
    store_->takeEntryAt(at);
    store_->insertTrashed(trashIndex_, item_);
}

} // namespace kestrova
