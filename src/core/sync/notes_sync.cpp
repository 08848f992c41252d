#include "core/sync/notes_sync.h"

#include "core/crypto/openssl_thread.h"
#include "core/crypto/sha256.h"
#include "core/notes/notes_document.h"
#include "core/notesfile/notes_file.h"
#include "core/store/file_lock.h"
#include "core/store/storage_pool.h"
#include "core/sync/server_probe.h"
#include "core/sync/sync_keys.h"
#include "core/sync/sync_messages.h"
#include "core/sync/three_way_merge.h"
#include "core/sync/webdav_client.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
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
            failWith(QCoreApplication::translate("Sync", "Die Notizdatei kann nicht gesperrt werden: %1.")
                         .arg(fileErrorClause(e)));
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

// How long past its stated end a lock of another is still waited for, or
// taken for alive (clocks and answers take their time).
constexpr int kLockMarginMs = 2000;

class Sync {
public:
    explicit Sync(const SyncRequest& req)
        : req_(req)
        , client_(req.user, req.password, req.limits)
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
            failUnanswered(a);
        return a;
    }
    [[noreturn]] static void failUnanswered(const DavAnswer& a)
    {
        failWith(unreachableMessage(a), a.unreachable() ? SyncReport::Unreachable : SyncReport::Failed);
    }
    [[noreturn]] void failHttp(const DavAnswer& a) { failWith(davFailureMessage(a, url_)); }
    bool locking() const { return link_.server.safety() == ServerSafety::locks; }
    // The conditional read of the remote copy: only where the server's tags
    // tell every change, and never on a weak tag.
    WebDavClient::Headers ifChanged() const
    {
        if (link_.hasBase && link_.server.tagsTellChanges() && !link_.etag.isEmpty() && !etagIsWeak(link_.etag))
            return {qMakePair(QByteArray("If-None-Match"), link_.etag)};
        return {};
    }

    void probeServer();
    void giveBackStaleLock();
    bool unchangedOnBothSides();
    bool attempt();
    bool takeLock();
    DavAnswer requestLock();
    bool waitForForeignLock();
    void releaseLock();
    void keepLockFresh();
    int refreshLock();
    DavAnswer putKeepingTheLock(const WebDavClient::Headers& headers, const QByteArray& bytes);
    void putLinkMeta();
    // Uploads `bytes`; false when another writer came first (start again).
    bool upload(const QByteArray& bytes, bool exists, const QByteArray& etag);
    std::optional<QByteArray> settledTag(const QByteArray& weak);
    bool verify(const QByteArray& bytes);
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
    bool baseRead_ = false;
    QUrl url_;
    LocalFile local_;
    QByteArray lastEtag_; // of the copy uploaded, as verified
    std::optional<DavAnswer> prefetched_;
    QByteArray token_;    // the remote lock held now
    QElapsedTimer lockedFor_;
    bool lockedElsewhere_ = false;
    std::optional<QDeadlineTimer> foreignWait_; // from the first 423: how long it is waited for
    QByteArray foreignToken_;                   // the other's lock as seen first
    QElapsedTimer foreignSeen_;                 // since then
    struct Read {
        QString document;
        QString error;
    };
    Read localDoc_; // the local file and the base, read once per sync
    Read baseDoc_;
    void readLocalAndBase();
    void readBase()
    {
        if (!baseRead_)
            links_.readBase(req_.notesFile, link_);
        baseRead_ = true;
    }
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

        if (!link_.server.probed)
            probeServer();
        if (link_.server.safety() == ServerSafety::unsafe)
            failWith(QCoreApplication::translate("Sync", "Synchronisation abgelehnt, der Server ist %1 Hier und auf "
                                                         "dem Server wurde nichts verändert.")
                         .arg(serverSafetyText(link_.server)));
        giveBackStaleLock();
        if (unchangedOnBothSides()) {
            report_.status = SyncReport::Done;
            report_.attempts = 1;
            return report_;
        }
        readBase();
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
        if (lockedElsewhere_)
            failWith(lockedMessage(link_.server.locksExpire, link_.server.givenBackTokenRefused));
        failWith(QCoreApplication::translate("Sync", "Die Datei wurde auf dem Server währenddessen immer wieder geändert; "
                                "bitte später erneut synchronisieren."));
    } catch (const SyncFailure& f) {
        report_.status = f.status;
        report_.message = f.message;
    } catch (const std::exception& e) {
        report_.status = SyncReport::Failed;
        report_.message = QCoreApplication::translate("Sync", "Synchronisation fehlgeschlagen: %1.").arg(fileErrorClause(e));
    }
    return report_;
}

// The first sync of a link finds out what the server does, and keeps it.
void Sync::probeServer()
{
    const ProbeResult probed = kestrova::probeServer(client_, url_.adjusted(QUrl::RemoveFilename));
    report_.requests += 1;
    if (!probed.traits)
        failWith(probed.message, probed.unreachable ? SyncReport::Unreachable : SyncReport::Failed);
    link_.server = *probed.traits;
    putLinkMeta();
}

// A lock of ours that a killed sync or a lost UNLOCK left on the server is
// given back before anything else, so that it stands in nobody's way.
void Sync::giveBackStaleLock()
{
    if (link_.staleLock.isEmpty())
        return;
    send("UNLOCK", url_, {{"Lock-Token", link_.staleLock}});
    link_.staleLock.clear(); // given back, or no longer there
    putLinkMeta();
}

// While the notes file stands exactly as the last sync left it: one read
// of the remote copy, without the file's lock (taking it costs a write to
// the disk) nor a read of the file. A 304 is trusted only on a strong tag
// of a server whose tags tell every change; otherwise the copy itself is
// compared with the base.
bool Sync::unchangedOnBothSides()
{
    const bool localAsLeft =
        !link_.localStamp.isEmpty() && SyncLinkStore::fileStamp(req_.notesFile) == link_.localStamp;
    if (!link_.hasBase || !localAsLeft)
        return false;
    const WebDavClient::Headers conditional = ifChanged();
    DavAnswer got = send("GET", url_, conditional);
    if (got.status == 304 && !conditional.isEmpty())
        return true;
    readBase();
    if (!link_.hasBase)
        return false; // the base is gone: merge as on a first sync
    const bool same = (got.status == 200 && got.body == link_.base && !link_.base.isEmpty())
        || (got.status == 404 && link_.base.isEmpty());
    if (same && got.etag != link_.etag && !got.etag.isEmpty()) {
        link_.etag = got.etag; // a weak tag turns strong after a while
        putLinkMeta();
    }
    if (!same && !locking() && (got.status == 200 || got.status == 404))
        prefetched_ = std::move(got); // the read for the merge (under a lock it must come after the lock)
    return same;
}

void Sync::putLinkMeta()
{
    try {
        links_.put(req_.notesFile, link_, SyncLinkStore::Base::keep);
    } catch (const std::exception& e) {
        failWith(QCoreApplication::translate("Sync", "Die Verknüpfung kann nicht gespeichert werden: %1.")
                     .arg(fileErrorClause(e)));
    }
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
            r.error = fileErrorClause(e);
        }
        return r;
    };
    QFuture<Read> base;
    if (link_.hasBase && !link_.base.isEmpty())
        base = QtConcurrent::run(storagePool(), [&read, this]() { return read(link_.base); });
    QFuture<Read> local = QtConcurrent::run(storagePool(), [&read, this]() { return read(local_.bytes); });
    // Without locks the first read goes out meanwhile.
    if (!prefetched_ && !locking()) {
        ++report_.requests;
        prefetched_ = client_.request("GET", url_, ifChanged());
    }
    localDoc_ = local.result();
    if (base.isValid())
        baseDoc_ = base.result();
}

// Takes the exclusive lock on the remote copy, and keeps its token with
// the link before anything else happens. False: another holds it.
bool Sync::takeLock()
{
    DavAnswer l = requestLock();
    while (l.status == 423) {
        lockedElsewhere_ = true;
        if (!waitForForeignLock())
            return false;
        l = requestLock();
    }
    if ((l.status != 200 && l.status != 201) || l.lockToken.isEmpty())
        failHttp(l);
    token_ = l.lockToken;
    lockedFor_.start();
    link_.staleLock = token_;
    putLinkMeta();
    return true;
}

DavAnswer Sync::requestLock()
{
    return send("LOCK", url_,
                {{"Timeout", "Second-" + QByteArray::number(req_.lockSeconds)},
                 {"Depth", "0"},
                 {"Content-Type", "application/xml; charset=utf-8"}},
                lockRequestBody());
}

// Another holds the lock. True when it is worth asking again: after a
// pause, or at once when the lock was abandoned and has been given back.
// False once the wait for it is over.
bool Sync::waitForForeignLock()
{
    const DavAnswer found = send("PROPFIND", url_, {{"Depth", "0"}, {"Content-Type", "application/xml; charset=utf-8"}},
                                 lockDiscoveryRequestBody());
    const LockSeen seen = found.status == 207 ? lockSeenIn(found.body) : LockSeen{};
    // What the lock has left as the server says it, at most twice our lease
    // (a server that grants more than asked, or a client of another kind,
    // is not waited for that long); the lease when it says nothing.
    const int leaseMs = req_.lockSeconds * 1000;
    const int statedMs = seen.seconds ? std::min(*seen.seconds * 1000, 2 * leaseMs) : leaseMs;
    if (!foreignWait_)
        foreignWait_ = QDeadlineTimer(std::min(statedMs + 2 * kLockMarginMs, req_.lockWaitMs));
    if (seen.token != foreignToken_ || seen.token.isEmpty()) {
        foreignToken_ = seen.token;
        foreignSeen_.start();
    } else if (link_.server.locksExpire == false && link_.server.givenBackTokenRefused
               && foreignSeen_.elapsed() > statedMs + kLockMarginMs) {
        // Past its own timeout on a server that does not end it: abandoned.
        const DavAnswer freed = send("UNLOCK", url_, {{"Lock-Token", seen.token}});
        foreignToken_.clear();
        if (freed.status >= 200 && freed.status < 300) {
            ++report_.locksFreed;
            return true;
        }
    }
    if (foreignWait_->hasExpired())
        return false;
    QThread::msleep(std::min<qint64>(200 + QRandomGenerator::global()->bounded(300), foreignWait_->remainingTime()));
    return true;
}

// Gives the lock back; a lock that cannot be given back (no answer) stays
// with the link for the next sync.
void Sync::releaseLock()
{
    if (token_.isEmpty())
        return;
    ++report_.requests;
    const DavAnswer a = client_.request("UNLOCK", url_, {{"Lock-Token", token_}});
    token_.clear();
    if (a.answered)
        link_.staleLock.clear();
}

void Sync::keepLockFresh()
{
    // Refreshed when a third of the lease has passed.
    if (lockedFor_.elapsed() < req_.lockSeconds * 1000 / 3)
        return;
    const DavAnswer r = send("LOCK", url_,
                             {{"Timeout", "Second-" + QByteArray::number(req_.lockSeconds)}, {"If", "(" + token_ + ")"}});
    if (r.status != 200 && r.status != 201)
        failWith(QCoreApplication::translate("Sync", "Die Sperre auf dem Server ist abgelaufen (%1); es wurde nichts "
                                                     "geschrieben.").arg(r.status));
    lockedFor_.start();
}

// Refreshes the lock while a request waits (nothing thrown from there); the
// answer's status (0: none).
int Sync::refreshLock()
{
    ++report_.requests;
    const DavAnswer r = client_.request(
        "LOCK", url_, {{"Timeout", "Second-" + QByteArray::number(req_.lockSeconds)}, {"If", "(" + token_ + ")"}});
    if (r.status == 200 || r.status == 201)
        lockedFor_.start();
    return r.status;
}

// The server checks the lock when the upload begins, not when its last
// byte is in: an upload that outlasts the lease would land over a write of
// the machine that locked the copy meanwhile. So the lock is refreshed
// while the upload runs, and the upload is given up (the server keeps its
// copy as it was) when a refresh fails (some servers refuse refreshing a
// lock while a write under it runs).
DavAnswer Sync::putKeepingTheLock(const WebDavClient::Headers& headers, const QByteArray& bytes)
{
    std::optional<int> lockLost; // the refresh's status
    client_.setTick(
        [this, &lockLost]() {
            if (lockedFor_.elapsed() < req_.lockSeconds * 1000 / 2)
                return true; // refreshed when half the lease has passed
            const int status = refreshLock();
            if (status != 200 && status != 201)
                lockLost = status;
            return !lockLost;
        },
        std::max(1, req_.lockSeconds * 1000 / 6));
    ++report_.requests;
    const DavAnswer put = client_.request("PUT", url_, headers, bytes);
    client_.setTick({}, 0);
    if (lockLost)
        failWith(QCoreApplication::translate("Sync", "Die Sperre auf dem Server ist abgelaufen (%1); es wurde nichts "
                                                     "geschrieben.").arg(*lockLost));
    if (!put.answered)
        failUnanswered(put);
    return put;
}

bool Sync::attempt()
{
    // Under a lock everything from the read to the last write; it is
    // given back however the attempt ends.
    struct Held {
        Sync& s;
        ~Held() { s.releaseLock(); }
    } held{*this};
    if (locking() && !takeLock()) {
        QThread::msleep(100 + QRandomGenerator::global()->bounded(200));
        return false;
    }

    // 1. The remote copy, unless it is the base still. An answer asked
    // for before (beside the reading of the local copy) serves the first round.
    const DavAnswer got = prefetched_ ? *std::exchange(prefetched_, std::nullopt) : send("GET", url_, ifChanged());
    if (!got.answered)
        failUnanswered(got);
    bool remoteExists = false;
    QByteArray remote;
    QByteArray remoteEtag;
    if (got.status == 304) {
        remoteExists = !link_.base.isEmpty();
        remote = link_.base;
        remoteEtag = got.etag.isEmpty() ? link_.etag : got.etag;
    } else if (got.status == 200) {
        // An empty file is no copy: what a LOCK on a missing file leaves.
        remoteExists = !got.body.isEmpty();
        remote = got.body;
        remoteEtag = got.etag;
    } else if (got.status != 404) {
        failHttp(got);
    }
    step(SyncStep::fetched);

    const bool remoteUnchanged = link_.hasBase && remote == link_.base;
    const bool localUnchanged = link_.hasBase && local_.exists == !link_.base.isEmpty() && local_.bytes == link_.base;
    if (remoteUnchanged && localUnchanged) {
        releaseLock();
        finish(local_.bytes, remoteEtag.isEmpty() ? link_.etag : remoteEtag);
        return true; // nothing moved
    }

    // 2. Both copies read under the key text.
    SyncKeys::Used remoteKey;
    QString remoteDoc;
    if (remoteExists) {
        try {
            remoteDoc = keys_.read(remote, &remoteKey);
        } catch (const std::exception& e) {
            failWith(QCoreApplication::translate("Sync", "Die Kopie auf dem Server lässt sich mit diesem Schlüssel nicht lesen (%1); "
                                    "sie wird weder zusammengeführt noch überschrieben.")
                         .arg(fileErrorClause(e)));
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
    QByteArray result;
    int notesIn = 0, removedIn = 0, notesOut = 0, removedOut = 0, changedIn = 0, changedOut = 0;
    if (!remoteExists) {
        // Nothing there (first sync, or removed on the server): the local file goes up as it is.
        notesOut = entryChanges(QString(), localDoc).gained;
        result = local_.bytes;
        if (!upload(result, got.status == 200, remoteEtag))
            return false;
    } else if (!local_.exists || localUnchanged) {
        // Only the other side changed: its copy is the result.
        const EntryChanges in = entryChanges(local_.exists ? keys_.read(local_.bytes) : QString(), remoteDoc);
        notesIn = in.gained;
        removedIn = in.lost;
        changedIn = in.changed;
        result = remote;
        lastEtag_ = remoteEtag;
    } else if (remoteUnchanged) {
        result = local_.bytes; // only this side changed: its file goes up as it is
        const EntryChanges out = entryChanges(remoteDoc, localDoc);
        notesOut = out.gained;
        removedOut = out.lost;
        changedOut = out.changed;
        if (!upload(result, true, remoteEtag))
            return false;
    } else {
        // An unreadable base (an empty text) merges as on a first sync: nothing is lost.
        const ThreeWayMerge merged = mergeNotesDocuments(baseDoc_.document, localDoc, remoteDoc);
        notesIn = merged.mine.gained;
        removedIn = merged.mine.lost;
        changedIn = merged.mine.changed;
        if (merged.sameAsTheirs()) {
            result = remote;
            lastEtag_ = remoteEtag;
        } else {
            result = keys_.write(merged.document, remoteKey);
            notesOut = merged.added;
            removedOut = merged.removed;
            changedOut = merged.changed;
            if (!upload(result, true, remoteEtag))
                return false;
        }
    }
    releaseLock();
    report_.notesIn = notesIn;
    report_.removedIn = removedIn;
    report_.notesOut = notesOut;
    report_.removedOut = removedOut;
    report_.changedIn = changedIn;
    report_.changedOut = changedOut;
    finish(result, lastEtag_);
    return true;
}

namespace {
void pauseBeforeRetry()
{
    QThread::msleep(100 + QRandomGenerator::global()->bounded(200));
}
} // namespace

bool Sync::upload(const QByteArray& bytes, bool exists, const QByteArray& etag)
{
    WebDavClient::Headers h;
    if (!token_.isEmpty()) {
        // The lock guards the write; nobody else wrote since the read.
        keepLockFresh();
        h.append(qMakePair(QByteArray("If"), "(" + token_ + ")"));
    } else if (!exists) {
        h.append(qMakePair(QByteArray("If-None-Match"), QByteArray("*")));
    } else if (etagIsWeak(etag) || etag.isEmpty()) {
        const std::optional<QByteArray> tag = settledTag(etag);
        if (!tag)
            return false; // changed since it was read
        h.append(qMakePair(QByteArray("If-Match"), *tag));
    } else {
        h.append(qMakePair(QByteArray("If-Match"), etag));
    }
    step(SyncStep::beforePut);
    const DavAnswer put = token_.isEmpty() ? send("PUT", url_, h, bytes) : putKeepingTheLock(h, bytes);
    if (put.status == 412) {
        ++report_.refused; // another machine wrote in between
        return false;
    }
    if (put.status == 423) {
        lockedElsewhere_ = true;
        pauseBeforeRetry();
        return false;
    }
    if (put.status < 200 || put.status >= 300)
        failHttp(put);
    report_.uploaded = true;
    return verify(bytes);
}

// Without a lock a weak tag matches nothing in If-Match: the server's
// strong tag for the same copy is awaited. nullopt: the copy changed since
// it was read.
std::optional<QByteArray> Sync::settledTag(const QByteArray& weak)
{
    QDeadlineTimer deadline(3000);
    for (;;) {
        const DavAnswer head = send("HEAD", url_);
        if (head.status == 404 || (head.status == 200 && !etagsMatchWeakly(head.etag, weak)))
            return std::nullopt;
        if (head.status != 200)
            failHttp(head);
        if (!etagIsWeak(head.etag))
            return head.etag;
        if (deadline.hasExpired())
            failWith(QCoreApplication::translate("Sync", "Der Server nennt für die Datei nur schwache ETags und bietet keine Sperren an; "
                                    "so kann nicht sicher geschrieben werden."));
        QThread::msleep(200);
    }
}

// Whether the server holds the bytes uploaded, by the SHA-256 of what it
// gives back (a tag alone could name another write). Under a lock nobody
// else could have written: anything else is a server that did not keep
// what was sent. Without one, a readable copy of another writer who came
// right after is not taken for this one: false, and the sync reads,
// merges and writes again.
bool Sync::verify(const QByteArray& bytes)
{
    const DavAnswer got = send("GET", url_);
    if (got.status != 200)
        failWith(QCoreApplication::translate("Sync", "Nach dem Hochladen fehlt die Datei auf dem Server (%1).").arg(got.status));
    if (sha256Of(got.body) == sha256Of(bytes)) {
        lastEtag_ = got.etag;
        return true;
    }
    const QString damaged = QCoreApplication::translate("Sync", "Der Server hält nach dem Hochladen nicht die gesendeten Daten; "
                                                                "die Datei auf dem Server ist beschädigt.");
    if (!token_.isEmpty())
        failWith(damaged);
    try {
        keys_.read(got.body);
    } catch (const std::exception&) {
        failWith(damaged);
    }
    ++report_.refused;
    return false;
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
    link_.baseSha256 = sha256Of(result).toHex();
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
