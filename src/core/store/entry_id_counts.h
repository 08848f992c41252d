#pragma once
// How many entries of a list carry each id: answers "is this id taken?" and
// "has this entry a twin?" (old files may hold two entries with one id)
// without a pass over the list.
#include "core/notes/note_entry.h"

#include <QHash>
#include <QString>

namespace kestrova {

using EntryIdCounts = QHash<QString, int>;

// The counts of every entry of `entries`.
EntryIdCounts entryIdCountsOf(const NoteEntryList& entries);

} // namespace kestrova
