#pragma once
// The undoable steps on a notes store. Each step is recorded once it has
// been done (the store's own operation did it, with all its rules): it keeps
// what it changed (the entry before and after, where it stood, the trash
// item, the note's earlier wordings before and after) and goes back and
// forth with the store's single steps. A step finds its note by identity
// (id and markup), trying the place it stood first, so a list that another
// writer's merge has reordered still gets the right note; a step whose note
// is gone has nothing to do and leaves the stack (obsolete).
#include "core/notes/kept_notes.h"
#include "core/notes/note_entry.h"

#include <QUndoCommand>

#include <vector>

namespace kestrova {

class NotesStore;

// Where `entry` stands in the store's list (its markup and id equal), trying
// `hint` first; -1 when it is not there.
int findEntry(const NotesStore& store, const NoteEntry& entry, int hint);
// Where `item` stands in the store's trash, trying `hint` first; -1 when it
// is not there.
int findTrashed(const NotesStore& store, const TrashedNote& item, int hint);

// A step that is done when it is pushed: its first redo does nothing.
// `text` names it in the undo and redo entries.
class RecordedCommand : public QUndoCommand {
public:
    using QUndoCommand::QUndoCommand;
    void redo() final;
    void undo() final;

protected:
    virtual void forward() = 0;
    virtual void back() = 0;

private:
    bool done_ = true;
};

// A note was added at `index`.
class AddNoteCommand : public RecordedCommand {
public:
    AddNoteCommand(NotesStore* store, const NoteEntry& entry, int index, const QString& text);

protected:
    void forward() override;
    void back() override;

private:
    NotesStore* store_;
    NoteEntry entry_;
    int index_;
};

// A note changed its wording (an edit, an earlier wording restored, one of
// two wordings kept): `before` became `after` at `index`, and the earlier
// wordings of after's id went from `historyBefore` to `historyAfter`.
class ChangeNoteCommand : public RecordedCommand {
public:
    struct Change {
        NoteEntry before;
        NoteEntry after;
        int index = 0;
        std::vector<NoteWording> historyBefore;
        std::vector<NoteWording> historyAfter;
    };
    ChangeNoteCommand(NotesStore* store, Change change, const QString& text);

protected:
    void forward() override;
    void back() override;

private:
    NotesStore* store_;
    Change change_;
};

// The note `entry` at `index` went to the trash as `item` (first in the trash).
class RemoveNoteCommand : public RecordedCommand {
public:
    RemoveNoteCommand(NotesStore* store, const NoteEntry& entry, int index, const TrashedNote& item,
                      const QString& text);

protected:
    void forward() override;
    void back() override;

private:
    NotesStore* store_;
    NoteEntry entry_;
    int index_;
    TrashedNote item_;
};

// The trash item `item` (at `trashIndex` of the trash) came back as `entry`
// at `index`.
class RestoreNoteCommand : public RecordedCommand {
public:
    RestoreNoteCommand(NotesStore* store, const TrashedNote& item, int trashIndex, const NoteEntry& entry, int index,
                       const QString& text);

protected:
    void forward() override;
    void back() override;

private:
    NotesStore* store_;
    TrashedNote item_;
    int trashIndex_;
    NoteEntry entry_;
    int index_;
};

} // namespace kestrova
