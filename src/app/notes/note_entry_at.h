#pragma once
// The entry a row of any model over a NotesListModel shows (through any
// chain of proxy models), as the store keeps it: with its edit date and a
// second wording, which the row's markup does not hold.
#include "core/notes/note_entry.h"

class QModelIndex;

namespace kestrova {

// Null when the index is not a row over a NotesListModel.
const NoteEntry* noteEntryAt(const QModelIndex& index);

} // namespace kestrova
