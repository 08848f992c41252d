/*
 * Decides whether a list entry and a new note are the same remark on the same page.
 */
#include "core/notes/duplicate_rule.h"

#include "core/notes/note_comment.h"
#include "core/notes/page_address.h"

namespace kestrova {

bool entryRepeatsNote(const NoteEntry& entry, QStringView commentKey, const QString& page)
{
    const std::optional<QString> key = entryCommentKey(entry);
    // An entry without a readable comment repeats nothing; pageKey() is worked out only once the
    // comments agree.
    return key && *key == commentKey && pageKey(entry.address) == page;
}

} // namespace kestrova
