/*
 * Keeps, per site and post id, the time of the last send as WordPress GMT text in a JSON file, and
 * compares such times. record writes the text with wpDateGmt and lastSent reads it back with
 * parseWpDateGmt, so times are kept to whole seconds.
 */
#include "core/site/post_send_log.h"

#include "core/config/private_files.h"

#include "core/json/json_read.h"
#include "core/site/post_draft.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace kestrova {
namespace {

// The log's object: per site, per post id, the "modified_gmt" last sent.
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

PostSendLog::PostSendLog(QString filePath) : path_(std::move(filePath)) {}

std::optional<QDateTime> PostSendLog::lastSent(const QString& site, qint64 postId) const
{
    const nlohmann::json log = readLog(path_);
    return parseWpDateGmt(jsonText(jsonMember(jsonMember(log, site.toStdString()), std::to_string(postId))));
}

bool PostSendLog::record(const QString& site, qint64 postId, const QDateTime& modifiedGmt)
{
    nlohmann::json log = readLog(path_);
    // Indexing adds a null member for a new site; the check below turns it into an object, and the
    // reference writes straight into `log`.
    nlohmann::json& ofSite = log[site.toStdString()];
    if (!ofSite.is_object())
        ofSite = nlohmann::json::object();
    ofSite[std::to_string(postId)] = wpDateGmt(modifiedGmt).toStdString();
    return writePrivateFile(path_, jsonIndented(log));
}

QString postSendLogBeside(const QString& postIdMapFile)
{
    return QFileInfo(postIdMapFile).dir().filePath(QStringLiteral("post-sends.json"));
}

bool changedOnSiteSince(const std::optional<QDateTime>& siteModified, const std::optional<QDateTime>& lastSent)
{
    // Both optionals are tested before they are dereferenced. Equal times count as unchanged:
    // 10:00:05 against 10:00:05 is false, 10:00:06 against it true.
    return siteModified && lastSent && *siteModified > *lastSent;
}

} // namespace kestrova
