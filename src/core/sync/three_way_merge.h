#pragma once
// The three-way merge of two copies of a notes list that started from a
// common base, with the rules of the notes store's save
// (store/note_list_merge.h): a note is known by its identity, an addition,
// removal or edit on either side travels, an edit beats a removal on the
// other side, and two different edits keep both wordings. So a note added
// on either side is kept, and a note removed on either side stays removed
// unless the other side edited it.
#include <QString>

namespace kestrova {

// How many notes `to` has beyond `from`, how many of `from` it lacks, and
// how many of `from` it holds changed (edited, with a second wording, other
// tags), by the notes' identities.
struct EntryChanges {
    int gained = 0;
    int lost = 0;
    int changed = 0;
};

struct ThreeWayMerge {
    QString document;   // the merged list
    int added = 0;      // entries the result has beyond `theirs`
    int removed = 0;    // entries of `theirs` the result lacks
    int changed = 0;    // entries of `theirs` the result holds changed
    EntryChanges mine;  // the result against `mine`
    // The result is `theirs` as it stands. Counting entries does not tell:
    // an edit or a change of tags keeps every entry where it was.
    bool asTheirs = false;
    bool sameAsTheirs() const { return asTheirs; }
};

// Merges `mine` (changed here since `base`) into `theirs` (changed elsewhere
// since `base`). When theirs' entries all stay as they are, the result is
// the added entries' text in front of `theirs` as it stands; otherwise it is
// the write-back of the entries (outer HTML joined with "\n"), with the
// data kept beside them. When both sides only put entries in front of the
// base (what adding does), only those are read.
ThreeWayMerge mergeNotesDocuments(const QString& base, const QString& mine, const QString& theirs);

// The notes `to` gained, lost and changed against `from`; when `to` is
// only entries put in front of `from`, only those are read.
EntryChanges entryChanges(const QString& from, const QString& to);

} // namespace kestrova
