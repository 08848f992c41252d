// The site's clients end every request within its limits against a site
// that never answers, drips or sends without end (servers of our own on
// loopback), and say why.
#include "core/config/settings.h"
#include "core/site/post_id_map.h"
#include "core/site/wp_post_service.h"
#include "core/site/wp_posts_feed.h"
#include "support/future_wait.h"
#include "support/hostile_server.h"

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kestrova;
using namespace kestrova::test;
using Mode = HostileServer::Mode;

namespace {

// Short times for the site's requests while a test runs.
struct ShortTimes {
    // The values come back in the reason texts of kPeers ("0.6 s", "1.5 s"), so the two places
    // change together. The idle time is the shorter one: a silent peer meets it first, while a
    // dripping peer keeps sending and runs into the deadline.
    ShortTimes()
    {
        qputenv("KESTROVA_NET_DEADLINE", "1.5");
        qputenv("KESTROVA_NET_IDLE", "0.6");
    }
    // Runs also when an ASSERT leaves the test early, so the short times do not reach later tests
    // of the same process.
    ~ShortTimes()
    {
        qunsetenv("KESTROVA_NET_DEADLINE");
        qunsetenv("KESTROVA_NET_IDLE");
    }
};

// One way of not answering, with the limit that must end it. The reason is compared with
// startsWith, so text may follow it, as after "größer als 16 MB".
struct Peer {
    const char* name;
    Mode mode;
    QString reason; // the start of the expected reason
} const kPeers[] = {
    {"silent", Mode::silent, QStringLiteral("Der Server hat 0.6 s lang nichts gesendet.")},
    {"dripping", Mode::drip, QStringLiteral("Keine vollständige Antwort innerhalb von 1.5 s.")},
    {"endless", Mode::endless, QStringLiteral("Die Antwort ist größer als 16 MB")},
};

// Fills in the sign-in of both methods, the key for the endpoint and user and password for REST. A
// REST send without user or password fails before any request and would not meet the server at
// all.
Settings siteAt(const HostileServer& server, PublishMethod method)
{
    Settings s;
    s.siteBaseUrl = server.baseUrl();
    s.publishMethod = method;
    s.submissionKey = QStringLiteral("geheimer-schluessel");
    s.wpUser = QStringLiteral("autor");
    s.appPassword = QStringLiteral("abcd efgh ijkl");
    return s;
}

} // namespace

TEST(SiteRequestBounds, TheFeedEndsWithTheLimitsReason)
{
    ShortTimes times;
    for (const Peer& peer : kPeers) {
        SCOPED_TRACE(peer.name);
        HostileServer server(peer.mode, 100);
        QNetworkAccessManager nam;
        QElapsedTimer clock;
        clock.start();
        const QFuture<WpPostList> future = fetchWpPosts(nam, server.baseUrl());
        ASSERT_TRUE(waitForFuture(future, 30000)) << "the fetch never ended";
        // Far above the 1.5 s deadline to leave room for a slow machine, yet below the 30 s after
        // which the wait itself gives up.
        EXPECT_LT(clock.elapsed(), 10000);
        QString error;
        EXPECT_FALSE(wpPostsResult(future, &error));
        EXPECT_TRUE(error.startsWith(peer.reason)) << error.toStdString();
    }
}

TEST(SiteRequestBounds, PublishingEndsWithEitherMethod)
{
    ShortTimes times;
    QTemporaryDir dir;
    const PostIdMap ids(dir.filePath(QStringLiteral("post-ids.json")));
    for (const PublishMethod method : {PublishMethod::endpoint, PublishMethod::rest}) {
        for (const Peer& peer : kPeers) {
            SCOPED_TRACE(std::string(peer.name) + " / " + publishMethodName(method).toStdString());
            HostileServer server(peer.mode, 100);
            const Settings settings = siteAt(server, method);
            QNetworkAccessManager nam;
            QElapsedTimer clock;
            clock.start();
            QFuture<PublishResult> future =
                publishEntry(nam, settings, ids, QStringLiteral("01.05.2024.10.11.12.28"),
                             QStringLiteral("https://www.example.de/seite"), QStringLiteral("\"Seite\""),
                             QStringLiteral("Bemerkung"), QStringLiteral("publish"));
            ASSERT_TRUE(waitForFuture(future, 30000)) << "the send never ended";
            EXPECT_LT(clock.elapsed(), 10000);
            try {
                // The future hands on the exception of the send here. Coming back normally means
                // that a send without a whole answer counted as done; ADD_FAILURE notes that and
                // lets the other peers run.
                future.result();
                ADD_FAILURE() << "a send without an answer succeeded";
            } catch (const SubmitError& e) {
                EXPECT_TRUE(e.message().startsWith(peer.reason)) << e.message().toStdString();
                EXPECT_FALSE(e.message().contains(settings.submissionKey));
            }
        }
    }
}
