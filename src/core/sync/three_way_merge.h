#pragma once
// The three-way merge of two copies of a notes list that started from a
// common base, with the rules of the notes store's save: an entry is
// identified by its whole outer HTML, and
//   result = the other side's entries
//          + the entries added here since the base (in front, in their order)
//          − the entries removed here since the base,
// counted as a multiset (an entry standing twice is two entries). An entry
// added on both sides stands once. So a note added on either side is kept,
// and a note removed on either side stays removed.
#include <QString>

namespace kestrova {

// How many entries `to` has beyond `from`, and how many of `from` it lacks.
struct EntryChanges {
    int gained = 0;
    int lost = 0;
};

struct ThreeWayMerge {
    QString document;   // the merged list
    int added = 0;      // entries the result has beyond `theirs`
    int removed = 0;    // entries of `theirs` the result lacks
    EntryChanges mine;  // the result against `mine`
    bool sameAsTheirs() const { return added == 0 && removed == 0; }
};

// Merges `mine` (changed here since `base`) into `theirs` (changed elsewhere
// since `base`). With nothing removed here, the result is the added entries'
// text in front of `theirs` as it stands; otherwise it is the write-back of
// the entries (outer HTML joined with "\n"). When both sides only put
// entries in front of the base (what adding does), only those are read.
ThreeWayMerge mergeNotesDocuments(const QString& base, const QString& mine, const QString& theirs);

// The entries `to` gained and lost against `from`; when `to` is only
// entries put in front of `from`, only those are read.
EntryChanges entryChanges(const QString& from, const QString& to);

} // namespace kestrova
