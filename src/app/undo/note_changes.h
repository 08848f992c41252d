#pragma once
// The changes to the notes list that this window can undo and redo: adding,
// editing, removing and restoring notes, restoring an earlier wording and
// keeping one of two wordings. Each is done by the store's own operation
// and then recorded as one step on the undo stack (note_commands.h), so an
// undo after a save is a change like any other, saved by the next save.
// Opening another file starts with an empty stack.
#include "app/services/platform_services.h"
#include "core/anchor/quote_anchor.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class QUndoStack;

namespace kestrova {

class NotesStore;

class NoteChanges : public QObject {
    Q_OBJECT
public:
    // `clock` null: the system clock.
    NoteChanges(NotesStore* store, const Clock* clock, QObject* parent = nullptr);
    ~NoteChanges() override;

    QUndoStack* stack() const { return stack_; }
    NotesStore* store() const { return store_; }

    // The entry at `index` was just added by the store: recorded as a step.
    void recordAdded(int index);
    // The store's editEntryAt, as a step; false when nothing changed.
    bool editEntryAt(int index, const std::optional<QString>& title, const std::optional<QString>& note);
    // The same with other contexts for the note's quotes (a quote taken in
    // the page's present wording), as a step.
    bool editEntryAt(int index, const QString& note, const std::vector<QuoteSelector>& quoteContexts);
    // The store's removeEntryAt (to the trash), as a step.
    bool removeEntryAt(int index);
    // Every entry whose id is `id`, as one step; how many.
    int removeEntriesWithId(const QString& id);
    // The store's restoreTrashedAt, as a step: the position of the note in
    // the list, -1 when there was no such item.
    int restoreTrashedAt(int trashIndex);
    // The store's restoreWordingAt and keepWordingAt, as steps.
    bool restoreWordingAt(int index, int which);
    bool keepWordingAt(int index, bool keepOther);

    // Marks the state of the stack now; undoIfUnchanged undoes the last
    // step only while the stack is as it was then (the message bar's
    // "Rückgängig" undoes its own removal and nothing else).
    quint64 mark() const { return serial_; }
    bool undoIfUnchanged(quint64 mark);

private:
    QDateTime now() const;
    // Runs `change` on the entry at `index` and records what it did as a
    // step named `text`.
    bool recordChange(int index, const QString& text, const std::function<bool()>& change);

    NotesStore* store_;
    const Clock* clock_;
    QUndoStack* stack_;
    std::optional<QString> path_;   // the file the steps belong to
    quint64 serial_ = 0;
};

} // namespace kestrova
