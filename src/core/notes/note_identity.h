#pragma once
// Which entries of two lists are the same note: the identity of an entry is
// its id when no other entry of its list has that id. Old files may hold
// twins (entries of one id, saved in one second for addresses of equal
// length); a twin is known by its id together with its outer HTML, so an
// edit of a twin reads as a removal and an addition. New entries always get
// an id of their own (uniqueEntryId).
#include "core/notes/note_entry.h"

#include <QSet>
#include <QString>

#include <vector>

namespace kestrova {

// The ids that more than one entry of `entries` carries.
QSet<QString> twinIdsOf(const NoteEntryList& entries);

// The identity of each entry of `entries`, in list order. An id in `twins`
// (the twin ids of every list compared) counts as a twin's also where it
// stands once.
std::vector<QString> identitiesOf(const NoteEntryList& entries, const QSet<QString>& twins);
std::vector<QString> identitiesOf(const NoteEntryList& entries);

// Whether two entries with one identity stand the same: the same markup and
// the same data kept beside it.
bool sameStanding(const NoteEntry& a, const NoteEntry& b);
// The same but for their stored tags, which merge on their own (mergeTags).
bool sameWordingStanding(const NoteEntry& a, const NoteEntry& b);

// The three-way merge of one note's stored tags: a tag either side added
// stays, a tag either side removed goes; theirs' order, then the tags only
// mine added.
QStringList mergeTags(const QStringList& base, const QStringList& mine, const QStringList& theirs);

} // namespace kestrova
