/*
 * Runs a change through the store, then pushes a command holding what undo and redo need to replay
 * it. Edits and restored or kept wordings share recordChange; removing and restoring copy the note
 * and its trash item around the store's call. Where the store reports failure, no step is pushed.
 * serial_ counts the stack's index changes, which lets a caller tell whether a step was done or
 * undone since its mark.
 */
#include "app/undo/note_changes.h"

#include "app/undo/note_commands.h"
#include "core/store/notes_store.h"

#include <QUndoStack>

namespace kestrova {

NoteChanges::NoteChanges(NotesStore* store, const Clock* clock, QObject* parent)
    : QObject(parent)
    , store_(store)
    , clock_(clock)
    , stack_(new QUndoStack(this))
{
    connect(stack_, &QUndoStack::indexChanged, this, [this]() { ++serial_; });
    connect(store_, &NotesStore::loaded, this, [this](const QString& path) {
        // The steps belong to the list of one file.
        if (path_ && *path_ != path)
            stack_->clear();
        path_ = path;
    });
    // Saving under another name moves the steps along to that file, so loading it afterwards does
    // not clear them.
    connect(store_, &NotesStore::saved, this, [this](const QString& path) { path_ = path; });
}

NoteChanges::~NoteChanges() = default;

QDateTime NoteChanges::now() const
{
    return clock_ ? clock_->now() : QDateTime::currentDateTime();
}

void NoteChanges::recordAdded(int index)
{
    const NoteEntryList& entries = store_->entries();
    if (index < 0 || std::size_t(index) >= entries.size())
        return;
    stack_->push(new AddNoteCommand(store_, entries[std::size_t(index)], index, tr("Notiz hinzufügen")));
}

// The entry is copied before `change` runs, as `entries` refers to the live list. `change` must
// leave the note at `index`, where the result is read back.
bool NoteChanges::recordChange(int index, const QString& text, const std::function<bool()>& change)
{
    const NoteEntryList& entries = store_->entries();
    if (index < 0 || std::size_t(index) >= entries.size())
        return false;
    ChangeNoteCommand::Change step;
    step.before = entries[std::size_t(index)];
    step.index = index;
    // An edit of a twin gives it an id of its own, with a history of its own.
    const std::vector<NoteWording> ownBefore = store_->kept().history.value(step.before.id);
    if (!change())
        return false;
    step.after = store_->entries()[std::size_t(index)];
    // When the change gave the note a new id, undo empties that id's history; with the id kept,
    // undo puts ownBefore back.
    step.historyBefore = step.after.id == step.before.id ? ownBefore : std::vector<NoteWording>{};
    step.historyAfter = store_->kept().history.value(step.after.id);
    stack_->push(new ChangeNoteCommand(store_, std::move(step), text));
    return true;
}

bool NoteChanges::editEntryAt(int index, const std::optional<QString>& title, const std::optional<QString>& note)
{
    return recordChange(index, tr("Notiz bearbeiten"),
                        [&]() { return store_->editEntryAt(index, now(), title, note); });
}

bool NoteChanges::editEntryAt(int index, const QString& note, const std::vector<QuoteSelector>& quoteContexts)
{
    return recordChange(index, tr("Zitat übernehmen"),
                        [&]() { return store_->editEntryAt(index, now(), std::nullopt, note, quoteContexts); });
}

bool NoteChanges::restoreWordingAt(int index, int which)
{
    return recordChange(index, tr("Fassung wiederherstellen"),
                        [&]() { return store_->restoreWordingAt(index, which, now()); });
}

bool NoteChanges::keepWordingAt(int index, bool keepOther)
{
    return recordChange(index, tr("Fassung behalten"),
                        [&]() { return store_->keepWordingAt(index, keepOther, now()); });
}

bool NoteChanges::removeEntryAt(int index)
{
    const NoteEntryList& entries = store_->entries();
    if (index < 0 || std::size_t(index) >= entries.size())
        return false;
    const NoteEntry entry = entries[std::size_t(index)];
    if (!store_->removeEntryAt(index, now()))
        return false;
    // Relies on the store putting the removed note first in the trash, so front() is the item just
    // made.
    const TrashedNote item = store_->kept().trash.front();
    stack_->push(new RemoveNoteCommand(store_, entry, index, item, tr("Notiz entfernen")));
    return true;
}

int NoteChanges::removeEntriesWithId(const QString& id)
{
    const QString wanted = id;   // may be the id of an entry that goes
    int removed = 0;
    if (store_->indexOfId(wanted) < 0)
        return 0;
    stack_->beginMacro(tr("Notiz entfernen"));
    // Removing shifts the later entries, so the id is looked up anew each time. Entries at 2 and 5
    // are recorded at 2 and 4; the macro undoes its steps in reverse, inserting at 4 and then at
    // 2, which puts them back at 2 and 5.
    for (int at = store_->indexOfId(wanted); at >= 0; at = store_->indexOfId(wanted)) {
        // Without this stop, a removal that fails would find the same entry again without end.
        if (!removeEntryAt(at))
            break;
        ++removed;
    }
    stack_->endMacro();
    return removed;
}

int NoteChanges::restoreTrashedAt(int trashIndex)
{
    const std::vector<TrashedNote>& trash = store_->kept().trash;
    if (trashIndex < 0 || std::size_t(trashIndex) >= trash.size())
        return -1;
    const TrashedNote item = trash[std::size_t(trashIndex)];
    const int at = store_->restoreTrashedAt(trashIndex);
    if (at < 0)
        return -1;
    stack_->push(new RestoreNoteCommand(store_, item, trashIndex, store_->entries()[std::size_t(at)], at,
                                        tr("Notiz wiederherstellen")));
    return at;
}

// If a removal moves serial_ from 4 to 5, its mark is 5; a further edit makes it 6 and this call
// does nothing. The undo itself counts too, so a mark works once.
bool NoteChanges::undoIfUnchanged(quint64 mark)
{
    if (mark != serial_ || !stack_->canUndo())
        return false;
    stack_->undo();
    return true;
}

} // namespace kestrova
