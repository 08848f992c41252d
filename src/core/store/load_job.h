#pragma once
// Reading a notes file for a store, on the storage pool: the bytes and their
// identity, then the document decrypted, then its entries.
#include "core/notes/note_entry.h"
#include "core/notes/notes_document_data.h"
#include "core/store/comment_index.h"
#include "core/store/entry_id_counts.h"
#include "core/store/file_identity.h"

#include <QByteArray>
#include <QFuture>
#include <QString>

#include <memory>
#include <optional>

namespace kestrova {

struct LoadRequest {
    QString path;
    QString keyText;
    std::optional<QString> passphrase; // for a version-2 file
    // When set, a file with exactly these bytes is left alone (unchanged).
    QByteArray unlessSha256;
};

struct LoadedNotes {
    enum class Status { Loaded, Missing, Failed, PassphraseNeeded, PassphraseWrong };
    Status status = Status::Loaded;
    bool unchanged = false; // the bytes are those of unlessSha256
    QString error;          // why it failed
    int version = 0;
    std::optional<QByteArray> key; // once derived, also when a later step failed
    NotesFileIdentity identity;
    QString document;
    NoteEntryList entries;
    NotesBody body; // the text the entries were read from
    QString kept; // the kept notes' text (kept_notes.h)
    CommentIndex comments;
    EntryIdCounts ids;
};

// Starts reading the file of `request`; the result comes on the pool.
QFuture<std::shared_ptr<LoadedNotes>> startLoadJob(const LoadRequest& request);

} // namespace kestrova
