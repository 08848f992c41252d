/*
 * Maps note entries to WordPress post ids in a JSON file with one object per site, and works out
 * the key each entry gets. A lookup takes the site's object and tries the current key, then the
 * legacy one, then the keys of earlier wordings. A change edits a copy of that object, puts it
 * back into the whole map and writes the file. The methods share no state but the path, so each
 * call sees what the last write left.
 */
#include "core/site/post_id_map.h"

#include "core/config/private_files.h"

#include "core/json/json_depth.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>
#include <cmath>

namespace kestrova {
namespace {

using Json = nlohmann::json;

// UTF-8, the encoding the JSON library expects in its keys and texts.
std::string key(const QString& text)
{
    return text.toStdString();
}

// Gives an object in every case, so callers can look up and assign members without checking the
// type first.
Json readMap(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Json::object();
    const QByteArray text = file.read(4 * 1024 * 1024);
    try {
        Json map = parseJsonWithDepthLimit(std::string_view(text.constData(), std::size_t(text.size())));
        return map.is_object() ? map : Json::object();
    } catch (const std::exception&) {
        return Json::object();
    }
}

bool writeMap(const QString& path, const Json& map)
{
    const std::string text = map.dump(4) + '\n';
    return writePrivateFile(path, QByteArrayView(text.data(), qsizetype(text.size())));
}

// The object of `site` in the map (an empty one when it is none).
Json siteOf(const Json& map, const QString& site)
{
    // The result is a copy, so a caller that changes it must assign it back to the map under the
    // same site.
    const auto it = map.find(key(site));
    return it != map.end() && it->is_object() ? *it : Json::object();
}

} // namespace

std::optional<qint64> postIdFromJson(const Json& value)
{
    qint64 id = 0;
    if (value.is_number_integer()) {
        // An unsigned number above the qint64 range turns negative here and is refused by the sign
        // check below.
        id = value.get<qint64>();
    } else if (value.is_number_float()) {
        const double d = value.get<double>();
        // 12.0 gives 12, while 12.5 is refused. The range is tested before the cast because
        // converting a double that qint64 cannot hold is undefined.
        if (d != std::floor(d) || std::fabs(d) >= 9007199254740992.0) // whole, and exact in a double
            return std::nullopt;
        id = qint64(d);
    } else {
        return std::nullopt;
    }
    if (id <= 0)
        return std::nullopt;
    return id;
}

PostIdMap::PostIdMap(QString filePath) : path_(std::move(filePath)) {}

// Looks under exactly this key; older keys are tried only by the overload that takes a PostMapKey.
std::optional<qint64> PostIdMap::find(const QString& site, const QString& entryId) const
{
    const Json ofSite = siteOf(readMap(path_), site);
    const auto it = ofSite.find(key(entryId));
    return it != ofSite.end() ? postIdFromJson(*it) : std::nullopt;
}

bool PostIdMap::remember(const QString& site, const QString& entryId, qint64 postId)
{
    Json map = readMap(path_);
    Json ofSite = siteOf(map, site);
    ofSite[key(entryId)] = postId;
    map[key(site)] = std::move(ofSite);
    return writeMap(path_, map);
}

bool PostIdMap::forget(const QString& site, const QString& entryId)
{
    Json map = readMap(path_);
    Json ofSite = siteOf(map, site);
    // Nothing to remove counts as success, and the file is not rewritten.
    if (ofSite.erase(key(entryId)) == 0)
        return true;
    map[key(site)] = std::move(ofSite);
    return writeMap(path_, map);
}

QString postKeyOf(const QString& entryId, const QString& address, const QString& title, const QString& comment)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const QString* part : {&address, &title, &comment}) {
        hash.addData(part->toUtf8());
        // The line feed keeps neighbouring parts apart: "ab", "c" and "a", "bc" would otherwise
        // hash the same bytes.
        hash.addData(QByteArrayView("\n"));
    }
    return entryId + u'#' + QString::fromLatin1(hash.result().toHex().left(16));
}

PostMapKey postMapKeyOf(const NoteEntryList& entries, std::size_t index)
{
    const NoteEntry& entry = entries.at(index);
    const QString hashed = postKeyOf(entry.id, entry.address, entry.title, entry.comment);
    const auto sameId = [&](const NoteEntry& e) { return e.id == entry.id; };
    // Looks only before `index`, so exactly one entry of each id is the first.
    const bool first = std::none_of(entries.begin(), entries.begin() + qsizetype(index), sameId);
    const bool twin = !first || std::any_of(entries.begin() + qsizetype(index) + 1, entries.end(), sameId);
    // With the ids A, B, A, index 0 gets its hash with "A" as legacy key, index 2 its hash alone,
    // and index 1 the key "B" with its hash as legacy key and the prefix "B#". Twins get no
    // prefix, since "A#" would also match the key of the other twin.
    if (twin)
        return {hashed, first ? entry.id : QString(), QString()};
    return {entry.id, hashed, entry.id + u'#'};
}

namespace {

// The post `key` finds in the object of one site.
std::optional<qint64> findIn(const Json& ofSite, const PostMapKey& key)
{
    for (const QString* k : {&key.key, &key.legacy}) {
        if (k->isEmpty())
            continue;
        // The parameter `key` hides the function of that name, hence the qualified call.
        const auto it = ofSite.find(kestrova::key(*k));
        if (it == ofSite.end())
            continue;
        // A value that is no post id does not end the search; the next key is tried.
        if (const std::optional<qint64> id = postIdFromJson(*it))
            return id;
    }
    if (key.earlierWordings.isEmpty())
        return std::nullopt;
    const std::string prefix = kestrova::key(key.earlierWordings);
    std::optional<qint64> newest;
    for (auto it = ofSite.begin(); it != ofSite.end(); ++it) {
        if (it.key().compare(0, prefix.size(), prefix) != 0)
            continue;
        const std::optional<qint64> id = postIdFromJson(*it);
        // With "A#1…" at 12 and "A#2…" at 40 the answer is 40, whatever order the keys come in.
        if (id && (!newest || *id > *newest))
            newest = id;
    }
    return newest;
}

// Takes the older keys of `key` that hold `postId` out of `ofSite`; returns
// how many went.
std::size_t dropOlderKeys(Json& ofSite, const PostMapKey& key, std::optional<qint64> postId)
{
    std::size_t dropped = 0;
    // The legacy key goes whatever post it holds; only the keys matched by prefix must hold
    // `postId`.
    if (!key.legacy.isEmpty())
        dropped += ofSite.erase(kestrova::key(key.legacy));
    if (key.earlierWordings.isEmpty() || !postId)
        return dropped;
    const std::string prefix = kestrova::key(key.earlierWordings);
    for (auto it = ofSite.begin(); it != ofSite.end();) {
        // `postId` is set at this point, so a value that is no post id (nullopt) never matches and
        // stays.
        if (it.key().compare(0, prefix.size(), prefix) == 0 && postIdFromJson(*it) == postId) {
            // erase returns the element after the removed one, so only the other branch steps
            // forward.
            it = ofSite.erase(it);
            ++dropped;
        } else {
            ++it;
        }
    }
    return dropped;
}

} // namespace

std::optional<qint64> PostIdMap::find(const QString& site, const PostMapKey& key) const
{
    return findIn(siteOf(readMap(path_), site), key);
}

bool PostIdMap::remember(const QString& site, const PostMapKey& key, qint64 postId)
{
    return remember(site, key, postId, std::nullopt);
}

bool PostIdMap::forget(const QString& site, const PostMapKey& key)
{
    Json map = readMap(path_);
    Json ofSite = siteOf(map, site);
    // Must come before the erasing: the post id may stand only under a key that is about to go,
    // and dropOlderKeys needs it to pick the earlier wordings of the same post.
    const std::optional<qint64> found = findIn(ofSite, key);
    std::size_t removed = ofSite.erase(kestrova::key(key.key));
    removed += dropOlderKeys(ofSite, key, found);
    if (removed == 0)
        return true;
    map[kestrova::key(site)] = std::move(ofSite);
    return writeMap(path_, map);
}

std::optional<QString> PostIdMap::sourceOf(const QString& site, qint64 postId) const
{
    const Json ofSite = siteOf(readMap(path_), site);
    const auto sources = ofSite.find("sources");
    if (sources == ofSite.end() || !sources->is_object())
        return std::nullopt;
    // JSON keys are texts, so post 42 is looked up as "42".
    const auto it = sources->find(std::to_string(postId));
    if (it == sources->end() || !it->is_string())
        return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

bool PostIdMap::remember(const QString& site, const PostMapKey& key, qint64 postId,
                         const std::optional<QString>& sourcePage)
{
    Json map = readMap(path_);
    Json ofSite = siteOf(map, site);
    // Together with the next assignment this moves a post from an older key to the current one
    // within a single write.
    dropOlderKeys(ofSite, key, postId);
    ofSite[kestrova::key(key.key)] = postId;
    if (sourcePage) {
        // A member of another type is replaced, because indexing it by a text key below would
        // throw.
        if (!ofSite.contains("sources") || !ofSite["sources"].is_object())
            ofSite["sources"] = Json::object();
        ofSite["sources"][std::to_string(postId)] = kestrova::key(*sourcePage);
    }
    map[kestrova::key(site)] = std::move(ofSite);
    return writeMap(path_, map);
}

QString defaultPostIdMapFile()
{
    // The app's AppDataLocation ("kestrova" without an organisation name),
    // whatever the name of the running program.
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/kestrova/post-ids.json");
}

} // namespace kestrova
