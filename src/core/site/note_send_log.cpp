#include "core/site/note_send_log.h"

#include "core/json/json_read.h"
#include "core/site/post_id_map.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace kestrova {
namespace {

// An unreadable or broken log is an empty one.
nlohmann::json readLog(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return nlohmann::json::object();
    nlohmann::json log = parseJsonOrNull(file.read(4 * 1024 * 1024));
    return log.is_object() ? log : nlohmann::json::object();
}

} // namespace

QString noteFingerprint(const QString& address, const QString& title, const QString& comment)
{
    const QString key = postKeyOf(QString(), address, title, comment);
    return key.mid(key.indexOf(QLatin1Char('#')) + 1);
}

NoteSendLog::NoteSendLog(QString filePath) : path_(std::move(filePath)) {}

std::optional<QString> NoteSendLog::lastSent(const QString& site, qint64 postId) const
{
    const QString sent = jsonText(jsonMember(jsonMember(readLog(path_), site.toStdString()), std::to_string(postId)));
    return sent.isEmpty() ? std::nullopt : std::optional<QString>(sent);
}

bool NoteSendLog::record(const QString& site, qint64 postId, const QString& fingerprint)
{
    nlohmann::json log = readLog(path_);
    nlohmann::json& ofSite = log[site.toStdString()];
    if (!ofSite.is_object())
        ofSite = nlohmann::json::object();
    ofSite[std::to_string(postId)] = fingerprint.toStdString();
    if (!QDir().mkpath(QFileInfo(path_).absolutePath()))
        return false;
    QSaveFile file(path_);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(jsonIndented(log));
    return file.commit();
}

QString noteSendLogBeside(const QString& postIdMapFile)
{
    return QFileInfo(postIdMapFile).dir().filePath(QStringLiteral("post-notes.json"));
}

} // namespace kestrova
