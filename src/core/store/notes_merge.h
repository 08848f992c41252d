#pragma once
// The merge of a store's changes with the file another writer left: pure
// functions of texts and entry lists.
//
// result = the entries on disk, plus the entries added here since the base
// (in front, newest first), minus the entries removed here since the base,
// an entry being identified by its whole outer HTML.
#include "core/notes/note_entry.h"

#include <QHash>
#include <QString>

#include <optional>
#include <vector>

namespace kestrova {

// One change since the base: the text added (with its entries), or the
// entry removed.
struct NotesEdit {
    bool add = true;
    QString text;          // add: the text put in front of the document
    NoteEntryList entries; // add: its entries; remove: the one entry
};

// What changed since the base, read from the edits: the texts added (oldest
// first, each with the entries still there) and the entries removed that
// were not added since.
struct NotesChanges {
    struct Added {
        QString text;          // null once an entry of it was removed again
        NoteEntryList entries;
    };
    std::vector<Added> added;
    QHash<QString, int> removed; // by outer HTML: how many
    bool empty() const { return added.empty() && removed.isEmpty(); }
    // How many entries were added.
    std::size_t addedCount() const;
};

NotesChanges changesOf(std::vector<NotesEdit>::const_iterator first, std::vector<NotesEdit>::const_iterator last);

struct MergedNotes {
    QString document;
    NoteEntryList entries;
    int dropped = 0; // added entries that the other side had added as well
};

// The entries of `document` (on disk), plus the added entries in front
// (newest first), minus the removed ones. Without removals the added texts
// are put in front of the document as it stands; otherwise the result is
// the write-back of the entries.
MergedNotes mergeChanges(const QString& document, NoteEntryList entries, const NotesChanges& changes);

// The merge when the other writer only put entries in front of the base
// document (what every add does): only those are read.
struct FrontMerge {
    QString document;
    NoteEntryList fresh;     // the entries the other writer put in front
    bool insertOnly = false; // no removals here: the list is `fresh` behind the added entries
    NoteEntryList entries;   // with removals: the whole merged list
};
// nullopt when `onDisk` is not the base document with plain entries in
// front of it, or when both sides added the same entry (the general merge
// keeps one). `working` is the working list; it is looked at only when
// there are removals.
std::optional<FrontMerge> mergeAddedInFront(const QString& onDisk, const std::vector<QString>& baseFront,
                                            const QString& baseDocument, const NotesChanges& changes,
                                            const NoteEntryList& working);

// How many entries of `now` are not in `before` (counting twins).
int entriesNotIn(const NoteEntryList& before, const NoteEntryList& now);

} // namespace kestrova
