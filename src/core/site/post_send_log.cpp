#include "core/site/post_send_log.h"

#include "core/site/post_draft.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace kestrova {
namespace {

QJsonObject readLog(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QJsonDocument doc = QJsonDocument::fromJson(file.read(4 * 1024 * 1024));
    return doc.isObject() ? doc.object() : QJsonObject();
}

} // namespace

PostSendLog::PostSendLog(QString filePath) : path_(std::move(filePath)) {}

std::optional<QDateTime> PostSendLog::lastSent(const QString& site, qint64 postId) const
{
    return parseWpDateGmt(readLog(path_).value(site).toObject().value(QString::number(postId)).toString());
}

bool PostSendLog::record(const QString& site, qint64 postId, const QDateTime& modifiedGmt)
{
    QJsonObject log = readLog(path_);
    QJsonObject ofSite = log.value(site).toObject();
    ofSite.insert(QString::number(postId), wpDateGmt(modifiedGmt));
    log.insert(site, ofSite);
    if (!QDir().mkpath(QFileInfo(path_).absolutePath()))
        return false;
    QSaveFile file(path_);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(QJsonDocument(log).toJson(QJsonDocument::Indented));
    return file.commit();
}

QString postSendLogBeside(const QString& postIdMapFile)
{
    return QFileInfo(postIdMapFile).dir().filePath(QStringLiteral("post-sends.json"));
}

bool changedOnSiteSince(const std::optional<QDateTime>& siteModified, const std::optional<QDateTime>& lastSent)
{
    return siteModified && lastSent && *siteModified > *lastSent;
}

} // namespace kestrova
