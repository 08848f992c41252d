// The post id map follows a note through its edits: its post is kept under
// the note's id, posts kept by older maps (under the key of the wording
// they were sent from, or under the plain id) are found and moved, and
// twins of an old file keep posts of their own. Against the demo site: an
// edited note published again updates its one post.
#include "core/site/post_id_map.h"
#include "core/config/settings.h"
#include "core/notes/notes_document.h"
#include "core/site/wp_post_service.h"
#include "core/store/notes_store.h"
#include "site_test_util.h"
#include "support/future_wait.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kestrova;
using namespace kestrova::test;
using nlohmann::json;

namespace {

const QString kSite = QStringLiteral("https://blog.example/");
const QDateTime kWhen(QDate(2024, 3, 14), QTime(9, 5, 7));

NoteEntryList entriesOf(std::initializer_list<std::pair<const char*, const char*>> notes)
{
    QString doc;
    for (const auto& [address, note] : notes)
        doc += buildNoteEntry(kWhen, QString::fromUtf8(address), QStringLiteral("T"), QString::fromUtf8(note));
    return splitNotesDocument(doc);
}

QString hashedKey(const NoteEntry& e)
{
    return postKeyOf(e.id, e.address, e.title, e.comment);
}

json siteOfFile(const QString& path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return json::parse(f.readAll().toStdString()).value(kSite.toStdString(), json::object());
}

} // namespace

TEST(PostIdMapKeys, OlderKeysAreFoundAndMovedToTheNoteId)
{
    const NoteEntryList now = entriesOf({{"https://a.example/", "jetzt"}});
    const NoteEntryList before = entriesOf({{"https://a.example/", "vorher"}});
    const QString id = now[0].id;
    const PostMapKey key = postMapKeyOf(now, 0);
    EXPECT_EQ(key.key, id);

    const struct {
        const char* name;
        std::vector<std::pair<QString, qint64>> older;
        std::optional<qint64> found;
        std::vector<std::string> left; // older keys that stay after the post moved
    } cases[] = {
        {"none", {}, std::nullopt, {}},
        {"the plain id", {{id, 7}}, 7, {}},
        {"the key of the wording it has now", {{hashedKey(now[0]), 8}}, 8, {}},
        {"the key of an earlier wording", {{hashedKey(before[0]), 9}}, 9, {}},
        // Each edit made a post of its own before: the newest is the note's.
        {"two earlier wordings", {{hashedKey(before[0]), 11}, {id + QStringLiteral("#00000000000000aa"), 12}}, 12,
         {hashedKey(before[0]).toStdString()}},
        {"another note's key", {{QStringLiteral("01.01.2020.10.00.00.19#00000000000000aa"), 5}}, std::nullopt,
         {"01.01.2020.10.00.00.19#00000000000000aa"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        PostIdMap map(dir.filePath(QStringLiteral("post-ids.json")));
        for (const auto& [k, post] : c.older)
            ASSERT_TRUE(map.remember(kSite, k, post));
        EXPECT_EQ(map.find(kSite, key), c.found);
        if (!c.found)
            continue;
        ASSERT_TRUE(map.remember(kSite, key, *c.found, QStringLiteral("https://a.example/")));
        EXPECT_EQ(map.find(kSite, id), c.found);
        EXPECT_EQ(map.sourceOf(kSite, *c.found), QStringLiteral("https://a.example/"));
        std::vector<std::string> left;
        const json ofSite = siteOfFile(map.filePath());
        for (const auto& [k, v] : ofSite.items())
            if (k != id.toStdString() && k != "sources")
                left.push_back(k);
        EXPECT_EQ(left, c.left);
        // Forgetting the post (deleted on the site) leaves none for the note.
        ASSERT_TRUE(map.forget(kSite, key));
        EXPECT_EQ(map.find(kSite, key), c.left.empty() ? std::nullopt : std::optional<qint64>(11));
    }
}

TEST(PostIdMapKeys, TwinsKeepPostsOfTheirOwn)
{
    // Saved in one second for addresses of equal length: one id.
    const NoteEntryList twins = entriesOf({{"https://a.example/", "erste"}, {"https://b.example/", "zweite"}});
    ASSERT_EQ(twins[0].id, twins[1].id);
    const PostMapKey first = postMapKeyOf(twins, 0);
    const PostMapKey second = postMapKeyOf(twins, 1);
    EXPECT_EQ(first.key, hashedKey(twins[0]));
    EXPECT_EQ(first.legacy, twins[0].id); // only the first was ever published under the plain id
    EXPECT_EQ(second.key, hashedKey(twins[1]));
    EXPECT_TRUE(second.legacy.isEmpty());
    EXPECT_TRUE(first.earlierWordings.isEmpty() && second.earlierWordings.isEmpty());

    QTemporaryDir dir;
    PostIdMap map(dir.filePath(QStringLiteral("post-ids.json")));
    ASSERT_TRUE(map.remember(kSite, twins[0].id, 3));
    EXPECT_EQ(map.find(kSite, first), 3);
    EXPECT_EQ(map.find(kSite, second), std::nullopt);
}

TEST(PostIdMapKeys, AnEditedNotePublishedAgainUpdatesItsOnePost)
{
    DemoSite site;
    QTemporaryDir dir;
    const PostIdMap map(dir.filePath(QStringLiteral("post-ids.json")));
    const Settings s = site.restSettings();
    NotesStore store(s);
    store.adoptDocument(buildNoteEntry(kWhen, QStringLiteral("https://a.example/"), QStringLiteral("Seite"),
                                       QStringLiteral("Erste Fassung")));
    auto publish = [&]() {
        QNetworkAccessManager nam;
        const NoteEntry& e = store.entries()[0];
        const QFuture<PublishResult> f = publishEntry(nam, s, map, e.id, e.address, e.title, e.comment,
                                                      QStringLiteral("publish"), postMapKeyOf(store.entries(), 0));
        EXPECT_TRUE(waitForFuture(f));
        return f.result();
    };
    const PublishResult made = publish();
    ASSERT_EQ(made.status, 201);
    ASSERT_TRUE(store.editEntryAt(0, kWhen.addDays(1), std::nullopt, QStringLiteral("Zweite Fassung")));
    const PublishResult updated = publish();
    EXPECT_EQ(updated.status, 200);
    EXPECT_EQ(updated.postId, made.postId);
    int posts = 0;
    for (const QVariantMap& p : site.storedPosts()) {
        if (p.value(QStringLiteral("meta")).toMap().value(QStringLiteral("strId")) != store.entries()[0].id)
            continue;
        ++posts;
        EXPECT_TRUE(p.value(QStringLiteral("content")).toString().contains(QStringLiteral("Zweite Fassung")));
    }
    EXPECT_EQ(posts, 1);
}
