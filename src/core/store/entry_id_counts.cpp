/*
 * Tallies entries by id in one pass; a count above 1 marks a shared id.
 */
#include "core/store/entry_id_counts.h"

namespace kestrova {

EntryIdCounts entryIdCountsOf(const NoteEntryList& entries)
{
    EntryIdCounts counts;
    counts.reserve(qsizetype(entries.size()));
    for (const NoteEntry& e : entries)
        ++counts[e.id];
    return counts;
}

} // namespace kestrova
