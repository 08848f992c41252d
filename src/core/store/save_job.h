#pragma once
// Writing a store's document to its notes file, on the storage pool: the
// key of the new file is derived, then, under the file's lock, the file is
// read again when another writer changed it, merged, and written.
#include "core/notes/note_entry.h"
#include "core/store/comment_index.h"
#include "core/store/file_identity.h"
#include "core/store/notes_merge.h"

#include <QByteArray>
#include <QFuture>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace kestrova {

struct SaveRequest {
    QString path;
    QString keyText;
    std::optional<QString> passphrase; // writes version 2 when set
    std::optional<QString> readWith;   // reads the file on disk (its passphrase as last known)
    // The working document: the texts of `front` (newest last, each put in
    // front of the rest) followed by `document`. Joined by the job, so the
    // thread that starts the save copies no document.
    std::vector<QString> front;
    QString document;
    // Merge with the file on disk (else it is replaced as it is).
    bool merge = false;
    bool baseReadable = true;
    NotesFileIdentity base;
    NotesChanges changes; // since the base
    // The base document (baseFront in front of baseDocument) and, when
    // there are removals, the working list: for a file that another writer
    // only added to in front.
    std::vector<QString> baseFront;
    QString baseDocument;
    NoteEntryList working;
};

struct SavedNotes {
    bool ok = false;
    bool unreadable = false; // the file on disk could not be read, so it was left alone
    QString error;
    QByteArray key;  // of the written file, once derived
    int version = 0; // of the written file

    enum class Merge {
        None,              // the file held what the store read or wrote last
        FreshInFront,      // another writer added `fresh` in front; the list gets them behind the added entries
        FrontWithRemovals, // the same, with removals here: the list is `entries`
        Whole,             // the general merge: `entries` and `comments`
    };
    Merge merge = Merge::None;
    NoteEntryList fresh;
    NoteEntryList entries;
    CommentIndex comments;

    // The document written: writtenFront (newest last, each in front of the
    // rest) followed by written; the request's own texts unless merged.
    std::vector<QString> writtenFront;
    QString written;
    NotesFileIdentity identity;
};

// Starts the save of `request`; the result comes on the pool.
QFuture<std::shared_ptr<SavedNotes>> startSaveJob(SaveRequest request);

} // namespace kestrova
