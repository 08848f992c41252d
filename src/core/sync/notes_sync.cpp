#include "core/sync/notes_sync.h"

#include "core/crypto/openssl_thread.h"
#include "core/notes/notes_document.h"
#include "core/notesfile/notes_file.h"
#include "core/store/file_lock.h"
#include "core/store/storage_pool.h"
#include "core/sync/sync_keys.h"
#include "core/sync/sync_messages.h"
#include "core/sync/three_way_merge.h"
#include "core/sync/webdav_client.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>
#include <QRandomGenerator>
#include <QThread>


namespace kestrova {
namespace {

// A failure that ends the sync with its German message.
struct SyncFailure {
    SyncReport::Status status = SyncReport::Failed;
    QString message;
};

[[noreturn]] void failWith(const QString& message, SyncReport::Status status = SyncReport::Failed)
{
    throw SyncFailure{status, message};
}

// The notes file's lock, the one the store's saves take; its failure
// becomes the sync's message.
class FileLock {
public:
    explicit FileLock(const QString& notesFile)
        : lock_(notesFile)
    {
        try {
            lock_.acquire();
        } catch (const std::exception& e) {
            failWith(QCoreApplication::translate("Sync", "Die Notizdatei kann nicht gesperrt werden: %1")
                         .arg(QString::fromUtf8(e.what())));
        }
    }

private:
    NotesFileLock lock_;
};

struct LocalFile {
    bool exists = false;
    QByteArray bytes;
};

LocalFile readLocal(const QString& path)
{
    LocalFile f;
    QFile file(path);
    if (!file.exists())
        return f;
    if (!file.open(QIODevice::ReadOnly))
        failWith(QCoreApplication::translate("Sync", "Die Notizdatei %1 kann nicht gelesen werden: %2").arg(path, file.errorString()));
    f.bytes = file.readAll();
    f.exists = true;
    return f;
}

const QByteArray kLockBody =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
    "<D:lockinfo xmlns:D=\"DAV:\"><D:lockscope><D:exclusive/></D:lockscope>"
    "<D:locktype><D:write/></D:locktype><D:owner>Kestrova</D:owner></D:lockinfo>";

class Sync {
public:
    explicit Sync(const SyncRequest& req)
        : req_(req)
        , client_(req.user, req.password, req.timeoutMs)
        , keys_(req.keyText, req.passphrase)
        , links_(req.linkDir)
    {
    }

    SyncReport run();

private:
    DavAnswer send(const QByteArray& method, const QUrl& url, const WebDavClient::Headers& headers = {},
                   const QByteArray& body = {})
    {
        ++report_.requests;
        DavAnswer a = client_.request(method, url, headers, body);
        if (!a.answered)
            failWith(unreachableMessage(a), SyncReport::Unreachable);
        return a;
    }
    [[noreturn]] void failHttp(const DavAnswer& a) { failWith(davFailureMessage(a, url_)); }

    bool attempt();
    bool serverLocks();
    // Uploads `bytes`; false when another writer came first (start again).
    bool upload(const QByteArray& bytes, bool exists, const QByteArray& etag);
    std::optional<QByteArray> settledTag(const QByteArray& weak, bool locked);
    void releaseStaleLock();
    void keepStaleLock(const QByteArray& token);
    bool verify(const QByteArray& bytes, const QByteArray& putEtag, bool locked);
    void finish(const QByteArray& result, const QByteArray& etag);
    void step(SyncStep s)
    {
        if (req_.onStep)
            req_.onStep(s);
    }

    const SyncRequest& req_;
    WebDavClient client_;
    SyncKeys keys_;
    SyncLinkStore links_;
    SyncLink link_;
    QUrl url_;
    LocalFile local_;
    std::optional<bool> locking_;
    QByteArray lastEtag_; // of the copy uploaded, as verified
    std::optional<DavAnswer> prefetched_;
    struct Read {
        QString document;
        QString error;
    };
    Read localDoc_; // the local file and the base, read once per sync
    Read baseDoc_;
    void readLocalAndBase();
    SyncReport report_;
};

SyncReport Sync::run()
{
    try {
        if (const std::optional<QString> bad = checkFolderAddress(req_.folderUrl))
            failWith(*bad);
        const QString folder = normalisedFolderAddress(req_.folderUrl);
        const std::optional<SyncLink> kept = links_.find(req_.notesFile);
        if (kept && kept->folderUrl == folder && kept->user == req_.user)
            link_ = *kept;
        else
            link_ = SyncLink::to(folder, req_.user);
        url_ = remoteFileUrl(folder, QFileInfo(req_.notesFile).fileName());

        // Neither side changed: one conditional request, and not even the
        // file's lock (taking it costs a write to the disk) nor a read of
        // the file, while it stands as the last sync left it.
        const bool localAsLeft =
            !link_.localStamp.isEmpty() && SyncLinkStore::fileStamp(req_.notesFile) == link_.localStamp;
        if (link_.hasBase && !link_.etag.isEmpty() && localAsLeft) {
            prefetched_ = send("GET", url_, {qMakePair(QByteArray("If-None-Match"), link_.etag)});
            if (prefetched_->status == 304) {
                report_.status = SyncReport::Done;
                report_.attempts = 1;
                return report_;
            }
        }
        links_.readBase(req_.notesFile, link_);
        const FileLock lock(req_.notesFile);
        local_ = readLocal(req_.notesFile);
        readLocalAndBase();
        for (int i = 0; i < req_.maxAttempts; ++i) {
            ++report_.attempts;
            if (attempt()) {
                report_.status = SyncReport::Done;
                return report_;
            }
            // Another writer won: step back a random, growing while, so
            // that two machines syncing at once do not keep colliding.
            QThread::msleep(QRandomGenerator::global()->bounded(100u << i));
        }
        failWith(QCoreApplication::translate("Sync", "Die Datei wurde auf dem Server währenddessen immer wieder geändert; "
                                "bitte später erneut synchronisieren."));
    } catch (const SyncFailure& f) {
        report_.status = f.status;
        report_.message = f.message;
    } catch (const std::exception& e) {
        report_.status = SyncReport::Failed;
        report_.message = QCoreApplication::translate("Sync", "Synchronisation fehlgeschlagen: %1").arg(QString::fromUtf8(e.what()));
    }
    return report_;
}

// The local file and the base are decrypted (their keys derived) at once,
// each on its own thread, so that both are ready by the time the remote
// copy has come. Only a local file that differs from the base is read.
void Sync::readLocalAndBase()
{
    const bool localChanged = local_.exists && !(link_.hasBase && local_.bytes == link_.base);
    if (!localChanged)
        return;
    auto read = [this](const QByteArray& bytes) {
        const OpenSslThreadStateRelease release;
        Read r;
        try {
            r.document = keys_.read(bytes);
        } catch (const std::exception& e) {
            r.error = QString::fromUtf8(e.what());
        }
        return r;
    };
    QFuture<Read> base;
    if (link_.hasBase && !link_.base.isEmpty())
        base = QtConcurrent::run(storagePool(), [&read, this]() { return read(link_.base); });
    QFuture<Read> local = QtConcurrent::run(storagePool(), [&read, this]() { return read(local_.bytes); });
    // The first request goes out meanwhile.
    if (!prefetched_) {
        WebDavClient::Headers conditional;
        if (link_.hasBase && !link_.etag.isEmpty())
            conditional.append(qMakePair(QByteArray("If-None-Match"), link_.etag));
        ++report_.requests;
        prefetched_ = client_.request("GET", url_, conditional);
    }
    localDoc_ = local.result();
    if (base.isValid())
        baseDoc_ = base.result();
}

bool Sync::attempt()
{
    // 1. The remote copy, unless it is the base still.
    WebDavClient::Headers conditional;
    if (link_.hasBase && !link_.etag.isEmpty())
        conditional.append(qMakePair(QByteArray("If-None-Match"), link_.etag));
    // An answer asked for before (the check before the lock, or beside
    // the reading of the local copy) serves the first round.
    const DavAnswer got = prefetched_ ? *std::exchange(prefetched_, std::nullopt) : send("GET", url_, conditional);
    if (!got.answered)
        failWith(unreachableMessage(got), SyncReport::Unreachable);
    bool remoteExists = false;
    QByteArray remote;
    QByteArray remoteEtag;
    if (got.status == 304) {
        remoteExists = !link_.base.isEmpty();
        remote = link_.base;
        // The tag the server gives now (a weak one turns strong after a while).
        remoteEtag = got.etag.isEmpty() ? link_.etag : got.etag;
    } else if (got.status == 200) {
        remoteExists = true;
        remote = got.body;
        remoteEtag = got.etag;
    } else if (got.status != 404) {
        failHttp(got);
    }
    step(SyncStep::fetched);

    const bool remoteUnchanged = link_.hasBase && remote == link_.base;
    const bool localUnchanged = link_.hasBase && local_.exists == !link_.base.isEmpty() && local_.bytes == link_.base;
    if (remoteUnchanged && localUnchanged)
        return true; // nothing moved

    // 2. Both copies read under the key text.
    SyncKeys::Used remoteKey;
    QString remoteDoc;
    if (remoteExists) {
        try {
            remoteDoc = keys_.read(remote, &remoteKey);
        } catch (const std::exception& e) {
            failWith(QCoreApplication::translate("Sync", "Die Kopie auf dem Server lässt sich mit diesem Schlüssel nicht lesen (%1); "
                                    "sie wird weder zusammengeführt noch überschrieben.")
                         .arg(QString::fromUtf8(e.what())));
        }
    }
    QString localDoc;
    if (local_.exists && !localUnchanged) {
        if (!localDoc_.error.isEmpty())
            failWith(QCoreApplication::translate("Sync", "Die lokale Notizdatei lässt sich nicht lesen (%1); sie wird nicht "
                                    "synchronisiert.").arg(localDoc_.error));
        localDoc = localDoc_.document;
    }

    // 3. The result, as the bytes both sides get.
    if (!remoteExists && !local_.exists)
        failWith(QCoreApplication::translate("Sync", "Die Notizdatei gibt es weder hier noch auf dem Server."));
    if (!remoteExists) {
        // Nothing there (first sync, or removed on the server): the local file goes up as it is.
        const EntryChanges out = entryChanges(QString(), localDoc);
        if (!upload(local_.bytes, false, {}))
            return false;
        report_.notesOut = out.gained;
        finish(local_.bytes, lastEtag_);
        return true;
    }
    if (!local_.exists || localUnchanged) {
        // Only the other side changed: its copy is the result.
        const EntryChanges in = entryChanges(local_.exists ? keys_.read(local_.bytes) : QString(), remoteDoc);
        report_.notesIn = in.gained;
        report_.removedIn = in.lost;
        finish(remote, remoteEtag);
        return true;
    }
    // An unreadable base (an empty text) merges as on a first sync: nothing is lost.
    const QString baseDoc = baseDoc_.document;
    QByteArray result;
    if (remoteUnchanged) {
        result = local_.bytes; // only this side changed: its file goes up as it is
        const EntryChanges out = entryChanges(remoteDoc, localDoc);
        report_.notesOut = out.gained;
        report_.removedOut = out.lost;
        if (!upload(result, true, remoteEtag))
            return false;
        finish(result, lastEtag_);
        return true;
    }
    const ThreeWayMerge merged = mergeNotesDocuments(baseDoc, localDoc, remoteDoc);
    if (merged.sameAsTheirs()) {
        report_.notesIn = merged.mine.gained;
        report_.removedIn = merged.mine.lost;
        finish(remote, remoteEtag);
        return true;
    }
    result = keys_.write(merged.document, remoteKey);
    if (!upload(result, true, remoteEtag))
        return false;
    report_.notesIn = merged.mine.gained;
    report_.removedIn = merged.mine.lost;
    report_.notesOut = merged.added;
    report_.removedOut = merged.removed;
    finish(result, lastEtag_);
    return true;
}

bool Sync::serverLocks()
{
    if (!locking_) {
        const DavAnswer a = send("OPTIONS", url_.adjusted(QUrl::RemoveFilename));
        locking_ = a.status >= 200 && a.status < 300 && davAnnouncesLocking(a.dav);
    }
    return *locking_;
}

namespace {
void pauseBeforeRetry()
{
    QThread::msleep(100 + QRandomGenerator::global()->bounded(200));
}
} // namespace

bool Sync::upload(const QByteArray& bytes, bool exists, const QByteArray& etag)
{
    QByteArray token;
    if (exists && serverLocks()) {
        releaseStaleLock();
        const DavAnswer l = send("LOCK", url_,
                                 {{"Timeout", "Second-30"},
                                  {"Depth", "0"},
                                  {"Content-Type", "application/xml; charset=utf-8"}},
                                 kLockBody);
        if (l.status == 423 || l.status == 404) {
            pauseBeforeRetry(); // another writer holds it, or it is gone: read again
            return false;
        }
        if (l.status != 200 && l.status != 201)
            failHttp(l);
        token = l.lockToken;
    }
    // The lock is always given back, whatever happens in between.
    struct Unlock {
        Sync& s;
        const QByteArray& token;
        ~Unlock()
        {
            if (token.isEmpty())
                return;
            ++s.report_.requests;
            const DavAnswer a = s.client_.request("UNLOCK", s.url_, {{"Lock-Token", token}});
            if (!a.answered)
                s.keepStaleLock(token);
        }
    } unlock{*this, token};

    WebDavClient::Headers h;
    if (!token.isEmpty())
        h.append(qMakePair(QByteArray("If"), "(" + token + ")"));
    if (!exists) {
        h.append(qMakePair(QByteArray("If-None-Match"), QByteArray("*")));
    } else if (etagIsWeak(etag)) {
        const std::optional<QByteArray> tag = settledTag(etag, !token.isEmpty());
        if (!tag)
            return false; // changed since it was read
        if (!tag->isEmpty())
            h.append(qMakePair(QByteArray("If-Match"), *tag));
    } else if (!etag.isEmpty()) {
        h.append(qMakePair(QByteArray("If-Match"), etag));
    }
    step(SyncStep::beforePut);
    const DavAnswer put = send("PUT", url_, h, bytes);
    if (put.status == 412) {
        ++report_.refused; // another machine wrote in between
        return false;
    }
    if (put.status == 423) {
        pauseBeforeRetry();
        return false;
    }
    if (put.status < 200 || put.status >= 300)
        failHttp(put);
    report_.uploaded = true;
    return verify(bytes, put.etag, !token.isEmpty());
}

// A weak tag matches nothing in If-Match. Under a lock the copy is checked
// to be the one read (weak comparison) and the lock guards the write (empty
// result: no If-Match); without one the server's strong tag for the same
// copy is awaited. nullopt: the copy changed since it was read.
std::optional<QByteArray> Sync::settledTag(const QByteArray& weak, bool locked)
{
    QDeadlineTimer deadline(3000);
    for (;;) {
        const DavAnswer head = send("HEAD", url_);
        if (head.status == 404 || (head.status == 200 && !etagsMatchWeakly(head.etag, weak)))
            return std::nullopt;
        if (head.status != 200)
            failHttp(head);
        if (locked)
            return QByteArray("");
        if (!etagIsWeak(head.etag))
            return head.etag;
        if (deadline.hasExpired())
            failWith(QCoreApplication::translate("Sync", "Der Server nennt für die Datei nur schwache ETags und bietet keine Sperren an; "
                                    "so kann nicht sicher geschrieben werden."));
        QThread::msleep(200);
    }
}

// Whether the server holds the bytes uploaded: its length under the tag
// the upload got (or, locked, under any tag), else the bytes themselves. A
// copy another writer put there right after (or, on a server whose checks
// race, instead of this one) is not taken for this one: false, and the
// sync reads, merges and writes again. A copy that cannot be read means the
// server did not keep what was sent.
bool Sync::verify(const QByteArray& bytes, const QByteArray& putEtag, bool locked)
{
    const DavAnswer head = send("HEAD", url_);
    if (head.status != 200)
        failWith(QCoreApplication::translate("Sync", "Nach dem Hochladen fehlt die Datei auf dem Server (%1).").arg(head.status));
    const bool ours = (locked && !head.etag.isEmpty()) || etagsMatchWeakly(head.etag, putEtag);
    if (ours) {
        if (head.contentLength && *head.contentLength != bytes.size())
            failWith(QCoreApplication::translate("Sync", "Der Server hat die Datei nicht vollständig gespeichert (%1 von %2 Bytes).")
                         .arg(*head.contentLength)
                         .arg(bytes.size()));
        lastEtag_ = head.etag;
        return true;
    }
    const DavAnswer got = send("GET", url_);
    if (got.status != 200)
        failWith(QCoreApplication::translate("Sync", "Nach dem Hochladen fehlt die Datei auf dem Server (%1).").arg(got.status));
    if (got.body == bytes) {
        lastEtag_ = got.etag;
        return true;
    }
    try {
        keys_.read(got.body);
    } catch (const std::exception&) {
        failWith(QCoreApplication::translate("Sync", "Der Server hält nach dem Hochladen nicht die gesendeten Daten; "
                                "die Datei auf dem Server ist beschädigt."));
    }
    ++report_.refused;
    return false;
}

// A lock this program took and could not give back (the server went away
// in between) is kept with the link and given back before the next lock, so
// it never stands in the way until its time-out.
void Sync::keepStaleLock(const QByteArray& token)
{
    link_.staleLock = token;
    try {
        links_.put(req_.notesFile, link_); // as before this sync, with the token
    } catch (const std::exception&) {
        // it times out on the server anyway
    }
}

void Sync::releaseStaleLock()
{
    if (link_.staleLock.isEmpty())
        return;
    const DavAnswer a = send("UNLOCK", url_, {{"Lock-Token", link_.staleLock}});
    Q_UNUSED(a);
    link_.staleLock.clear();
}

void Sync::finish(const QByteArray& result, const QByteArray& etag)
{
    if (!local_.exists || local_.bytes != result) {
        refuseUnknownNotesFileVersion(req_.notesFile);
        writeFileAtomically(req_.notesFile, result);
        report_.localWritten = true;
        report_.localCreated = !local_.exists;
        local_ = {true, result};
    }
    link_.base = result;
    link_.etag = etag;
    link_.hasBase = true;
    link_.localStamp = SyncLinkStore::fileStamp(req_.notesFile);
    links_.put(req_.notesFile, link_);
}

} // namespace

SyncReport syncNotesFile(const SyncRequest& request)
{
    return Sync(request).run();
}

} // namespace kestrova
