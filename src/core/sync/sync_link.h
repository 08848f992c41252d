#pragma once
// The link of a notes file to its remote copy in a WebDAV folder, kept per
// notes file in the app's data folder:
//   <data>/kestrova/sync/<id>.json  folder address, user, last ETag, file
//   <data>/kestrova/sync/<id>.base  the base of the last sync: the remote
//                                   copy's encrypted bytes as they were on
//                                   the server (never plain text)
// where <id> is made from the notes file's absolute path. The password is
// not part of the link (see sync_password.h). Both files are written
// atomically and readable by their owner only (mode 600, also where an
// earlier version left them open), in folders only the owner can enter.
#include "core/sync/server_probe.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace kestrova {

struct SyncLink {
    // A new link that has not synced yet.
    static SyncLink to(const QString& folderUrl, const QString& user)
    {
        SyncLink l;
        l.folderUrl = folderUrl;
        l.user = user;
        return l;
    }

    QString folderUrl;       // normalised, ends in "/"
    QString user;
    QByteArray etag;         // of the remote copy as last synced; empty: none known
    QByteArray base;         // the remote copy's bytes as last synced (read by readBase); empty: none yet
    QByteArray baseSha256;   // of base, hex
    QString localStamp;      // the notes file as the last sync left it (see fileStamp)
    bool hasBase = false;    // a sync has completed (base may be an absent remote copy)
    QByteArray staleLock;    // a lock token of ours on the remote copy, kept from the moment it was
                             // granted until it is given back (left by a sync that was killed or
                             // lost its UNLOCK): the next sync gives it back first
    ServerTraits server;     // what the server does (server_probe.h), probed on the first sync
};

class SyncLinkStore {
public:
    // Links kept in `dir`; the default is $XDG_DATA_HOME/kestrova/sync.
    explicit SyncLinkStore(QString dir = defaultDir());
    static QString defaultDir();

    const QString& dir() const { return dir_; }
    // The link without its base's bytes (see readBase).
    std::optional<SyncLink> find(const QString& notesFile) const;
    // Reads the base's bytes into link; a base that is missing or does not
    // match its hash counts as none (the next sync merges as a first one).
    void readBase(const QString& notesFile, SyncLink& link) const;
    // Throws NotesFileError when the link cannot be written. Base::keep
    // writes the link alone, naming the base already kept (its hash as read).
    enum class Base { write, keep };
    void put(const QString& notesFile, const SyncLink& link, Base base = Base::write) const;
    // True when no link is left.
    bool remove(const QString& notesFile) const;

    // The file system's record of the file at path (device, inode, size,
    // change and modification times to the nanosecond); empty when missing.
    static QString fileStamp(const QString& path);

private:
    QString idOf(const QString& notesFile) const;
    QString dir_;
};

} // namespace kestrova
