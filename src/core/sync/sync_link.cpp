/*
 * Keeps two files for each linked notes file, named by a hash of its absolute path: a JSON record
 * of the link and the bytes of the remote copy as last synced. find reads the record alone;
 * readBase then fills in the bytes and checks them against the hash that find took from the
 * record, so it needs a link that find has filled. put writes in the reverse order, bytes before
 * record, and the hash ties the two together if a run ends in between. The store itself holds
 * nothing but its folder, so each call goes to the disk.
 */
#include "core/sync/sync_link.h"

#include "core/config/private_files.h"
#include "core/crypto/sha256.h"
#include "core/json/json_read.h"
#include "core/notesfile/notes_file.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cstdio>
#include <sys/stat.h>

namespace kestrova {

namespace {

// Writes beside the target and renames over it, so a reader finds the old bytes or the new ones,
// not a part of them. The temporary file lies in the same folder because rename() does not cross
// file systems. On failure it is removed and the target stays as it was.
void replaceWithoutSync(const QString& path, const QByteArray& bytes)
{
    const QString temporary = path + QStringLiteral(".new");
    QFile out(temporary);
    // Permissions are narrowed while the file is still empty, before the first byte goes in. The
    // flush belongs to the test because QFile buffers: a full disk may show only there, not in
    // write().
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || !out.setPermissions(QFile::ReadOwner | QFile::WriteOwner)
        || out.write(bytes) != bytes.size() || !out.flush()) {
        out.remove();
        throw NotesFileError(QStringLiteral("cannot write %1").arg(temporary).toStdString());
    }
    out.close();
    // rename() replaces an existing target; QFile::rename would refuse to.
    if (::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(path).constData()) != 0) {
        QFile::remove(temporary);
        throw NotesFileError(QStringLiteral("cannot replace %1").arg(path).toStdString());
    }
}

} // namespace

SyncLinkStore::SyncLinkStore(QString dir)
    : dir_(std::move(dir))
{
}

QString SyncLinkStore::defaultDir()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/kestrova/sync");
}

QString SyncLinkStore::idOf(const QString& notesFile) const
{
    // The path need not exist, and symbolic links are not resolved: a file reached by two paths
    // has two links. Moving the notes file likewise loses its link.
    const QString path = QFileInfo(notesFile).absoluteFilePath();
    const QByteArray hash = QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha256).toHex();
    // The first 32 of 64 hex digits, 128 bits of the hash, keep the name short.
    return dir_ + QLatin1Char('/') + QString::fromLatin1(hash.left(32));
}

std::optional<SyncLink> SyncLinkStore::find(const QString& notesFile) const
{
    QFile meta(idOf(notesFile) + QStringLiteral(".json"));
    if (!meta.open(QIODevice::ReadOnly))
        return std::nullopt;
    const nlohmann::json o = parseJsonOrNull(meta.readAll());
    SyncLink link;
    link.folderUrl = jsonText(jsonMember(o, "folder"));
    link.user = jsonText(jsonMember(o, "user"));
    link.etag = jsonText(jsonMember(o, "etag")).toLatin1();
    link.hasBase = jsonIsTrue(jsonMember(o, "synced"));
    link.baseSha256 = jsonText(jsonMember(o, "baseSha256")).toLatin1();
    link.localStamp = jsonText(jsonMember(o, "localStamp"));
    link.staleLock = jsonText(jsonMember(o, "staleLock")).toLatin1();
    const nlohmann::json& server = jsonMember(o, "server");
    link.server.probed = jsonIsTrue(jsonMember(server, "probed"));
    link.server.strongEtags = jsonIsTrue(jsonMember(server, "strongEtags"));
    link.server.etagsCollide = jsonIsTrue(jsonMember(server, "etagsCollide"));
    link.server.ifMatchHonoured = jsonIsTrue(jsonMember(server, "ifMatchHonoured"));
    link.server.ifMatchHoldsRacing = jsonIsTrue(jsonMember(server, "ifMatchHoldsRacing"));
    link.server.locking = jsonIsTrue(jsonMember(server, "locking"));
    link.server.givenBackTokenRefused = jsonIsTrue(jsonMember(server, "givenBackTokenRefused"));
    // Taken over only from a real boolean: put leaves this member out while the value is unknown,
    // and unknown must not be read back as "false".
    if (const nlohmann::json& e = jsonMember(server, "locksExpire"); e.is_boolean())
        link.server.locksExpire = e.get<bool>();
    // A server without locks probed before racing writes were tried is
    // probed again before the next write.
    if (!link.server.locking && !jsonMember(server, "ifMatchHoldsRacing").is_boolean())
        link.server.probed = false;
    // A record that names no folder counts as no link, whatever else it holds.
    if (link.folderUrl.isEmpty())
        return std::nullopt;
    return link;
}

void SyncLinkStore::readBase(const QString& notesFile, SyncLink& link) const
{
    link.base.clear();
    if (!link.hasBase)
        return;
    QFile base(idOf(notesFile) + QStringLiteral(".base"));
    if (base.open(QIODevice::ReadOnly))
        link.base = base.readAll();
    // A missing file leaves the base empty and is hashed as such. That still matches when the last
    // sync recorded an empty base, so an absent remote copy is told apart from a lost base.
    const QByteArray sha = sha256Of(link.base).toHex();
    if (sha != link.baseSha256) {
        // These go together: an ETag kept without its base would let the remote copy pass for
        // unchanged with nothing here to merge from.
        link.base.clear();
        link.hasBase = false;
        link.etag.clear();
    }
}

QString SyncLinkStore::fileStamp(const QString& path)
{
    struct stat st {};
    // Any failure of stat(), not just a missing file, gives the empty stamp.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return QString();
    // Device 8, inode 77, 120 bytes, modified at 10 s 5 ns, changed at 12 s 0 ns gives
    // "8:77:120:10.5:12.0". Nanoseconds are not padded, so stamps can be compared for equality but
    // not for order. The change time also shows a rewrite that set the modification time back.
    return QStringLiteral("%1:%2:%3:%4.%5:%6.%7")
        .arg(quint64(st.st_dev))
        .arg(quint64(st.st_ino))
        .arg(qint64(st.st_size))
        .arg(qint64(st.st_mtim.tv_sec))
        .arg(qint64(st.st_mtim.tv_nsec))
        .arg(qint64(st.st_ctim.tv_sec))
        .arg(qint64(st.st_ctim.tv_nsec));
}

void SyncLinkStore::put(const QString& notesFile, const SyncLink& link, Base base) const
{
    if (!makePrivateFolder(dir_))
        throw NotesFileError(QStringLiteral("cannot create the folder %1").arg(dir_).toStdString());
    const QString id = idOf(notesFile);
    // The base first: the link never names a base it does not have. It is
    // replaced by a rename but not forced to the disk (the notes file
    // beside holds the same bytes): a base lost in a crash fails its hash
    // and the next sync merges as a first one, which loses no note.
    if (link.hasBase && base == Base::write)
        replaceWithoutSync(id + QStringLiteral(".base"), link.base);
    nlohmann::json o = nlohmann::json::object();
    o["file"] = QFileInfo(notesFile).absoluteFilePath().toStdString();
    o["folder"] = link.folderUrl.toStdString();
    o["user"] = link.user.toStdString();
    o["etag"] = QString::fromLatin1(link.etag).toStdString();
    o["synced"] = link.hasBase;
    // With Base::keep the link may come from find alone, its base bytes not loaded, so the
    // recorded hash is passed on instead of hashing what is in memory.
    if (link.hasBase)
        o["baseSha256"] = (base == Base::write ? sha256Of(link.base).toHex() : link.baseSha256).toStdString();
    if (!link.localStamp.isEmpty())
        o["localStamp"] = link.localStamp.toStdString();
    if (!link.staleLock.isEmpty())
        o["staleLock"] = QString::fromLatin1(link.staleLock).toStdString();
    if (link.server.probed) {
        nlohmann::json server = nlohmann::json::object();
        server["probed"] = true;
        server["strongEtags"] = link.server.strongEtags;
        server["etagsCollide"] = link.server.etagsCollide;
        server["ifMatchHonoured"] = link.server.ifMatchHonoured;
        server["ifMatchHoldsRacing"] = link.server.ifMatchHoldsRacing;
        server["locking"] = link.server.locking;
        server["givenBackTokenRefused"] = link.server.givenBackTokenRefused;
        if (link.server.locksExpire)
            server["locksExpire"] = *link.server.locksExpire;
        o["server"] = server;
    }
    // If this fails after a new base was written, the old record names a hash the base no longer
    // has, and readBase treats it as none.
    if (!writePrivateFile(id + QStringLiteral(".json"), jsonIndented(o)))
        throw NotesFileError(QStringLiteral("cannot write %1.json").arg(id).toStdString());
}

bool SyncLinkStore::remove(const QString& notesFile) const
{
    const QString id = idOf(notesFile);
    // The record goes first since it alone makes a link: a base left behind is not found by find.
    // For the same reason the result looks at the record only, and is true also when there was no
    // link.
    QFile::remove(id + QStringLiteral(".json"));
    QFile::remove(id + QStringLiteral(".base"));
    return !QFile::exists(id + QStringLiteral(".json"));
}

} // namespace kestrova
