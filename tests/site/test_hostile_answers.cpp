// The feed and submission clients against a site that misbehaves: answers
// cut off, late, huge, or nested beyond reason.
#include "core/json/json_depth.h"
#include "core/site/wp_post_service.h"
#include "core/site/wp_posts_feed.h"
#include "site_test_util.h"
#include "support/debug_log_capture.h"
#include "support/future_wait.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>

using namespace kestrova;
using namespace kestrova::test;

namespace {

constexpr qsizetype kTenMegabytes = 10 * 1024 * 1024;

QByteArray nested(int levels, const QByteArray& inside = {})
{
    return QByteArray(levels, '[') + inside + QByteArray(levels, ']');
}

// Runs a fetch to its end; nullopt and the failure's message when it failed.
std::optional<QList<WpPost>> fetch(const DemoSite& site, QString* error, int timeoutMs = 60000)
{
    QNetworkAccessManager nam;
    const QFuture<WpPostList> future = fetchWpPosts(nam, site.baseUrl());
    if (!waitForFuture(future, timeoutMs)) {
        *error = QStringLiteral("timed out");
        return std::nullopt;
    }
    return wpPostsResult(future, error);
}

struct SubmitOutcome {
    std::optional<int> status;
    QString error;
};

SubmitOutcome submit(const Settings& s)
{
    QNetworkAccessManager nam;
    QFuture<int> future = submitPost(nam, s, QStringLiteral("01.05.2024.10.11.12.28"),
                                     QStringLiteral("https://www.example.de/seite"), QStringLiteral("\"Seite\""),
                                     QStringLiteral("Bemerkung"), QStringLiteral("publish"));
    SubmitOutcome o;
    if (!waitForFuture(future, 60000)) {
        o.error = QStringLiteral("timed out");
        return o;
    }
    try {
        o.status = future.result();
    } catch (const SubmitError& e) {
        o.error = e.message();
    }
    return o;
}

// Runs the event loop until `nam` has finished one reply (or the time is up).
bool waitForReply(QNetworkAccessManager& nam, int timeoutMs)
{
    QEventLoop loop;
    bool finished = false;
    QObject::connect(&nam, &QNetworkAccessManager::finished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    return finished;
}

} // namespace

TEST(HostileFeed, EveryBrokenAnswerFailsCleanlyAndInTime)
{
    DemoSite site;
    const QByteArray onePost = R"([{"slug":"a","title":{"rendered":"T"}}])";
    struct Case {
        const char* name;
        HookAnswer answer;
        QString error; // expected message; empty: any message
    } cases[] = {
        {"cut after the headers", HookAnswer(200, onePost).closedAfter(0), {}},
        {"cut in the middle of 10 MB", HookAnswer(200, {}).garbage(kTenMegabytes).closedAfter(5 << 20), {}},
        {"10 MB of garbage", HookAnswer(200, {}).garbage(kTenMegabytes), {}},
        {"10 MB of garbage without content type", HookAnswer(200, {}, std::nullopt).garbage(kTenMegabytes), {}},
        {"10 MB of garbage with status 500", HookAnswer(500, {}).garbage(kTenMegabytes), kWpFetchStatusError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        site.setFeedAnswer(c.answer);
        QElapsedTimer clock;
        clock.start();
        QString error;
        EXPECT_FALSE(fetch(site, &error));
        EXPECT_NE(error, QStringLiteral("timed out"));
        EXPECT_FALSE(error.isEmpty());
        if (!c.error.isEmpty()) {
            EXPECT_EQ(error, c.error);
        }
        EXPECT_LT(clock.elapsed(), 30000) << "the failure took too long";
    }

    // The client is not left in a bad state: the next answer is read.
    site.setFeedAnswer(HookAnswer(200, onePost));
    QString error;
    const auto posts = fetch(site, &error);
    ASSERT_TRUE(posts) << error.toStdString();
    EXPECT_EQ(posts->size(), 1);
}

TEST(HostileFeed, NestingUpToTheLimitIsRead)
{
    // A feed item may carry odd members: deep nesting is read up to the
    // limit (the slug keeps its JSON text) and refused beyond it.
    const QByteArray deepSlug = R"([{"slug":)" + nested(kMaxJsonDepth - 2, "7") + "}]";
    const QList<WpPost> posts = parseWpPostsBody(deepSlug, QStringLiteral("application/json"));
    ASSERT_EQ(posts.size(), 1);
    EXPECT_EQ(posts[0].slug().toLatin1(), nested(kMaxJsonDepth - 2, "7"));

    // One level more is refused, and so is a body of 10 MB of brackets, at
    // once instead of after building ten million nested arrays.
    for (const QByteArray& tooDeep : {R"([{"slug":)" + nested(kMaxJsonDepth - 1, "7") + "}]",
                                      QByteArray(kTenMegabytes, '[')}) {
        QElapsedTimer clock;
        clock.start();
        try {
            parseWpPostsBody(tooDeep, QStringLiteral("application/json"));
            ADD_FAILURE() << "a feed nested deeper than the limit was read";
        } catch (const WpFetchError& e) {
            EXPECT_EQ(e.message(), QStringLiteral("JSON nested deeper than 512 levels"));
        }
        EXPECT_LT(clock.elapsed(), 2000);
    }
}

TEST(HostileFeed, PostFromADeeplyNestedItemKeepsItsSlugText)
{
    // Items that come from elsewhere than the feed parser have no depth limit.
    // 200000 levels overflow the stack of a recursive writer.
    const std::string slug = nested(200000, R"({"a":null,"b":[1,"x"]})").toStdString();
    const nlohmann::json item = nlohmann::json::parse(R"({"slug":)" + slug + "}");
    const WpPost post = WpPost::fromJson(item);
    EXPECT_TRUE(post.slug().toStdString() == slug) << "the slug is not the compact JSON text";
    EXPECT_TRUE(post.strURL() == post.slug());
}

TEST(HostileFeed, SlowAnswersArriveAndAbandonedFetchesAreHarmless)
{
    DemoSite site;
    site.setFeedAnswer(HookAnswer(200, R"([{"slug":"spaet"}])").delayed(1500));
    QString error;
    const auto posts = fetch(site, &error);
    ASSERT_TRUE(posts) << error.toStdString();
    EXPECT_EQ(posts->at(0).slug(), QStringLiteral("spaet"));

    // Nobody keeps the future: the answer still arrives and is dropped.
    {
        QNetworkAccessManager nam;
        (void)fetchWpPosts(nam, site.baseUrl());
        EXPECT_TRUE(waitForReply(nam, 15000));
    }

    // The manager goes away while the answer is still on its way.
    QFuture<WpPostList> orphan;
    {
        QNetworkAccessManager nam;
        orphan = fetchWpPosts(nam, site.baseUrl());
        QEventLoop loop;
        QTimer::singleShot(300, &loop, &QEventLoop::quit);
        loop.exec();
        EXPECT_FALSE(orphan.isFinished());
    }
    ASSERT_TRUE(waitForFuture(orphan, 15000));
    EXPECT_FALSE(wpPostsResult(orphan, &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(HostileSubmission, SlowAndBrokenAnswers)
{
    DemoSite site;
    DebugLogCapture log;
    site.setSubmitAnswer(HookAnswer(200, R"({"id":1,"status":"publish"})").delayed(1500));
    SubmitOutcome o = submit(site.settings());
    EXPECT_EQ(o.status, 200) << o.error.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("Beitrag erfolgreich gesendet: Status 200, Beitrag 1")));

    log.clear();
    for (const int cut : {0, 10}) {
        SCOPED_TRACE(cut);
        site.setSubmitAnswer(HookAnswer(200, QByteArray(1000, ' ') + R"({"id":1})").closedAfter(cut));
        o = submit(site.settings());
        EXPECT_FALSE(o.status);
        EXPECT_FALSE(o.error.isEmpty());
        EXPECT_FALSE(o.error.contains(site.key()));
    }
    EXPECT_TRUE(log.lines().isEmpty()) << "nothing is logged without a complete answer";
}

TEST(HostileSubmission, KeyIsComparedAsSentNotDecoded)
{
    // Keys are printable ASCII and may hold "%41": the site must take the
    // header as it came, not as a decoded URL.
    DemoSite site(DemoSiteOptions().withKey(QStringLiteral("Ab%41c%2Bd%zz%")));
    EXPECT_EQ(submit(site.settings()).status, 200);
    Settings decoded = site.settings();
    decoded.submissionKey = QStringLiteral("AbAc+d%zz%");
    EXPECT_EQ(submit(decoded).status, 401);
}
