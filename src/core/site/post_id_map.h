#pragma once
// Which WordPress post each note entry became, per site: the REST method
// updates that post instead of making a second one.
#include "core/notes/note_entry.h"

#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

namespace kestrova {

// Where the map keeps the post of one note. A note is known by its id (see
// note_identity.h), so its post follows it through its edits: `key` is the
// plain entry id. Only twins (entries of an old file that share an id) are
// told apart by their texts: their key is postKeyOf.
//
// Older maps kept posts under other keys, which are looked up in turn:
// `legacy` (for a note its postKeyOf of the wording it has now; for the
// first twin the plain id, under which only the first entry with an id was
// ever published), then, when `earlierWordings` is set ("<id>#"), any key
// that starts with it: the postKeyOf of a wording the note had before (the
// newest post, the highest id, when there are several). A post found there
// moves to `key` with the next change.
struct PostMapKey {
    QString key;
    QString legacy;
    QString earlierWordings;
};

// The key of a twin's post: "<entry id>#" and the first 16 hexadecimal
// digits of the SHA-256 of the UTF-8 of address, title and comment, each
// followed by a line feed. Two entries that share an id (saved in the same
// second for addresses of equal length, or merged from another copy) differ
// in their texts, so they never share a post.
QString postKeyOf(const QString& entryId, const QString& address, const QString& title, const QString& comment);

// The map key of the entry at `index` of `entries` (see PostMapKey): its id
// when no other entry has it, else its postKeyOf.
PostMapKey postMapKeyOf(const NoteEntryList& entries, std::size_t index);

// A JSON file {"<site base address>": {"<key>": <post id>, ...,
// "sources": {"<post id>": "<source page address>", ...}}, ...}: the page
// each post was written about stays findable here also where the site keeps
// no meta and the slug was left to WordPress. (No entry key is "sources":
// entry ids are dates.)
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

    // The same by the key of an entry (see PostMapKey).
    std::optional<qint64> find(const QString& site, const PostMapKey& key) const;
    bool remember(const QString& site, const PostMapKey& key, qint64 postId);
    bool forget(const QString& site, const PostMapKey& key);

    // The page a post was sent about; nullopt when none is kept.
    std::optional<QString> sourceOf(const QString& site, qint64 postId) const;
    // Remembers the post of an entry together with its source page (none:
    // the sources stay as they are).
    bool remember(const QString& site, const PostMapKey& key, qint64 postId, const std::optional<QString>& sourcePage);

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
