/*
 * Joins the HTML of a range of entries into one string, measuring first to allocate once.
 */
#include "core/store/document_parts.h"

namespace kestrova {

void appendWriteBack(QString& out, NoteEntryList::const_iterator first, NoteEntryList::const_iterator last)
{
    // Counts one newline per entry, one more than gets written.
    qsizetype size = out.size();
    for (auto it = first; it != last; ++it)
        size += it->html().size() + 1;
    out.reserve(size);
    for (auto it = first; it != last; ++it) {
        if (it != first)
            out += u'\n';
        out += it->html();
    }
}

} // namespace kestrova
