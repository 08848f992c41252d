#pragma once
// When each post was last sent from here: the site's own "modified_gmt" of
// the answer to the last send, per site and post. A post whose
// "modified_gmt" is later than that was changed on the site since.
#include <QDateTime>
#include <QString>

#include <optional>

namespace kestrova {

// A JSON file {"<site base address>": {"<post id>": "<modified_gmt>", ...}},
// read afresh by every call and written at once and atomically, like the
// post id map beside it.
class PostSendLog {
public:
    explicit PostSendLog(QString filePath);

    const QString& filePath() const { return path_; }

    std::optional<QDateTime> lastSent(const QString& site, qint64 postId) const;
    // False when the file cannot be written.
    bool record(const QString& site, qint64 postId, const QDateTime& modifiedGmt);

private:
    QString path_;
};

// The log kept beside a post id map file: post-sends.json in its folder
// (for the default map $XDG_DATA_HOME/kestrova/post-sends.json).
QString postSendLogBeside(const QString& postIdMapFile);

// Whether the site's copy changed after the last send from here: true when
// both times are known and the site's is later.
bool changedOnSiteSince(const std::optional<QDateTime>& siteModified, const std::optional<QDateTime>& lastSent);

} // namespace kestrova
