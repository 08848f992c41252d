#include "core/sync/sync_link.h"

#include "core/notesfile/notes_file.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

namespace kestrova {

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
    const QString path = QFileInfo(notesFile).absoluteFilePath();
    const QByteArray hash = QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha256).toHex();
    return dir_ + QLatin1Char('/') + QString::fromLatin1(hash.left(32));
}

std::optional<SyncLink> SyncLinkStore::find(const QString& notesFile) const
{
    QFile meta(idOf(notesFile) + QStringLiteral(".json"));
    if (!meta.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QJsonObject o = QJsonDocument::fromJson(meta.readAll()).object();
    SyncLink link;
    link.folderUrl = o.value(QStringLiteral("folder")).toString();
    link.user = o.value(QStringLiteral("user")).toString();
    link.etag = o.value(QStringLiteral("etag")).toString().toLatin1();
    link.hasBase = o.value(QStringLiteral("synced")).toBool();
    link.staleLock = o.value(QStringLiteral("staleLock")).toString().toLatin1();
    if (link.folderUrl.isEmpty())
        return std::nullopt;
    if (link.hasBase) {
        QFile base(idOf(notesFile) + QStringLiteral(".base"));
        if (base.open(QIODevice::ReadOnly))
            link.base = base.readAll();
        else if (base.exists())
            link.hasBase = false; // unreadable: start again as on a first sync
    }
    return link;
}

void SyncLinkStore::put(const QString& notesFile, const SyncLink& link) const
{
    if (!QDir().mkpath(dir_))
        throw NotesFileError(QStringLiteral("cannot create the folder %1").arg(dir_).toStdString());
    const QString id = idOf(notesFile);
    // The base first: the link never names a base it does not have.
    if (link.hasBase)
        writeFileAtomically(id + QStringLiteral(".base"), link.base);
    QJsonObject o;
    o.insert(QStringLiteral("file"), QFileInfo(notesFile).absoluteFilePath());
    o.insert(QStringLiteral("folder"), link.folderUrl);
    o.insert(QStringLiteral("user"), link.user);
    o.insert(QStringLiteral("etag"), QString::fromLatin1(link.etag));
    o.insert(QStringLiteral("synced"), link.hasBase);
    if (!link.staleLock.isEmpty())
        o.insert(QStringLiteral("staleLock"), QString::fromLatin1(link.staleLock));
    writeFileAtomically(id + QStringLiteral(".json"), QJsonDocument(o).toJson());
}

bool SyncLinkStore::remove(const QString& notesFile) const
{
    const QString id = idOf(notesFile);
    QFile::remove(id + QStringLiteral(".json"));
    QFile::remove(id + QStringLiteral(".base"));
    return !QFile::exists(id + QStringLiteral(".json"));
}

} // namespace kestrova
