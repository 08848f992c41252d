#pragma once
// What identifies one version of a notes file: for telling whether the file
// on disk is still the one a store read or wrote last.
#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

namespace kestrova {

// The file system's record of one version of a file: device, inode, size,
// and the modification and change times to the nanosecond.
struct NotesFileStamp {
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 modifiedSec = 0, modifiedNsec = 0;
    qint64 changedSec = 0, changedNsec = 0;
    friend bool operator==(const NotesFileStamp&, const NotesFileStamp&) = default;
};

// What identifies the bytes of a file as read or written.
struct NotesFileIdentity {
    bool exists = false;
    qint64 size = 0;
    QDateTime modified;
    QByteArray sha256; // of the whole file
    // Set only for a file a store has just written itself, on a file system
    // with sub-second times: while the file shows exactly this stamp it
    // still holds the bytes written, so a save need not read it again. Any
    // writer that replaces the file (a new inode), or changes its size, or
    // writes to it one clock tick or more after the store did, changes the
    // stamp; only a writer that ignores the lock and rewrites the file in
    // place with the same size within that tick would go unseen, and the
    // watcher still compares such a change by SHA-256.
    std::optional<NotesFileStamp> stamp;
};

// The stamp of the file at path, if the file system gives sub-second times
// for it (a whole-second clock would leave a second for unseen writes).
std::optional<NotesFileStamp> stampOf(const QString& path);

// The identity of bytes just read from or written to `path`; the stamp is
// taken only when `written` (and only when it shows the size written).
NotesFileIdentity identityOf(const QString& path, qint64 size, const QByteArray& sha256, bool written);

} // namespace kestrova
