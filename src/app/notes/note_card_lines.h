#pragma once
// The lines a note card shows below its entry's markup, for what the list
// keeps of the note beside it: "bearbeitet am 02.01.2027" after an edit,
// "Zwei Fassungen" while it has a second wording.
#include "core/notes/note_entry.h"

#include <QStringList>

namespace kestrova {

// Empty for a note that was never edited and has one wording.
QStringList noteCardLines(const NoteEntry& entry);

} // namespace kestrova
