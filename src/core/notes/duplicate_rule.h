#pragma once
// When a new note repeats one the list holds already: an entry of the same
// page (samePage, page_address.h) carries exactly the comment the new note
// would get (noteCommentKey, note_comment.h). The same remark about another
// page is a note of its own.
#include "core/notes/note_entry.h"

#include <QString>
#include <QStringView>

namespace kestrova {

// Whether `entry` holds the note whose comment key is `commentKey` on the
// page whose key (pageKey) is `page`.
bool entryRepeatsNote(const NoteEntry& entry, QStringView commentKey, const QString& page);

} // namespace kestrova
