#include "core/site/post_id_map.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStandardPaths>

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

QString defaultPostIdMapFile()
{
    // The app's AppDataLocation ("kestrova" without an organisation name),
    // whatever the name of the running program.
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/kestrova/post-ids.json");
}

} // namespace kestrova
