#include "core/site/post_id_map.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>

namespace kestrova {
namespace {

QJsonObject readMap(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QJsonDocument doc = QJsonDocument::fromJson(file.read(4 * 1024 * 1024));
    return doc.isObject() ? doc.object() : QJsonObject();
}

bool writeMap(const QString& path, const QJsonObject& map)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(QJsonDocument(map).toJson(QJsonDocument::Indented));
    return file.commit();
}

} // namespace

PostIdMap::PostIdMap(QString filePath) : path_(std::move(filePath)) {}

std::optional<qint64> PostIdMap::find(const QString& site, const QString& entryId) const
{
    const QJsonValue value = readMap(path_).value(site).toObject().value(entryId);
    if (!value.isDouble())
        return std::nullopt;
    const qint64 id = value.toInteger(-1);
    if (id <= 0)
        return std::nullopt;
    return id;
}

bool PostIdMap::remember(const QString& site, const QString& entryId, qint64 postId)
{
    QJsonObject map = readMap(path_);
    QJsonObject ofSite = map.value(site).toObject();
    ofSite.insert(entryId, postId);
    map.insert(site, ofSite);
    return writeMap(path_, map);
}

bool PostIdMap::forget(const QString& site, const QString& entryId)
{
    QJsonObject map = readMap(path_);
    QJsonObject ofSite = map.value(site).toObject();
    if (!ofSite.contains(entryId))
        return true;
    ofSite.remove(entryId);
    map.insert(site, ofSite);
    return writeMap(path_, map);
}

QString postKeyOf(const QString& entryId, const QString& address, const QString& title, const QString& comment)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const QString* part : {&address, &title, &comment}) {
        hash.addData(part->toUtf8());
        hash.addData(QByteArrayView("\n"));
    }
    return entryId + u'#' + QString::fromLatin1(hash.result().toHex().left(16));
}

PostMapKey postMapKeyOf(const NoteEntryList& entries, std::size_t index)
{
    const NoteEntry& entry = entries.at(index);
    const bool first = std::none_of(entries.begin(), entries.begin() + qsizetype(index),
                                    [&](const NoteEntry& e) { return e.id == entry.id; });
    return {postKeyOf(entry.id, entry.address, entry.title, entry.comment), first ? entry.id : QString()};
}

std::optional<qint64> PostIdMap::find(const QString& site, const PostMapKey& key) const
{
    if (const std::optional<qint64> id = find(site, key.key))
        return id;
    if (key.legacy.isEmpty())
        return std::nullopt;
    return find(site, key.legacy);
}

bool PostIdMap::remember(const QString& site, const PostMapKey& key, qint64 postId)
{
    QJsonObject map = readMap(path_);
    QJsonObject ofSite = map.value(site).toObject();
    if (!key.legacy.isEmpty())
        ofSite.remove(key.legacy);
    ofSite.insert(key.key, postId);
    map.insert(site, ofSite);
    return writeMap(path_, map);
}

bool PostIdMap::forget(const QString& site, const PostMapKey& key)
{
    QJsonObject map = readMap(path_);
    QJsonObject ofSite = map.value(site).toObject();
    if (!ofSite.contains(key.key) && (key.legacy.isEmpty() || !ofSite.contains(key.legacy)))
        return true;
    ofSite.remove(key.key);
    if (!key.legacy.isEmpty())
        ofSite.remove(key.legacy);
    map.insert(site, ofSite);
    return writeMap(path_, map);
}

QString defaultPostIdMapFile()
{
    // The app's AppDataLocation ("kestrova" without an organisation name),
    // whatever the name of the running program.
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/kestrova/post-ids.json");
}

} // namespace kestrova
