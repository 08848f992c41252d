// The app's site clients against the demo site answering as an unmodified
// WordPress (--wordpress-shape: no /welcome or /list/, no strURL meta, slugs
// from the title, drafts only behind the sign-in) and, for comparison, as
// the Kestrova site it stands in for.
#include "core/config/settings.h"
#include "core/site/post_id_map.h"
#include "core/site/wp_post_service.h"
#include "core/site/wp_posts_feed.h"
#include "site_test_util.h"
#include "support/future_wait.h"

#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kestrova;
using namespace kestrova::test;

namespace {

// Options for a demo site started with the extra argument that gives it the WordPress shape. A
// default DemoSiteOptions starts the Kestrova site instead, which is how the slug test gets its
// comparison case.
DemoSiteOptions wordpressShape()
{
    DemoSiteOptions o;
    o.extraArgs << QStringLiteral("--wordpress-shape");
    return o;
}

// Runs the combined fetch to its end. The settings decide what comes back: with settings() the
// list holds published posts alone, with restSettings() the unpublished ones are in front. A
// timeout gives nullopt and leaves error untouched; any other failure goes through wpPostsResult.
// The manager is local, so the wait has to end before this returns.
std::optional<QList<WpPost>> postsOf(const Settings& settings, QString* error = nullptr)
{
    QNetworkAccessManager nam;
    const QFuture<WpPostList> f = fetchPostsWithUnpublished(nam, settings);
    if (!waitForFuture(f))
        return std::nullopt;
    return wpPostsResult(f, error);
}

// Publishes one fixed entry in which the title alone varies; the slug and source address expected
// by the caller follow from the constants here.
PublishResult publishedAs(const Settings& settings, const PostIdMap& map, const QString& title)
{
    QNetworkAccessManager nam;
    QFuture<PublishResult> f = publishEntry(nam, settings, map, QStringLiteral("01.02.2024.10.11.12.27"),
                                            QStringLiteral("http://127.0.0.1:8193/book/ch08-01-vectors.html"), title,
                                            QStringLiteral("Bemerkung"), QStringLiteral("publish"));
    // Waiting comes before result(), which blocks the thread without running the event loop that
    // network replies need.
    EXPECT_TRUE(waitForFuture(f));
    return f.result();
}

} // namespace

TEST(WordPressShape, HasNoWelcomeOrListPageButAHomeAndAPostIndex)
{
    DemoSite site(wordpressShape());
    EXPECT_EQ(site.get(QStringLiteral("/welcome")).status, 404);
    EXPECT_EQ(site.get(QStringLiteral("/list/")).status, 404);
    const HttpResult home = site.get(QStringLiteral("/"));
    EXPECT_EQ(home.status, 200);
    EXPECT_TRUE(home.body.contains("Startseite"));
    const HttpResult index = site.get(QStringLiteral("/?post_type=post"));
    EXPECT_EQ(index.status, 200);
    EXPECT_TRUE(index.body.contains("<ul id=\"posts\">"));
    // The feed's meta is WordPress's empty array, which the feed reads.
    const nlohmann::json feed = feedJson(site);
    // Stops the test before feed[0], since indexing a const JSON array past its end is undefined.
    ASSERT_FALSE(feed.empty());
    // The exact form matters: WpPost::fromJson takes an empty array as no meta but refuses an
    // array with elements.
    EXPECT_EQ(feed[0]["meta"], nlohmann::json::array());
}

TEST(WordPressShape, EveryPostOpensAnAbsoluteAddressAndDraftsNeedTheSignIn)
{
    DemoSite site(wordpressShape());
    const std::optional<QList<WpPost>> published = postsOf(site.settings());
    ASSERT_TRUE(published);
    ASSERT_FALSE(published->isEmpty());
    for (const WpPost& post : *published) {
        SCOPED_TRACE(post.slug().toStdString());
        // With no strURL meta and a slug made from the title, the address has to come from the
        // post's own link.
        EXPECT_TRUE(isAbsoluteWebAddress(postAddress(post))) << postAddress(post).toStdString();
        EXPECT_EQ(post.details().status, QStringLiteral("publish"));
    }

    // Signed in, the user's unpublished posts come first, with their status.
    const std::optional<QList<WpPost>> all = postsOf(site.restSettings());
    ASSERT_TRUE(all);
    // At least one unpublished post is needed, or the status branch of the loop below would check
    // nothing.
    ASSERT_GT(all->size(), published->size());
    // With 5 published posts and 7 in all this is 2: indexes 0 and 1 are checked for their status,
    // and index 2 is compared with published post 0.
    const qsizetype unpublished = all->size() - published->size();
    for (qsizetype i = 0; i < all->size(); ++i) {
        const QString status = all->at(i).details().status;
        if (i < unpublished)
            EXPECT_TRUE(status == QLatin1String("draft") || status == QLatin1String("pending")
                        || status == QLatin1String("future"))
                << status.toStdString();
        else
            EXPECT_EQ(all->at(i), published->at(i - unpublished));
    }

    // A wrong password costs the drafts, not the published posts.
    Settings wrong = site.restSettings();
    wrong.appPassword = QStringLiteral("falsch falsch falsch");
    const std::optional<QList<WpPost>> feedOnly = postsOf(wrong);
    ASSERT_TRUE(feedOnly);
    // The whole lists are compared, so a failed sign-in may neither drop nor reorder a published
    // post.
    EXPECT_EQ(*feedOnly, *published);
    // Without the sign-in the site refuses them.
    EXPECT_NE(site.get(QStringLiteral("/wp-json/wp/v2/posts?status=draft,pending,future&context=edit")).status, 200);
}

TEST(WordPressShape, TheSlugIsLeftToWordPressUnlessTheSiteKeepsTheAddressMeta)
{
    struct Case {
        const char* name;
        // Picks the site's shape and, negated, tells whether the request is expected to carry a
        // slug.
        bool wordpress;
        const char* slug;
    } cases[] = {
        {"unmodified WordPress: slug from the title", true, "vektoren-in-rust"},
        {"the Kestrova site: the address as slug", false, "http-127-0-0-1-8193-book-ch08-01-vectors-html"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DemoSite site(c.wordpress ? wordpressShape() : DemoSiteOptions());
        // A fresh directory for each case, so no ids from the previous site are in the map.
        QTemporaryDir dir;
        const PostIdMap map(dir.filePath(QStringLiteral("post-ids.json")));
        // Forgets what was recorded so far, so that the requests read below stem from this
        // publish.
        site.clearRestRequests();
        const PublishResult result = publishedAs(site.restSettings(), map, QStringLiteral("\"Vektoren in Rust\""));
        ASSERT_TRUE(result.ok) << result.error.toStdString();

        const QList<QVariantMap> requests = site.restRequests();
        ASSERT_FALSE(requests.isEmpty());
        // The last request is taken as the one that carried the post, whatever was sent before it.
        const nlohmann::json body = nlohmann::json::parse(requests.last().value(QStringLiteral("body")).toString().toStdString());
        EXPECT_EQ(body.contains("slug"), !c.wordpress);
        const nlohmann::json feed = feedJson(site);
        // Looks the post up by the id the publish returned, so its place in the feed does not
        // matter.
        const auto stored = std::find_if(feed.begin(), feed.end(),
                                         [&](const nlohmann::json& p) { return p["id"] == result.postId; });
        ASSERT_NE(stored, feed.end());
        EXPECT_EQ((*stored)["slug"], c.slug);
        // The source page stays findable in the post id map.
        EXPECT_EQ(map.sourceOf(site.baseUrl(), result.postId),
                  QStringLiteral("http://127.0.0.1:8193/book/ch08-01-vectors.html"));
    }
}
