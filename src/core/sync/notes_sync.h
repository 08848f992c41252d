#pragma once
// Syncing a notes file with its remote copy in a WebDAV folder.
//
// While the notes file stands exactly as the last sync left it (its stamp),
// a sync first asks for the remote copy with If-None-Match and the ETag of
// the last sync: a 304 then ends it, after that one request, without the
// file's lock. Otherwise the sync holds the notes file's lock ("<file>.lock",
// the lock the notes store's saves take) from the first read to the last
// write, and:
//   1. reads the remote copy (conditionally, as above);
//   2. reads both copies under the key text; a remote copy that cannot be
//      read (other key text or passphrase, damaged, not a notes file) is
//      neither merged nor overwritten: the sync fails;
//   3. merges them three ways with the base of the last sync (see
//      three_way_merge.h); only when the result differs from the remote copy
//      does it upload, with If-Match (If-None-Match: * when the copy is new),
//      inside LOCK/UNLOCK when the server announces class 2;
//   4. a 412 (another machine wrote in between) starts again from 1, a few
//      times at most; a weak ETag is never sent in If-Match: under a lock
//      the copy is compared weakly, without one the sync waits for the
//      server's strong tag;
//   5. checks what the server now holds (its length under the new ETag, or
//      the SHA-256 of its bytes when no tag comes), then writes the local
//      file (the very bytes uploaded) and the link with the new base.
// The local file changes only in step 5, so a sync that fails anywhere
// leaves it as it was, and the next one carries its changes.
//
// Blocking: runs on the calling thread (which needs no running event loop;
// one is run locally while a request waits). Nothing here logs; the report's
// message never holds the password.
#include "core/sync/sync_link.h"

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
    int timeoutMs = 20000;              // per request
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
    bool uploaded = false;
    bool localWritten = false;
    bool localCreated = false;
    int requests = 0;
    int attempts = 0;
    int refused = 0;          // uploads the server refused (412): another machine wrote first
    bool ok() const { return status == Done; }
};

SyncReport syncNotesFile(const SyncRequest& request);

} // namespace kestrova
