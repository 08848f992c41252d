#pragma once
// Entries counted by their outer HTML, the identity of an entry, for the
// merges that compare one list with another (twins count twice).
#include "core/notes/note_entry.h"

#include <QHash>
#include <QStringView>

namespace kestrova {

// Counts of outer HTML texts. The keys are views: the entries (or texts)
// they were taken from must outlive the counts.
using HtmlCounts = QHash<QStringView, int>;

// How often each outer HTML stands in `entries`.
HtmlCounts countByHtml(const NoteEntryList& entries);

// Takes one of `html` from the counts; false when there is none left.
bool takeOne(HtmlCounts& counts, QStringView html);

} // namespace kestrova
