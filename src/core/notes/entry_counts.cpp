/*
 * Counts equal entries so that a merge can use them up one by one: with two twins counted, the
 * third takeOne() returns false.
 */
#include "core/notes/entry_counts.h"

namespace kestrova {

HtmlCounts countByHtml(const NoteEntryList& entries)
{
    HtmlCounts counts;
    counts.reserve(qsizetype(entries.size()));
    for (const NoteEntry& e : entries)
        ++counts[e.html()];
    return counts;
}

bool takeOne(HtmlCounts& counts, QStringView html)
{
    auto it = counts.find(html);
    // A text used up stays in the hash with count 0, which means none left.
    if (it == counts.end() || *it <= 0)
        return false;
    --*it;
    return true;
}

} // namespace kestrova
