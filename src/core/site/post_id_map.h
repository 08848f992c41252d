#pragma once
// Which WordPress post each note entry became, per site: the REST method
// updates that post instead of making a second one.
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

namespace kestrova {

// A JSON file {"<site base address>": {"<entry id>": <post id>, ...}, ...}.
// Every call reads the file afresh and every change is written at once and
// atomically (a temporary file renamed over it), so the app and the CLI can
// share it. A missing or unreadable file counts as empty; an unreadable one
// is only replaced by the next change.
class PostIdMap {
public:
    explicit PostIdMap(QString filePath);

    const QString& filePath() const { return path_; }

    std::optional<qint64> find(const QString& site, const QString& entryId) const;
    // False when the file cannot be written (the map is unchanged then).
    bool remember(const QString& site, const QString& entryId, qint64 postId);
    bool forget(const QString& site, const QString& entryId);

private:
    QString path_;
};

// A post id as JSON gives it: a positive whole number; nullopt for any
// other value.
std::optional<qint64> postIdFromJson(const nlohmann::json& value);

// The map in the app's data folder (QStandardPaths::AppDataLocation of the
// app, "kestrova"): $XDG_DATA_HOME/kestrova/post-ids.json, XDG_DATA_HOME
// defaulting to ~/.local/share. The CLI uses the same file.
QString defaultPostIdMapFile();

} // namespace kestrova
