#pragma once
// Writing a store's document to its notes file, on the storage pool: the
// key of the new file is derived, then, under the file's lock, the file is
// read again when another writer changed it, merged, and written.
#include "core/notes/note_entry.h"
#include "core/store/file_identity.h"
#include "core/store/note_list_merge.h"

#include <QByteArray>
#include <QFuture>
#include <QString>

#include <memory>
#include <optional>

namespace kestrova {

struct SaveRequest {
    QString path;
    QString keyText;
    std::optional<QString> passphrase; // writes version 2 with it
    std::optional<QString> readWith;   // reads the file on disk (its passphrase as last known)
    QString document;                  // what is written, unless merged
    // Merge with the file on disk (else it is replaced as it is).
    bool merge = false;
    bool baseReadable = true;
    NotesFileIdentity base;
    QString baseDocument; // the document the file held as last read or written
};

struct SavedNotes {
    bool ok = false;
    bool unreadable = false; // the file on disk could not be read, so it was left alone
    QString error;
    QByteArray key;  // of the written file, once derived
    int version = 0; // of the written file

    // Another writer had changed the file: what was written is `merge`.
    bool merged = false;
    NotesDocumentMerge merge;

    QString written; // the document written
    NotesFileIdentity identity;
};

// Starts the save of `request`; the result comes on the pool.
QFuture<std::shared_ptr<SavedNotes>> startSaveJob(SaveRequest request);

} // namespace kestrova
