/*
 * Turns an entry's edit date and second wording into at most two display lines, the edit date
 * first.
 */
#include "app/notes/note_card_lines.h"

#include <QCoreApplication>

namespace kestrova {

QStringList noteCardLines(const NoteEntry& entry)
{
    QStringList lines;
    if (!entry.edited.isEmpty())
        lines << QCoreApplication::translate("kestrova::NoteCard", "bearbeitet am %1").arg(entry.edited);
    if (entry.hasOtherWording()) {
        // The two-argument arg() replaces both places in one pass, so a "%1" inside the note stays
        // as typed; simplified() folds its line breaks into spaces.
        lines << QCoreApplication::translate("kestrova::NoteCard", "Zwei Fassungen – die andere (%1): %2")
                     .arg(entry.otherWording().date, entry.otherWording().note.simplified());
    }
    return lines;
}

} // namespace kestrova
