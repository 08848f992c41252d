#pragma once
// Syncing a notes file with its remote copy in a WebDAV folder.
//
// The first sync of a link probes the server (server_probe.h) and keeps
// what it found with the link. A server that neither enforces locks nor
// honours If-Match on tags that tell every change, also against a write
// racing another, is refused: the sync fails before it writes anything,
// here or there.
//
// While the notes file stands exactly as the last sync left it (its stamp),
// a sync first reads the remote copy (with If-None-Match where the server's
// tags can be trusted, else the whole copy, compared with the base): when
// it is unchanged that ends it, without the file's lock. Otherwise the sync
// holds the notes file's lock ("<file>.lock", the lock the notes store's
// saves take) from the first read to the last write, and in each round:
//   1. on a server with locks, takes an exclusive LOCK on the remote copy
//      (a short one, refreshed before the write) and keeps its token with
//      the link at once. A copy locked by another (423) is waited for, as
//      long as the server says the lock has left (at most twice the lease
//      and lockWaitMs), then reported as locked. On a server whose locks
//      never run out, a lock seen unchanged past its own timeout was left
//      by a sync that died or lost its UNLOCK: where the server refuses
//      writes naming a lock given back, it is given back for it (a sync
//      that still held it then fails its write and starts again);
//   2. reads the remote copy and both copies under the key text; a remote
//      copy that cannot be read (other key text or passphrase, damaged, not
//      a notes file) is neither merged nor overwritten: the sync fails;
//   3. merges them three ways with the base of the last sync (see
//      three_way_merge.h); only when the result differs from the remote copy
//      does it upload: under the lock with its token, without one with
//      If-Match on a strong tag (If-None-Match: * when the copy is new);
//   4. a 412 (another machine wrote in between) starts again from 1;
//   5. reads back what the server now holds and compares its SHA-256 with
//      the bytes uploaded, gives the lock back, then writes the local file
//      (the very bytes uploaded) and the link with the new base.
// A lock that cannot be given back (killed sync, lost UNLOCK) stays with the
// link, and the next sync gives it back first. The local file changes only
// in step 5, so a sync that fails anywhere leaves it as it was, and the
// next one carries its changes.
//
// Blocking: runs on the calling thread (which needs no running event loop;
// one is run locally while a request waits). Nothing here logs; the report's
// message never holds the password.
#include "core/store/file_lock.h"
#include "core/sync/sync_link.h"
#include "core/sync/webdav_client.h"

#include <QString>

#include <functional>
#include <optional>

namespace kestrova {

// Points at which a sync tells SyncRequest::onStep where it is.
enum class SyncStep {
    fetched,    // the remote copy was read (or found unchanged)
    beforePut,  // the upload is about to be sent
};

struct SyncRequest {
    QString notesFile;
    QString keyText;                    // of the notes file (keyText(settings, file name))
    std::optional<QString> passphrase;  // for a file with a passphrase
    QString folderUrl;                  // the link's folder (a new link when it differs from the kept one)
    QString user;
    QString password;                   // secret
    QString linkDir = SyncLinkStore::defaultDir();
    int maxAttempts = 5;                // read-merge-write rounds when other writers keep winning
    int lockSeconds = 30;               // the lease asked for on the remote copy (refreshed as it runs)
    // The longest wait for another's lock in one sync (40 s): well below a
    // save's wait for the notes file's lock, which the sync holds meanwhile.
    int lockWaitMs = NotesFileLock::kLockWaitMs * 2 / 3;
    RequestLimits limits = syncRequestLimits(); // of each request
    std::function<void(SyncStep)> onStep;
};

struct SyncReport {
    enum Status { Done, Unreachable, Failed };
    Status status = Failed;
    QString message;          // German, when not Done
    int notesIn = 0;          // entries the local file gained
    int notesOut = 0;         // entries the remote copy gained
    int removedIn = 0;        // entries the local file lost (removed elsewhere)
    int removedOut = 0;       // entries the remote copy lost (removed here)
    int changedIn = 0;        // notes the local file holds changed (edited elsewhere)
    int changedOut = 0;       // notes the remote copy holds changed (edited here)
    bool uploaded = false;
    bool localWritten = false;
    bool localCreated = false;
    int requests = 0;
    int attempts = 0;
    int refused = 0;          // uploads the server refused (412): another machine wrote first
    int locksFreed = 0;       // abandoned locks of others given back
    bool ok() const { return status == Done; }
};

SyncReport syncNotesFile(const SyncRequest& request);

} // namespace kestrova
