#include "core/store/notes_store.h"

#include "core/notesfile/storage_worker.h"
#include "core/crypto/crypto_service.h"
#include "core/config/debug_log.h"
#include "core/notes/notes_document.h"
#include "core/notesfile/notes_file.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QLockFile>
#include <QRandomGenerator>
#include <QSet>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>


#include <algorithm>

#include <sys/stat.h>

namespace kestrova {

namespace {

using Edit = NotesStore::Edit;
using CommentIndex = NotesStore::CommentIndex;

QThreadPool& storePool()
{
    static QThreadPool pool;
    return pool;
}

using storage::OpenSslThreadStateRelease;
using storage::errorText;
using storage::fail;

struct DiskBytes {
    QByteArray bytes;
    NotesFileIdentity identity; // exists false: no file at the path
};

// The file's bytes and identity; without `hash` the identity's sha256 is
// left empty for the caller to fill in.
DiskBytes readDisk(const QString& path, bool hash = true)
{
    DiskBytes disk;
    const QFileInfo info(path);
    if (!info.exists())
        return disk;
    if (info.isDir())
        fail(QStringLiteral("cannot read the file: it is a directory"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        fail(QStringLiteral("cannot read the file: %1").arg(file.errorString()));
    disk.bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        fail(QStringLiteral("cannot read the file: %1").arg(file.errorString()));
    disk.identity = {true, disk.bytes.size(), info.lastModified(), hash ? sha256Of(disk.bytes) : QByteArray(), std::nullopt};
    return disk;
}

// The stamp of the file at path, if the file system gives sub-second times
// for it (a whole-second clock would leave a second for unseen writes).
std::optional<NotesFileStamp> stampOf(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    if (st.st_mtim.tv_nsec == 0 && st.st_ctim.tv_nsec == 0)
        return std::nullopt;
    NotesFileStamp s;
    s.device = quint64(st.st_dev);
    s.inode = quint64(st.st_ino);
    s.size = qint64(st.st_size);
    s.modifiedSec = qint64(st.st_mtim.tv_sec);
    s.modifiedNsec = qint64(st.st_mtim.tv_nsec);
    s.changedSec = qint64(st.st_ctim.tv_sec);
    s.changedNsec = qint64(st.st_ctim.tv_nsec);
    return s;
}

CommentIndex indexOf(const NoteEntryList& entries)
{
    CommentIndex index;
    index.reserve(qsizetype(entries.size()));
    for (const NoteEntry& e : entries) {
        if (const std::optional<std::size_t> key = entryCommentKeyHash(e))
            ++index[*key];
    }
    return index;
}

void addToIndex(CommentIndex& index, const NoteEntry& e, int delta)
{
    if (const std::optional<std::size_t> key = entryCommentKeyHash(e)) {
        auto it = index.find(*key);
        if (it == index.end()) {
            if (delta > 0)
                index.insert(*key, delta);
            return;
        }
        *it += delta;
        if (*it <= 0)
            index.erase(it);
    }
}

// A document kept in parts: `front` (newest last, each put in front of the
// rest) followed by `tail`; the parts in document order.
std::vector<QStringView> documentParts(const std::vector<QString>& front, const QString& tail)
{
    std::vector<QStringView> parts;
    parts.reserve(front.size() + 1);
    for (auto it = front.rbegin(); it != front.rend(); ++it)
        parts.emplace_back(*it);
    parts.emplace_back(tail);
    return parts;
}

// The document of documentParts written out, in one pass into one buffer.
QString joinDocument(const std::vector<QString>& front, const QString& tail)
{
    if (front.empty())
        return tail;
    const std::vector<QStringView> parts = documentParts(front, tail);
    qsizetype size = 0;
    for (const QStringView part : parts)
        size += part.size();
    QString out;
    out.reserve(size);
    for (const QStringView part : parts)
        out += part;
    return out;
}

// The outer HTML of each entry joined with "\n", appended to out.
void appendWriteBack(QString& out, NoteEntryList::const_iterator first, NoteEntryList::const_iterator last)
{
    qsizetype size = out.size();
    for (auto it = first; it != last; ++it)
        size += it->html.size() + 1;
    out.reserve(size);
    for (auto it = first; it != last; ++it) {
        if (it != first)
            out += u'\n';
        out += it->html;
    }
}

// What changed since the base, read from the edits: the texts added (oldest
// first, each with the entries still there) and the entries removed that
// were not added since.
struct Changes {
    struct Added {
        QString text;          // null once an entry of it was removed again
        NoteEntryList entries;
    };
    std::vector<Added> added;
    QHash<QString, int> removed;
    bool empty() const { return added.empty() && removed.isEmpty(); }
};

Changes changesOf(std::vector<Edit>::const_iterator first, std::vector<Edit>::const_iterator last)
{
    Changes c;
    for (auto it = first; it != last; ++it) {
        if (it->add) {
            c.added.push_back({it->text, it->entries});
            continue;
        }
        const QString& html = it->entries.front().html;
        bool found = false;
        for (auto g = c.added.rbegin(); g != c.added.rend() && !found; ++g) {
            auto e = std::find_if(g->entries.begin(), g->entries.end(),
                                  [&](const NoteEntry& x) { return x.html == html; });
            if (e != g->entries.end()) {
                g->entries.erase(e);
                g->text = QString();
                found = true;
            }
        }
        if (!found)
            ++c.removed[html];
    }
    std::erase_if(c.added, [](const Changes::Added& a) { return a.entries.empty() && a.text.isNull(); });
    return c;
}

struct Merged {
    QString document;
    NoteEntryList entries;
    int dropped = 0; // added entries that the other side had added as well
};

// The entries of `document` (on disk), plus the added entries in front
// (newest first), minus the removed ones. Without removals the added texts
// are put in front of the document as it stands; otherwise the result is
// the write-back of the entries.
Merged mergeChanges(const QString& document, NoteEntryList entries, const Changes& c)
{
    Merged m;
    if (c.empty()) {
        m.document = document;
        m.entries = std::move(entries);
        return m;
    }
    QHash<QString, int> present;
    if (!c.added.empty()) {
        present.reserve(qsizetype(entries.size()));
        for (const NoteEntry& e : entries)
            ++present[e.html];
    }
    QString front;
    NoteEntryList frontEntries;
    for (auto g = c.added.rbegin(); g != c.added.rend(); ++g) {
        NoteEntryList keep;
        for (const NoteEntry& e : g->entries) {
            auto it = present.find(e.html);
            if (it != present.end() && *it > 0) {
                --*it; // the same entry stands on disk already
                ++m.dropped;
                continue;
            }
            keep.push_back(e);
        }
        if (keep.size() == g->entries.size() && !g->text.isNull()) {
            front += g->text;
        } else {
            for (const NoteEntry& e : keep)
                front += e.html;
        }
        frontEntries.insert(frontEntries.end(), keep.begin(), keep.end());
    }
    if (c.removed.isEmpty()) {
        m.document.reserve(front.size() + document.size());
        m.document += front;
        m.document += document;
        entries.insert(entries.begin(), std::make_move_iterator(frontEntries.begin()),
                       std::make_move_iterator(frontEntries.end()));
        m.entries = std::move(entries);
        return m;
    }
    QHash<QString, int> removed = c.removed;
    m.entries = std::move(frontEntries);
    for (NoteEntry& e : entries) {
        auto it = removed.find(e.html);
        if (it != removed.end() && *it > 0) {
            --*it;
            continue;
        }
        m.entries.push_back(std::move(e));
    }
    appendWriteBack(m.document, m.entries.cbegin(), m.entries.cend());
    return m;
}

// Takes the lock file, waiting for another writer up to kLockWaitMs; a lock
// left by a killed process is taken over at once, one older than
// kStaleLockMs as well.
void acquire(QLockFile& lock, const QString& lockPath)
{
    lock.setStaleLockTime(NotesStore::kStaleLockMs);
    QDeadlineTimer deadline(NotesStore::kLockWaitMs);
    int pause = 2;
    for (;;) {
        if (lock.tryLock(0))
            return;
        switch (lock.error()) {
        case QLockFile::LockFailedError:
            break;
        case QLockFile::PermissionError:
            fail(QStringLiteral("cannot write the file: no permission to create the lock file %1").arg(lockPath));
        default:
            fail(QStringLiteral("cannot write the file: cannot create the lock file %1").arg(lockPath));
        }
        if (deadline.hasExpired())
            fail(QStringLiteral("the file is locked by another program (%1)").arg(lockPath));
        QThread::msleep(pause + QRandomGenerator::global()->bounded(pause + 1));
        pause = std::min(pause * 2, 40);
    }
}

QString lockPathOf(const QString& path)
{
    return path + QStringLiteral(".lock");
}

// ---- Work off the UI thread ------------------------------------------------

struct Parsed {
    QString document;
    NoteEntryList entries;
    CommentIndex index;
};

Parsed parse(QString document)
{
    Parsed p;
    if (std::optional<OwnNotesDocument> own = readOwnNotesDocumentWithKeys(document)) {
        // The comment keys were read with the entries.
        p.index.reserve(qsizetype(own->commentKeyHashes.size()));
        for (const std::optional<std::size_t>& key : own->commentKeyHashes) {
            if (key)
                ++p.index[*key];
        }
        p.entries = std::move(own->entries);
    } else {
        p.entries = splitNotesDocumentWithParser(document);
        p.index = indexOf(p.entries);
    }
    p.document = std::move(document);
    return p;
}

// Threads for work beside a load or a save (key derivation, hashing) that
// never waits for anything, so it always gets to run, also while every
// lock thread waits for a lock.
QThreadPool& computePool()
{
    static QThreadPool pool;
    pool.setMaxThreadCount(std::max(4, QThread::idealThreadCount()));
    return pool;
}

struct LoadJobResult {
    enum Status { Loaded, Missing, Failed, PassphraseNeeded, PassphraseWrong } status = Failed;
    int version = 0;
    Parsed parsed;
    NotesFileIdentity identity;
    std::optional<QByteArray> key;
    QString error;
    bool unchanged = false; // check: the bytes equal the base
};

// Reads and decrypts the file; with `unlessSha`, a file with exactly those
// bytes is left alone (unchanged).
// The key functions for reading a notes file of either version; without a
// passphrase a version-2 file gives PassphraseRequiredError.
QString decryptWith(QByteArray bytes, const QString& keyText, const std::optional<QString>& passphrase,
                    std::optional<QByteArray>* key, int* version)
{
    return decryptNotesFile(
        std::move(bytes),
        [&](const QByteArray& salt) {
            QByteArray k = CryptoService().deriveKey(keyText, salt);
            if (key)
                *key = k;
            return k;
        },
        [&](const QByteArray& salt, int iterations) {
            if (!passphrase)
                throw PassphraseRequiredError("the file is protected by a passphrase");
            QByteArray k = deriveNotesKeyV2(keyText, *passphrase, salt, iterations);
            if (key)
                *key = k;
            return k;
        },
        version);
}

LoadJobResult loadJob(const QString& path, const QString& keyText, const std::optional<QString>& passphrase,
                      const QByteArray& unlessSha)
{
    const OpenSslThreadStateRelease release;
    LoadJobResult r;
    try {
        // Without a hash to compare, the bytes are hashed beside their
        // decryption (which then only reads them).
        const bool hashFirst = !unlessSha.isEmpty();
        DiskBytes disk = readDisk(path, hashFirst);
        if (!disk.identity.exists) {
            r.status = LoadJobResult::Missing;
            return r;
        }
        r.identity = disk.identity;
        if (hashFirst && disk.identity.sha256 == unlessSha) {
            r.unchanged = true;
            r.status = LoadJobResult::Loaded;
            return r;
        }
        QFuture<QByteArray> hash;
        if (!hashFirst) {
            hash = QtConcurrent::run(&computePool(), [bytes = disk.bytes]() {
                const OpenSslThreadStateRelease release;
                try {
                    return sha256Of(bytes);
                } catch (const std::exception&) {
                    return QByteArray();
                }
            });
        }
        std::optional<QString> document;
        try {
            document = decryptWith(std::move(disk.bytes), keyText, passphrase, &r.key, &r.version);
        } catch (...) {
            hash.waitForFinished();
            throw;
        }
        r.parsed = parse(std::move(*document));
        if (!hashFirst) {
            r.identity.sha256 = hash.result();
            if (r.identity.sha256.isEmpty())
                fail(QStringLiteral("SHA-256 failed"));
        }
        r.status = LoadJobResult::Loaded;
    } catch (const PassphraseRequiredError& e) {
        r.status = LoadJobResult::PassphraseNeeded;
        r.error = errorText(e);
    } catch (const PassphraseMismatchError& e) {
        r.status = LoadJobResult::PassphraseWrong;
        r.error = errorText(e);
    } catch (const std::exception& e) {
        r.status = LoadJobResult::Failed;
        r.error = errorText(e);
    }
    return r;
}

struct SaveJob {
    QString path;
    QString keyText;
    std::optional<QString> passphrase; // writes version 2 when set
    std::optional<QString> readWith;   // reads the file on disk (its passphrase as last known)
    // The working document: the texts of `front` (newest last, each put in
    // front of the rest) followed by `document`. Joined by the job, so the
    // thread that starts the save copies no document.
    std::vector<QString> front;
    QString document;
    bool merge = false;
    bool baseReadable = true;
    NotesFileIdentity base;
    Changes changes;      // since the base
    // For a file that another writer only added to in front: the base
    // document (baseFront, newest last, in front of baseDocument) and the
    // working entries (the added ones in front of those of the base that
    // are left).
    std::vector<QString> baseFront;
    QString baseDocument;
    NoteEntryList working;
};

struct SaveJobResult {
    bool ok = false;
    bool unreadable = false;
    QString error;
    QByteArray key;       // the key of the written file, when derived
    int version = 0;      // of the written file
    bool merged = false;  // result holds the merged list
    bool quick = false;   // merged from the entries added on disk alone,
    NoteEntryList fresh;  // these (result.index is then not set)
    bool insertOnly = false; // result.entries not set: the list gets `fresh` behind the added entries
    Parsed result;        // merged: document, entries and index
    // The document written: writtenFront (newest last, each in front of the
    // rest) followed by written; the job's own texts unless merged.
    std::vector<QString> writtenFront;
    QString written;
    NotesFileIdentity identity;
};

// The merge when the other writer only put entries in front of the base
// document (what every add does): only those are parsed.
bool quickMerge(const SaveJob& job, const QString& onDisk, Merged& m, SaveJobResult& r)
{
    if (!job.baseReadable || !job.base.exists)
        return false;
    // The base document stands at the end of the file's document.
    QStringView prefix(onDisk);
    auto takeFromEnd = [&prefix](QStringView part) {
        if (!prefix.endsWith(part))
            return false;
        prefix.chop(part.size());
        return true;
    };
    if (!takeFromEnd(job.baseDocument))
        return false;
    for (const QString& f : job.baseFront)
        if (!takeFromEnd(f))
            return false;
    if (!isPlainEntrySequence(prefix))
        return false;
    NoteEntryList added; // newest first, as they stand in front of the list
    for (auto g = job.changes.added.rbegin(); g != job.changes.added.rend(); ++g)
        added.insert(added.end(), g->entries.begin(), g->entries.end());
    const bool removals = !job.changes.removed.isEmpty();
    if (removals) {
        // The working list must be the added entries in front of the base's.
        if (added.size() > job.working.size())
            return false;
        for (std::size_t i = 0; i < added.size(); ++i)
            if (job.working[i].html != added[i].html)
                return false;
    }

    NoteEntryList fresh = splitNotesDocument(prefix.toString());
    QSet<QString> present;
    for (const NoteEntry& e : fresh)
        present.insert(e.html);
    for (const NoteEntry& e : added)
        if (present.contains(e.html))
            return false; // rare: both sides added the same entry; the general merge keeps one
    if (!removals) {
        QString front;
        for (auto g = job.changes.added.rbegin(); g != job.changes.added.rend(); ++g) {
            if (!g->text.isNull()) {
                front += g->text;
            } else {
                for (const NoteEntry& e : g->entries)
                    front += e.html;
            }
        }
        m.document.reserve(front.size() + onDisk.size());
        m.document += front;
        m.document += onDisk;
        r.insertOnly = true; // the list: `fresh` behind the added entries
    } else {
        NoteEntryList entries;
        entries = added;
        entries.insert(entries.end(), fresh.begin(), fresh.end());
        entries.insert(entries.end(), job.working.begin() + qsizetype(added.size()), job.working.end());
        appendWriteBack(m.document, entries.cbegin(), entries.cend());
        m.entries = std::move(entries);
    }
    r.fresh = std::move(fresh);
    r.quick = true;
    return true;
}

// Threads that take the lock and read the file while the key is derived;
// they mostly wait, so there are more of them.
QThreadPool& lockPool()
{
    static QThreadPool pool;
    pool.setMaxThreadCount(std::max(4, QThread::idealThreadCount()));
    return pool;
}

// Removing a lock file costs a journal write that the save need not wait
// for: it runs on this pool once the save's result is out. A lock is taken
// only after every removal started before it has finished, and the pool's
// destructor waits for them before the program ends, so no lock file of a
// finished save stays behind.
QThreadPool& releasePool()
{
    static QThreadPool pool;
    pool.setMaxThreadCount(1);
    return pool;
}

// The lock of one save; removed in the background once the save is done.
class HeldLock {
public:
    explicit HeldLock(const QString& lockPath)
        : lock_(std::make_unique<QLockFile>(lockPath))
    {
    }
    HeldLock(const HeldLock&) = delete;
    HeldLock& operator=(const HeldLock&) = delete;
    ~HeldLock()
    {
        if (!lock_->isLocked())
            return;
        QLockFile* held = lock_.release();
        releasePool().start([held]() {
            held->unlock();
            delete held;
        });
    }
    QLockFile& get() { return *lock_; }

private:
    std::unique_ptr<QLockFile> lock_;
};

// The file as the save finds it once it holds the lock.
struct DiskState {
    QString error;          // the save cannot go on
    bool unreadable = false;
    bool changed = false;   // onDisk holds the document another writer left
    QString onDisk;
};

DiskState lockAndRead(QLockFile& lock, const QString& lockPath, const SaveJob& job)
{
    const OpenSslThreadStateRelease release;
    DiskState d;
    try {
        releasePool().waitForDone();
        acquire(lock, lockPath);
        if (!job.merge)
            return d;
        // The file as this store wrote it last: nothing to read.
        if (job.baseReadable && job.base.exists && job.base.stamp && stampOf(job.path) == job.base.stamp)
            return d;
        DiskBytes disk = readDisk(job.path);
        const bool same = job.baseReadable && job.base.exists && disk.identity.exists
            && disk.identity.sha256 == job.base.sha256;
        if (!disk.identity.exists || same)
            return d;
        try {
            d.onDisk = decryptWith(std::move(disk.bytes), job.keyText, job.readWith, nullptr, nullptr);
        } catch (const std::exception& e) {
            d.unreadable = true;
            fail(QStringLiteral("the file on disk cannot be read (%1); it was neither merged nor overwritten")
                     .arg(errorText(e)));
        }
        d.changed = true;
    } catch (const std::exception& e) {
        d.error = errorText(e);
    }
    return d;
}

SaveJobResult saveJob(SaveJob job)
{
    const OpenSslThreadStateRelease release;
    SaveJobResult r;
    const QString lockPath = lockPathOf(job.path);
    HeldLock held(lockPath); // released once this returns
    QLockFile& lock = held.get();
    // Taking the lock, reading the file again and, when another writer
    // changed it, deriving its key and decrypting it run beside the
    // derivation of the key for the new file.
    QFuture<DiskState> pending =
        QtConcurrent::run(&lockPool(), [&lock, &lockPath, &job]() { return lockAndRead(lock, lockPath, job); });
    // The key is derived here meanwhile (in vain only when the file turns
    // out unreadable).
    QByteArray salt;
    try {
        salt = CryptoService().generateSalt();
        r.version = job.passphrase ? NotesFileV2::kVersion : 1;
        r.key = job.passphrase ? deriveNotesKeyV2(job.keyText, *job.passphrase, salt, NotesFileV2::kIterations)
                               : CryptoService().deriveKey(job.keyText, salt);
    } catch (const std::exception& e) {
        r.error = errorText(e);
    }
    QString document = std::move(job.document);
    DiskState disk = pending.result();
    if (!r.error.isEmpty())
        return r;
    if (!disk.error.isEmpty()) {
        r.error = disk.error;
        r.unreadable = disk.unreadable;
        return r;
    }
    try {
        if (disk.changed) {
            Merged m;
            if (!quickMerge(job, disk.onDisk, m, r)) {
                m = mergeChanges(disk.onDisk, splitNotesDocument(disk.onDisk), job.changes);
                r.result.index = indexOf(m.entries);
            }
            disk.onDisk = QString();
            document = m.document;
            job.front.clear();
            r.result.document = std::move(m.document);
            r.result.entries = std::move(m.entries);
            r.merged = true;
        }
        refuseUnknownNotesFileVersion(job.path);
        // The file is written from the document's parts as they stand,
        // never joined: its bytes and its text are made and hashed piece by
        // piece on the way to the disk.
        const std::vector<QStringView> parts = documentParts(job.front, document);
        const WrittenNotesFile written = writeNotesFileFromParts(
            job.path, parts, salt, r.key, job.passphrase ? std::optional<int>(NotesFileV2::kIterations) : std::nullopt);
        // The stamp is taken under the lock, right after the write.
        const std::optional<NotesFileStamp> stamp = stampOf(job.path);
        r.identity = {true, written.size, QFileInfo(job.path).lastModified(), written.sha256, std::nullopt};
        if (stamp && stamp->size == written.size)
            r.identity.stamp = stamp;
        r.writtenFront = std::move(job.front);
        r.written = std::move(document);
        r.ok = true;
    } catch (const std::exception& e) {
        r.error = errorText(e);
    }
    return r;
}

} // namespace

// ---- Rules ------------------------------------------------------------------

QString notesPasswordOf(const QString& path)
{
    return QFileInfo(path).fileName();
}

QString defaultNotesFilePath(const QString& documentsDir)
{
    return documentsDir + QLatin1Char('/') + kDefaultNotesFileName;
}

// ---- The store ----------------------------------------------------------------

NotesStore::NotesStore(const Settings& settings, QObject* parent)
    : NoteEntrySource(parent)
    , settings_(settings)
{
}

NotesStore::~NotesStore() = default;

QString NotesStore::keyTextFor(const QString& path) const
{
    return keyText(settings_, notesPasswordOf(path));
}

QString NotesStore::document() const
{
    if (!writeBack_)
        return joinDocument(front_, tail_);
    // One buffer of the final size, written in one pass.
    qsizetype size = 0;
    for (auto it = entries_.cbegin() + frontEntries_; it != entries_.cend(); ++it)
        size += it->html.size() + 1;
    for (const QString& f : front_)
        size += f.size();
    QString out;
    out.reserve(size);
    for (auto it = front_.rbegin(); it != front_.rend(); ++it)
        out += *it;
    appendWriteBack(out, entries_.cbegin() + frontEntries_, entries_.cend());
    return out;
}

QString NotesStore::savedDocument() const
{
    return joinDocument(base_.front, base_.document);
}

bool NotesStore::containsNote(const QString& note) const
{
    const QString key = noteCommentKey(note);
    const std::size_t hash = commentKeyHash(key);
    if (comments_.value(hash) <= 0)
        return false;
    // Almost always a real hit; a hash shared by different keys is told
    // apart by the key itself.
    return std::any_of(entries_.begin(), entries_.end(), [&](const NoteEntry& e) {
        return entryCommentKeyHash(e) == hash && entryCommentKey(e) == key;
    });
}

// ---- Changing the list ------------------------------------------------------------

void NotesStore::resetEntries(NoteEntryList entries, CommentIndex index)
{
    entries_ = std::move(entries);
    comments_ = std::move(index);
    Q_EMIT entriesReset();
}

void NotesStore::insertEntries(int at, NoteEntryList entries)
{
    if (entries.empty())
        return;
    for (const NoteEntry& e : entries)
        addToIndex(comments_, e, 1);
    const int count = int(entries.size());
    entries_.insert(entries_.begin() + at, std::make_move_iterator(entries.begin()),
                    std::make_move_iterator(entries.end()));
    Q_EMIT entriesInserted(at, count);
}

// Removes one entry; the working document becomes the write-back of the rest.
void NotesStore::eraseEntry(int index)
{
    addToIndex(comments_, entries_[size_t(index)], -1);
    edits_.push_back({false, QString(), {entries_[size_t(index)]}});
    entries_.erase(entries_.begin() + index);
    becomeWriteBack();
    Q_EMIT entriesRemoved(index, 1);
}

void NotesStore::becomeWriteBack()
{
    front_.clear();
    frontEntries_ = 0;
    tail_.clear();
    writeBack_ = true;
}

void NotesStore::rebase(const QString& document, NoteEntryList entries, CommentIndex index, std::size_t applied)
{
    // The edits after `applied` were made on top of what was saved: apply
    // them to the new document, and keep them as the changes since the base.
    std::vector<Edit> later(edits_.begin() + qsizetype(applied), edits_.end());
    const Changes c = changesOf(later.cbegin(), later.cend());
    Merged m = mergeChanges(document, std::move(entries), c);
    if (!c.removed.isEmpty() || m.dropped > 0) {
        // Which entries a removal took, and which added entries stood in
        // `entries` already, only the merged list tells.
        index = indexOf(m.entries);
    } else {
        for (const Changes::Added& a : c.added)
            for (const NoteEntry& e : a.entries)
                addToIndex(index, e, 1);
    }
    edits_ = std::move(later);
    front_.clear();
    frontEntries_ = 0;
    tail_ = std::move(m.document);
    writeBack_ = false;
    resetEntries(std::move(m.entries), std::move(index));
}

void NotesStore::markAllUnsaved()
{
    edits_.clear();
    replaced_ = false;
    if (!entries_.empty())
        edits_.push_back({true, document(), entries_});
}

bool NotesStore::addEntry(const QDateTime& now, const QString& address, const std::optional<QString>& title,
                          const QString& note)
{
    if (note.isEmpty() || containsNote(note))
        return false;
    // Ids repeat within one second; a new entry gets one no other entry has.
    const QString id = uniqueEntryId(noteEntryId(now, address), [this](const QString& candidate) {
        return std::any_of(entries_.begin(), entries_.end(), [&](const NoteEntry& e) { return e.id == candidate; });
    });
    const QString text = buildNoteEntry(id, now, address, title, note);
    debugLog(text);
    NoteEntryList added = splitNotesDocument(text);
    front_.push_back(text);
    frontEntries_ += int(added.size());
    edits_.push_back({true, text, added});
    insertEntries(0, std::move(added));
    return true;
}

int NotesStore::removeEntriesWithId(const QString& id)
{
    // `id` may be the id of one of the entries, which a removal overwrites.
    const QString wanted = id;
    int removed = 0;
    for (int i = int(entries_.size()) - 1; i >= 0; --i) {
        if (entries_[size_t(i)].id == wanted) {
            eraseEntry(i);
            ++removed;
        }
    }
    return removed;
}

bool NotesStore::removeEntryAt(int index)
{
    if (index < 0 || index >= int(entries_.size()))
        return false;
    eraseEntry(index);
    return true;
}

void NotesStore::adoptDocument(const QString& document)
{
    Parsed p = parse(document);
    base_.document = document;
    base_.front.clear();
    front_.clear();
    frontEntries_ = 0;
    tail_ = document;
    writeBack_ = false;
    edits_.clear();
    replaced_ = true;
    resetEntries(std::move(p.entries), std::move(p.index));
}

// ---- Operations in order ----------------------------------------------------------

void NotesStore::enqueue(std::function<void()> op)
{
    queue_.push_back(std::move(op));
    if (!running_)
        runNext();
}

void NotesStore::runNext()
{
    if (queue_.empty()) {
        running_ = false;
        return;
    }
    running_ = true;
    auto op = std::move(queue_.front());
    queue_.pop_front();
    op();
}

void NotesStore::open(const QString& path, Done done)
{
    enqueue([this, path, done]() { startLoad(path, done); });
}

void NotesStore::reload(Done done)
{
    if (!path_) {
        Outcome o;
        o.error = QStringLiteral("no notes file is open");
        Q_EMIT loadFailed(QString(), o.error);
        if (done)
            done(o);
        return;
    }
    open(*path_, std::move(done));
}

void NotesStore::setPassphrase(const std::optional<QString>& passphrase)
{
    passphrase_ = passphrase && !passphrase->isEmpty() ? passphrase : std::nullopt;
}

void NotesStore::startLoad(const QString& path, Done done)
{
    const QString key = keyTextFor(path);
    const std::optional<QString> passphrase = passphrase_;
    // The result travels by pointer so that its document and entries are
    // moved into the store, never copied.
    QtConcurrent::run(&storePool(),
                      [path, key, passphrase]() {
                          return std::make_shared<LoadJobResult>(loadJob(path, key, passphrase, QByteArray()));
                      })
        .then(this, [this, path, done](const std::shared_ptr<LoadJobResult>& result) {
            LoadJobResult& r = *result;
            const bool samePath = path_ == path;
            path_ = path;
            if (!samePath && watcher_) {
                setWatching(false);
                setWatching(true);
            }
            if (r.key)
                Q_EMIT keyDerived(*r.key);
            Outcome o;
            switch (r.status) {
            case LoadJobResult::Loaded:
                base_ = {r.parsed.document, r.identity, true, {}};
                edits_.clear();
                replaced_ = false;
                front_.clear();
                frontEntries_ = 0;
                tail_ = std::move(r.parsed.document);
                writeBack_ = false;
                resetEntries(std::move(r.parsed.entries), std::move(r.parsed.index));
                version_ = r.version;
                if (version_ != NotesFileV2::kVersion)
                    passphrase_.reset();
                fileOpensWith_ = passphrase_;
                o.ok = true;
                Q_EMIT loaded(path, true);
                break;
            case LoadJobResult::Missing:
                base_.identity = {};
                base_.readable = true;
                markAllUnsaved();
                o.ok = true;
                o.fileFound = false;
                Q_EMIT loaded(path, false);
                break;
            case LoadJobResult::PassphraseNeeded:
            case LoadJobResult::PassphraseWrong:
                version_ = NotesFileV2::kVersion;
                o.passphraseNeeded = r.status == LoadJobResult::PassphraseNeeded;
                o.passphraseWrong = r.status == LoadJobResult::PassphraseWrong;
                [[fallthrough]];
            case LoadJobResult::Failed:
                passphrase_.reset();
                fileOpensWith_.reset();
                base_ = {QString(), r.identity, false, {}};
                markAllUnsaved();
                o.error = r.error;
                Q_EMIT loadFailed(path, r.error);
                break;
            }
            if (done)
                done(o);
            runNext();
        });
}

void NotesStore::save(Done done)
{
    enqueue([this, done]() {
        if (!path_) {
            Outcome o;
            o.error = QStringLiteral("no notes file is open");
            Q_EMIT saveFailed(QString(), o.error);
            if (done)
                done(o);
            runNext();
            return;
        }
        startSave(*path_, true, done);
    });
}

void NotesStore::saveTo(const QString& path, Done done)
{
    enqueue([this, path, done]() { startSave(path, true, done); });
}

void NotesStore::saveAs(const QString& path, Done done)
{
    enqueue([this, path, done]() { startSave(path, false, done); });
}

void NotesStore::startSave(const QString& path, bool merge, Done done)
{
    // The state of the list as this save starts: what it writes, and the
    // changes it merges when the file changed under it.
    const bool toBase = merge && path_ == path && !replaced_;
    SaveJob job;
    job.path = path;
    job.keyText = keyTextFor(path);
    job.passphrase = passphrase_;
    job.readWith = fileOpensWith_ ? fileOpensWith_ : passphrase_;
    if (writeBack_) {
        job.document = document();
    } else {
        job.front = front_; // shares the texts
        job.document = tail_;
    }
    job.merge = toBase;
    job.baseReadable = base_.readable;
    job.base = base_.identity;
    if (toBase) {
        job.changes = changesOf(edits_.cbegin(), edits_.cend());
        job.baseFront = base_.front;
        job.baseDocument = base_.document;
        if (!job.changes.removed.isEmpty())
            job.working = entries_;
    }
    const std::size_t applied = edits_.size();
    const std::size_t frontAt = front_.size();
    const int frontEntriesAt = frontEntries_;
    const bool wasReplaced = replaced_;
    const CommentIndex indexAtStart = comments_;
    const std::optional<QString> passphraseWritten = passphrase_;

    QtConcurrent::run(&storePool(),
                      [job = std::move(job)]() mutable { return std::make_shared<SaveJobResult>(saveJob(std::move(job))); })
        .then(this, [this, path, done, applied, frontAt, frontEntriesAt, wasReplaced, indexAtStart,
                     passphraseWritten](const std::shared_ptr<SaveJobResult>& result) {
            SaveJobResult& r = *result;
            if (!r.key.isEmpty())
                Q_EMIT keyDerived(r.key);
            Outcome o;
            if (!r.ok) {
                o.error = r.error;
                o.unreadable = r.unreadable;
                Q_EMIT saveFailed(path, r.error);
                if (done)
                    done(o);
                runNext();
                return;
            }
            const bool samePath = path_ == path;
            path_ = path;
            if (!samePath && watcher_) {
                setWatching(false);
                setWatching(true);
            }
            base_ = {r.written, r.identity, true, r.writtenFront};
            version_ = r.version;
            fileOpensWith_ = r.version == NotesFileV2::kVersion ? passphraseWritten : std::nullopt;
            if (wasReplaced)
                replaced_ = false;
            // The list as written stands; edits made while it was written
            // stay on top of it.
            auto keepLaterEdits = [&]() {
                const bool removedSince = std::any_of(edits_.begin() + qsizetype(applied), edits_.end(),
                                                      [](const Edit& e) { return !e.add; });
                if (!removedSince) {
                    // The working document: the written one with the later
                    // texts in front, kept in parts as it was written.
                    const std::size_t n = std::min(frontAt, front_.size());
                    std::vector<QString> parts = r.writtenFront;
                    parts.insert(parts.end(), front_.begin() + qsizetype(n), front_.end());
                    int entries = r.writtenFront.empty() ? 0 : frontEntriesAt;
                    for (auto it = edits_.begin() + qsizetype(applied); it != edits_.end(); ++it)
                        entries += int(it->entries.size());
                    front_ = std::move(parts);
                    frontEntries_ = entries;
                    tail_ = r.written;
                    writeBack_ = false;
                }
                edits_.erase(edits_.begin(), edits_.begin() + qsizetype(applied));
            };
            if (r.merged && r.insertOnly) {
                // The other writer's new entries go behind every entry added here.
                const Changes all = changesOf(edits_.cbegin(), edits_.cend());
                std::size_t at = 0;
                for (const Changes::Added& a : all.added)
                    at += a.entries.size();
                keepLaterEdits();
                insertEntries(int(std::min(at, entries_.size())), r.fresh);
                Q_EMIT merged(int(r.fresh.size()));
            } else if (r.merged && r.quick) {
                CommentIndex index = indexAtStart;
                for (const NoteEntry& e : r.fresh)
                    addToIndex(index, e, 1);
                rebase(r.result.document, std::move(r.result.entries), std::move(index), applied);
                Q_EMIT merged(int(r.fresh.size()));
            } else if (r.merged) {
                QHash<QString, int> shown;
                shown.reserve(qsizetype(entries_.size()));
                for (const NoteEntry& e : entries_)
                    ++shown[e.html];
                int fresh = 0;
                for (const NoteEntry& e : r.result.entries) {
                    auto it = shown.find(e.html);
                    if (it != shown.end() && *it > 0)
                        --*it;
                    else
                        ++fresh;
                }
                rebase(r.result.document, std::move(r.result.entries), std::move(r.result.index), applied);
                Q_EMIT merged(fresh);
            } else {
                keepLaterEdits();
            }
            o.ok = true;
            Q_EMIT saved(path);
            if (done)
                done(o);
            runNext();
        });
}

// ---- Watching ---------------------------------------------------------------------

void NotesStore::setWatching(bool on)
{
    if (!on) {
        delete watcher_;
        watcher_ = nullptr;
        return;
    }
    if (!watcher_) {
        watcher_ = new QFileSystemWatcher(this);
        if (!settle_) {
            settle_ = new QTimer(this);
            settle_->setSingleShot(true);
            settle_->setInterval(100);
            connect(settle_, &QTimer::timeout, this, &NotesStore::startCheck);
        }
        connect(watcher_, &QFileSystemWatcher::fileChanged, this, &NotesStore::fileMaybeChanged);
        connect(watcher_, &QFileSystemWatcher::directoryChanged, this, &NotesStore::fileMaybeChanged);
    }
    if (!path_)
        return;
    const QFileInfo info(*path_);
    if (QFileInfo::exists(info.absolutePath()) && !watcher_->directories().contains(info.absolutePath()))
        watcher_->addPath(info.absolutePath());
    if (info.exists() && !watcher_->files().contains(info.absoluteFilePath()))
        watcher_->addPath(info.absoluteFilePath());
}

void NotesStore::fileMaybeChanged()
{
    if (!watcher_ || !path_)
        return;
    // An atomic rename replaces the file: watch the new one.
    const QFileInfo info(*path_);
    if (info.exists() && !watcher_->files().contains(info.absoluteFilePath()))
        watcher_->addPath(info.absoluteFilePath());
    settle_->start();
}

void NotesStore::startCheck()
{
    if (checkQueued_ || !path_)
        return;
    checkQueued_ = true;
    enqueue([this]() {
        checkQueued_ = false;
        if (!path_ || !watcher_) {
            runNext();
            return;
        }
        const QString path = *path_;
        const QString key = keyTextFor(path);
        const std::optional<QString> passphrase = fileOpensWith_ ? fileOpensWith_ : passphrase_;
        const QByteArray baseSha = base_.identity.exists ? base_.identity.sha256 : QByteArray();
        QtConcurrent::run(&storePool(), [path, key, passphrase, baseSha]() {
            // Nothing known of the file yet (no base hash): only its appearance counts.
            return std::make_shared<LoadJobResult>(loadJob(path, key, passphrase, baseSha));
        }).then(this, [this, path](const std::shared_ptr<LoadJobResult>& result) {
            LoadJobResult& r = *result;
            if (r.status == LoadJobResult::Loaded && !r.unchanged && path_ == path && !replaced_) {
                if (r.key)
                    Q_EMIT keyDerived(*r.key);
                QHash<QString, int> shown;
                shown.reserve(qsizetype(entries_.size()));
                for (const NoteEntry& e : entries_)
                    ++shown[e.html];
                base_ = {r.parsed.document, r.identity, true, {}};
                version_ = r.version;
                // Unsaved edits stay edits: they are merged on top of the
                // file's list and still wait for the next save.
                rebase(std::move(r.parsed.document), std::move(r.parsed.entries), std::move(r.parsed.index), 0);
                int fresh = 0;
                for (const NoteEntry& e : entries_) {
                    auto it = shown.find(e.html);
                    if (it != shown.end() && *it > 0)
                        --*it;
                    else
                        ++fresh;
                }
                Q_EMIT merged(fresh);
            }
            runNext();
        });
    });
}

} // namespace kestrova
