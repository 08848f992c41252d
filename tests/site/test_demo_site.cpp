// The demo site: submission endpoint, feed, pages, persistence and hooks.
#include "site_test_util.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace kestrova::test;
using nlohmann::json;

namespace {

// Sends the same valid submission with different key headers, so the status depends on the header
// alone.
TEST(DemoSiteSubmission, AcceptsOnlyTheConfiguredKey)
{
    // Characters that HTTP libraries like to decode or fold must be compared as sent.
    DemoSite site(DemoSiteOptions().withKey(QStringLiteral("k%41+y\"Z'%zz;=,x!~")));
    const QByteArray key = site.key().toUtf8();
    QByteArray sameLength = key;
    // Changes one character whatever it was: here index 5 is 'y' and becomes 'x'. The length stays
    // the same, so only a comparison of the content can refuse this key.
    sameLength[5] = sameLength[5] == 'x' ? 'y' : 'x';
    // In the decoded row %41 has become "A", while "%zz" stays because it is no valid escape. An
    // empty QByteArray sends the header without a value, and std::nullopt sends no header at all.
    struct Case {
        const char* name;
        std::optional<QByteArray> header;
        int status;
    } cases[] = {
        {"right key", key, 200},
        {"one character differs", sameLength, 401},
        {"key with a character more", key + "x", 401},
        {"key cut short", key.left(key.size() - 1), 401},
        {"percent escape decoded", QByteArray("kA+y\"Z'%zz;=,x!~"), 401},
        {"empty header", QByteArray(), 401},
        {"no header", std::nullopt, 401},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const HttpResult r = submitRaw(site, submissionJson("k", "publish"), c.header);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.header("Content-Type"), "application/json; charset=UTF-8");
        // No answer may repeat the configured key, neither the accepted one nor a refusal.
        EXPECT_FALSE(r.body.contains(key));
        if (c.status == 401) {
            EXPECT_EQ(json::parse(r.body.toStdString()).value("code", ""), "rest_forbidden");
        }
    }
}

// The empty header is the important case: compared plainly with a key that is not set, it would
// match. Having no key must therefore mean that nothing is accepted.
TEST(DemoSiteSubmission, WithoutAConfiguredKeyEverySubmissionIsRefused)
{
    DemoSite site(DemoSiteOptions().withoutKey());
    EXPECT_EQ(submitRaw(site, submissionJson("a", "publish"), QByteArray()).status, 401);
    EXPECT_EQ(submitRaw(site, submissionJson("a", "publish"), QByteArray("anything")).status, 401);
    EXPECT_EQ(submitRaw(site, submissionJson("a", "publish"), std::nullopt).status, 401);
}

TEST(DemoSiteSubmission, PublishShowsInTheFeedAtOnceDraftDoesNot)
{
    DemoSite site;
    const QByteArray key = site.key().toUtf8();
    // Both posts below use this address, so they can be told apart only by strId. The query part
    // shows that strURL is kept whole while the slug is rewritten.
    const std::string address = "https://www.example.de/seite?x=1";

    HttpResult r = submitRaw(site, submissionJson("id-pub", "publish", address, "Tom & <b>Jerry</b>"), key);
    ASSERT_EQ(r.status, 200);
    EXPECT_EQ(r.header("Content-Type"), "application/json; charset=UTF-8");
    const json published = json::parse(r.body.toStdString());
    EXPECT_EQ(published["status"], "publish");
    ASSERT_TRUE(published["id"].is_number_integer());

    r = submitRaw(site, submissionJson("id-draft", "draft", address), key);
    ASSERT_EQ(r.status, 200);
    EXPECT_EQ(json::parse(r.body.toStdString())["status"], "draft");

    json feed = feedJson(site);
    const json item = feedItemWithStrId(feed, "id-pub");
    ASSERT_FALSE(item.is_null());
    // The draft was submitted later but must not appear, so the published post is still at the
    // front, ahead of the seed posts.
    EXPECT_EQ(feed.front()["id"], published["id"]) << "newest first";
    EXPECT_EQ(item["id"], published["id"]);
    EXPECT_EQ(item["meta"]["strURL"], address) << "kept as sent";
    // Each run of punctuation becomes one hyphen, so "://" gives "-" and "?x=1" gives "-x-1".
    EXPECT_EQ(item["slug"], "https-www-example-de-seite-x-1");
    // The title is escaped exactly once: "&" becomes "&amp;" and "<b>" becomes "&lt;b&gt;".
    // Content and excerpt are wrapped in a paragraph that ends with a newline.
    EXPECT_EQ(item["title"]["rendered"], "Tom &amp; &lt;b&gt;Jerry&lt;/b&gt;");
    EXPECT_EQ(item["content"]["rendered"], "<p>Bemerkung</p>\n");
    EXPECT_EQ(item["excerpt"]["rendered"], "<p>Bemerkung</p>\n");
    EXPECT_TRUE(feedItemWithStrId(feed, "id-draft").is_null());

    // The same strId sent as draft takes the post off the feed again.
    ASSERT_EQ(submitRaw(site, submissionJson("id-pub", "draft", address), key).status, 200);
    feed = feedJson(site);
    EXPECT_TRUE(feedItemWithStrId(feed, "id-pub").is_null());
}

TEST(DemoSiteSubmission, MakesSlugsLikeWordPress)
{
    DemoSite site;
    const QByteArray key = site.key().toUtf8();
    // Letters outside ASCII are lowercased and written as percent escapes of their UTF-8 bytes,
    // and the slug ends at 200 characters. 150 "a" plus the 6 characters of "%c3%bc" leave room
    // for 44 "b". After 198 "a" the escape would reach 204, so it is dropped whole and not cut in
    // the middle.
    struct Case {
        std::string given;
        std::string slug; // "#id": the post id
    } cases[] = {
        {"https://www.example.de/seite", "https-www-example-de-seite"},
        {"  Hello,   World!! ", "hello-world"},
        {"https://www.grüße.de/Ä", "https-www-gr%c3%bc%c3%9fe-de-%c3%a4"},
        {"ÜBER Łódź Ελλάδα Москва", "%c3%bcber-%c5%82%c3%b3d%c5%ba-%ce%b5%ce%bb%ce%bb%ce%ac%ce%b4%ce%b1-%d0%bc%d0%be%d1%81%d0%ba%d0%b2%d0%b0"},
        {"A – B … C", "a-b-c"},
        {"50%_off__now", "50-off-now"},
        {"kein href gefunden", "kein-href-gefunden"},
        {"---", "#id"},
        {std::string(150, 'a') + "ü" + std::string(60, 'b'), std::string(150, 'a') + "%c3%bc" + std::string(44, 'b')},
        {std::string(198, 'a') + "ü", std::string(198, 'a')},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        // Each case needs a strId of its own, because sending a known strId again changes the
        // existing post. The 5 seed posts and 10 cases make 15, which fits into the 30 items that
        // feedJson() asks for.
        const std::string strId = "slug-" + std::to_string(n++);
        const HttpResult r = submitRaw(site, submissionJson(strId, "publish", c.given), key);
        ASSERT_EQ(r.status, 200);
        const json item = feedItemWithStrId(feedJson(site), strId);
        ASSERT_FALSE(item.is_null());
        // "---" leaves nothing to build a slug from, so the post id is used. It is known only
        // after submission and is therefore read from the feed item.
        const std::string expected = c.slug == "#id" ? std::to_string(item["id"].get<int>()) : c.slug;
        EXPECT_EQ(item["slug"], expected);
        EXPECT_LE(item["slug"].get<std::string>().size(), 200u);
    }
}

TEST(DemoSiteSubmission, RefusesMalformedRequestsAndKeepsRunning)
{
    DemoSite site;
    const QByteArray key = site.key().toUtf8();
    // All bodies go out with the right key, so a 400 is a verdict on the body. Except for the rows
    // that are no JSON object at all, each is a valid submission with a single defect.
    struct Case {
        const char* name;
        QByteArray body;
    } cases[] = {
        {"not JSON", "title=x"},
        {"JSON but not an object", "[]"},
        {"member missing", R"({"title":"t","content":"c","status":"publish","meta":{"strId":"i","strURL":"u"}})"},
        {"title of wrong type", R"({"title":5,"content":"c","status":"publish","slug":"s","meta":{"strId":"i","strURL":"u"}})"},
        {"unknown status", R"({"title":"t","content":"c","status":"pending","slug":"s","meta":{"strId":"i","strURL":"u"}})"},
        {"meta missing", R"({"title":"t","content":"c","status":"publish","slug":"s"})"},
        {"meta an array", R"({"title":"t","content":"c","status":"publish","slug":"s","meta":[]})"},
        {"strId of wrong type", R"({"title":"t","content":"c","status":"publish","slug":"s","meta":{"strId":1,"strURL":"u"}})"},
        {"truncated JSON", R"({"title":"t","content":)"},
        {"invalid UTF-8", "{\"title\":\"\xff\",\"content\":\"c\",\"status\":\"publish\",\"slug\":\"s\",\"meta\":{\"strId\":\"i\",\"strURL\":\"u\"}}"},
    };
    // One running site takes all the cases, so a body that brought it down would also fail the
    // requests that follow.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const HttpResult r = submitRaw(site, c.body, key);
        EXPECT_EQ(r.status, 400);
        EXPECT_EQ(r.header("Content-Type"), "application/json; charset=UTF-8");
    }

    // One byte over 1 MiB is refused; exactly 1 MiB is read (and judged).
    EXPECT_EQ(submitRaw(site, QByteArray(1024 * 1024 + 1, 'x'), key).status, 413);
    QByteArray padded = submissionJson("big", "publish");
    // JSON allows whitespace after the value, so the spaces bring the body to exactly 1048576
    // bytes without changing its meaning, and it is accepted.
    padded.append(QByteArray(1024 * 1024 - padded.size(), ' '));
    EXPECT_EQ(submitRaw(site, padded, key).status, 200);

    EXPECT_EQ(site.get(QStringLiteral("/does-not-exist")).status, 404);
    // The submission address answers POST only; a GET is treated like an unknown page.
    EXPECT_EQ(site.get(QStringLiteral("/submit-post/submit-post.php")).status, 404);
    EXPECT_EQ(site.get(QStringLiteral("/?p=999999")).status, 404);
    EXPECT_EQ(site.get(QStringLiteral("/__test/last-submission")).status, 200) << "hooks are on here";

    EXPECT_TRUE(site.isRunning());
    EXPECT_EQ(site.get(QStringLiteral("/welcome")).status, 200);
}

TEST(DemoSiteFeed, ServesTheSeedPostsLikeWordPress)
{
    DemoSite site;
    const HttpResult r = site.get(QStringLiteral("/wp-json/wp/v2/posts?_embed&per_page=30"));
    ASSERT_EQ(r.status, 200);
    EXPECT_EQ(r.header("Content-Type"), "application/json; charset=UTF-8");
    const json feed = json::parse(r.body.toStdString());
    ASSERT_TRUE(feed.is_array());
    ASSERT_EQ(feed.size(), 5u) << "the seeded draft stays hidden";
    // The dates are compared as strings, which gives the order in time as long as they share one
    // fixed-width format from year down to second. The comparison is strict, so two posts with
    // equal dates would fail.
    for (size_t i = 1; i < feed.size(); ++i)
        EXPECT_GT(feed[i - 1]["date"].get<std::string>(), feed[i]["date"].get<std::string>()) << "newest first";
    for (const auto& item : feed) {
        for (const char* m : {"id", "date", "slug", "status", "link", "title", "content", "excerpt"})
            EXPECT_TRUE(item.contains(m)) << m;
        EXPECT_EQ(item["status"], "publish");
        const std::string excerpt = item["excerpt"]["rendered"];
        EXPECT_EQ(excerpt.substr(0, 3), "<p>");
        // "</p>\n" is five characters long. An excerpt shorter than that would make substr()
        // throw, which fails the test too.
        EXPECT_EQ(excerpt.substr(excerpt.size() - 5), "</p>\n");
    }

    // The seed posts are told apart by their content, not by position. The counters and flags
    // collect over the whole feed and are checked after the loop: one post without meta, four
    // linking to the site's own pages, and each text feature found at least once.
    int withoutMeta = 0, ownPages = 0;
    bool umlauts = false, markupTitle = false, multiLine = false;
    const std::string base = site.baseUrl().toStdString();
    for (const auto& item : feed) {
        if (!item.contains("meta")) {
            ++withoutMeta;
            EXPECT_EQ(item["slug"], "https-www-example-de-seite");
        } else {
            const std::string url = item["meta"]["strURL"];
            // The links must start with the address this site is running at, so a seed with a
            // fixed host or port would not be counted.
            ownPages += url == base + "/welcome" || url == base + "/list/";
        }
        const std::string title = item["title"]["rendered"];
        umlauts |= title.find("Köln") != std::string::npos;
        // Both marks must occur in the same title; finding them in two different posts does not
        // count.
        markupTitle |= title.find("<em>") != std::string::npos && title.find("&#8220;") != std::string::npos;
        multiLine |= item["excerpt"]["rendered"].get<std::string>().find("Zeile<br />\n") != std::string::npos;
    }
    EXPECT_EQ(withoutMeta, 1);
    EXPECT_EQ(ownPages, 4);
    EXPECT_TRUE(umlauts);
    EXPECT_TRUE(markupTitle);
    EXPECT_TRUE(multiLine);
}

TEST(DemoSiteFeed, HonoursPerPageLikeWordPress)
{
    DemoSite site;
    const QByteArray key = site.key().toUtf8();
    // Eight posts on top of the five seeds make 13, more than the default page of 10 and fewer
    // than 30, so the limit and the full list can be told apart.
    for (int i = 0; i < 8; ++i)
        ASSERT_EQ(submitRaw(site, submissionJson("p" + std::to_string(i), "publish"), key).status, 200);
    // Values from 1 to 100 are valid, and 0, 101 and "abc" are refused, not clamped to the range.
    // The count is not looked at for refused queries.
    struct Case {
        const char* query;
        int status;
        size_t count;
    } cases[] = {
        {"", 200, 10}, {"?per_page=2", 200, 2}, {"?_embed&per_page=30", 200, 13}, {"?per_page=100", 200, 13},
        {"?per_page=0", 400, 0}, {"?per_page=101", 400, 0}, {"?per_page=abc", 400, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        const HttpResult r = site.get(QStringLiteral("/wp-json/wp/v2/posts") + QLatin1String(c.query));
        ASSERT_EQ(r.status, c.status);
        if (c.status == 200) {
            EXPECT_EQ(json::parse(r.body.toStdString()).size(), c.count);
        }
    }
}

TEST(DemoSiteStore, PostsSurviveARestartAndSeedsAreNotRepeated)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The data directory belongs to the test, not to the site, so its content is still there when
    // the site starts again.
    DemoSite site(DemoSiteOptions().withDataDir(dir.path()));
    const QByteArray key = site.key().toUtf8();
    const HttpResult r = submitRaw(site, submissionJson("keep", "publish", "https://www.example.de/ü"), key);
    ASSERT_EQ(r.status, 200);
    const int id = json::parse(r.body.toStdString())["id"];
    // Holds the seed posts and the new one. If the restart added the seeds again, the size
    // compared below would grow.
    const json before = feedJson(site);

    EXPECT_EQ(site.stop(), 0) << "SIGTERM ends the site cleanly";
    site.restart();
    const json after = feedJson(site);
    ASSERT_EQ(after.size(), before.size());
    const json item = feedItemWithStrId(after, "keep");
    ASSERT_FALSE(item.is_null());
    EXPECT_EQ(item["id"], id);
    EXPECT_EQ(item["meta"]["strURL"], "https://www.example.de/ü");

    // Ids must go on rising after the restart. Starting the count over could give a new post the
    // id of a stored one.
    const HttpResult next = submitRaw(site, submissionJson("next", "publish"), key);
    EXPECT_GT(json::parse(next.body.toStdString())["id"].get<int>(), id);
    // QDir::Hidden is needed so that leftovers whose names start with a dot are listed as well.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("posts.json")})
        << "no temporary files left behind";
}

TEST(DemoSiteStore, RefusesToStartOnACorruptFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile file(dir.filePath(QStringLiteral("posts.json")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("{not json");
    // Closing flushes the text to disk before the site reads it, and lets the same QFile be opened
    // again for reading below.
    file.close();
    // The site starts in the constructor, so the failed start arrives here as an exception. The
    // file must then hold the same bytes, so that damaged data is not replaced by fresh seeds.
    EXPECT_THROW(DemoSite(DemoSiteOptions().withDataDir(dir.path())), std::runtime_error);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "{not json") << "never overwritten";
}

TEST(DemoSitePages, WelcomeAndListPages)
{
    // The /embed page depends on this prefix: without one it answers 404, as the hooks test
    // checks.
    DemoSite site(DemoSiteOptions().withBlockedPrefix(QStringLiteral("https://www.youtube.com")));
    HttpResult r = site.get(QStringLiteral("/welcome"));
    ASSERT_EQ(r.status, 200);
    EXPECT_EQ(r.header("Content-Type"), "text/html; charset=UTF-8");
    const QString welcome = QString::fromUtf8(r.body);
    EXPECT_TRUE(welcome.contains(QStringLiteral("<title>Kestrova Demo – Willkommen</title>")));
    EXPECT_TRUE(welcome.contains(QStringLiteral("href=\"/list/\"")));
    EXPECT_TRUE(welcome.contains(QStringLiteral("href=\"/does-not-exist\"")));
    EXPECT_TRUE(welcome.contains(QStringLiteral("href=\"https://www.youtube.com/")));
    r = site.get(QStringLiteral("/embed"));
    ASSERT_EQ(r.status, 200);
    EXPECT_TRUE(r.body.contains("<iframe id=\"frame\" width=\"320\" height=\"180\" src=\"https://www.youtube.com/"));

    // Everything that comes from a submission is escaped on the list page.
    const QByteArray key = site.key().toUtf8();
    // The markup is in the address as well as in the title, and submissionJson() copies the
    // address into both slug and strURL, so all these fields are covered.
    ASSERT_EQ(submitRaw(site, submissionJson("x", "publish", "https://a.de/\"><script>x</script>",
                                             "<script>alert(1)</script>"), key).status, 200);
    ASSERT_EQ(submitRaw(site, submissionJson("hidden", "draft", "https://a.de/", "Nur Entwurf"), key).status, 200);
    r = site.get(QStringLiteral("/list/"));
    ASSERT_EQ(r.status, 200);
    const QString list = QString::fromUtf8(r.body);
    // This looks at the whole page, so the list page cannot have a plain script tag of its own
    // without breaking the test.
    EXPECT_FALSE(list.contains(QStringLiteral("<script>")));
    EXPECT_TRUE(list.contains(QStringLiteral("&lt;script&gt;alert(1)&lt;/script&gt;")));
    EXPECT_TRUE(list.contains(QStringLiteral("Grüße aus Köln")));
    EXPECT_FALSE(list.contains(QStringLiteral("Nur Entwurf")));
    EXPECT_FALSE(list.contains(QStringLiteral("Ein Entwurf")));
}

TEST(DemoSiteHooks, ExistOnlyWithTheirFlag)
{
    // Test hooks are on by default and have to be switched off here. The hook addresses must then
    // answer 404 for every method used, just like an unknown page.
    DemoSite site(DemoSiteOptions().withoutTestHooks());
    EXPECT_EQ(site.post(QStringLiteral("/__test/feed"), R"({"status":500})").status, 404);
    EXPECT_EQ(site.get(QStringLiteral("/__test/last-submission")).status, 404);
    EXPECT_EQ(site.get(QStringLiteral("/__test/last-feed-request")).status, 404);
    EXPECT_EQ(httpRequest("DELETE", site.baseUrl() + QStringLiteral("/__test/feed")).status, 404);
    EXPECT_EQ(site.get(QStringLiteral("/embed")).status, 404) << "no blocked prefix given";
}

TEST(DemoSiteHooks, FeedAnswersExactlyWhatWasSetUntilCleared)
{
    DemoSite site;
    // The length 2 is required because the first byte is zero and would otherwise end the string.
    // std::nullopt asks for an answer without a Content-Type header.
    site.setFeedAnswer(HookAnswer(503, QByteArray("\x00\xff", 2), std::nullopt));
    HttpResult r = site.get(QStringLiteral("/wp-json/wp/v2/posts"));
    EXPECT_EQ(r.status, 503);
    EXPECT_EQ(r.body, QByteArray("\x00\xff", 2));
    // Goes through the headers themselves to show that none was added by default. Case is ignored
    // because HTTP header names are not case-sensitive.
    bool hasContentType = false;
    for (const auto& [name, value] : r.headers)
        hasContentType |= name.compare("Content-Type", Qt::CaseInsensitive) == 0;
    EXPECT_FALSE(hasContentType);

    // The answer set above stays until it is cleared; after that the feed must be the normal one
    // again.
    site.clearFeedAnswer();
    r = site.get(QStringLiteral("/wp-json/wp/v2/posts"));
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.header("Content-Type"), "application/json; charset=UTF-8");

    // A bad hook request is refused with 400. In the second one the JSON escapes decode to a real
    // line break, which would begin another header line if it were copied into the answer.
    EXPECT_EQ(site.post(QStringLiteral("/__test/feed"), R"({"status":"x"})").status, 400);
    EXPECT_EQ(site.post(QStringLiteral("/__test/feed"), R"({"status":200,"contentType":"a\r\nX: y"})").status, 400);
}

} // namespace
