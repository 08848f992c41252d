// Network replies held to their limits, against servers of our own on
// loopback that stay silent, drip, send for ever or declare a huge body.
#include "core/net/bounded_reply.h"
#include "support/hostile_server.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>
#include <gtest/gtest.h>

#include <stdexcept>

using namespace kestrova;
using namespace kestrova::test;
using Mode = HostileServer::Mode;

namespace {

// 262144 bytes: far above the small complete answer, so it does not disturb the cases about time,
// yet soon reached by an endless body.
constexpr qint64 kCap = 256 * 1024;

// What fetch saw. called tells a handler that never ran from one that reported a result, which the
// result's fields alone could not show.
struct Ended {
    bool called = false;
    BoundedResult result;
    qint64 ms = 0;
};

// One GET through whenReplyEnds, the loop run until its handler ran.
Ended fetch(const QString& url, const RequestLimits& limits)
{
    QNetworkAccessManager nam;
    // Started before the request is sent, so that ms covers connecting as well as the wait for the
    // answer.
    QElapsedTimer clock;
    clock.start();
    Ended e;
    QEventLoop loop;
    // A way out should the handler never run: the loop then ends after 30 s with called still
    // false. The loop is the timer's context, so a pending timer does nothing once fetch has
    // returned.
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    whenReplyEnds(nam.get(QNetworkRequest(QUrl(url))), limits, [&](QNetworkReply&, const BoundedResult& r) {
        e.called = true;
        e.result = r;
        loop.quit();
    });
    loop.exec();
    e.ms = clock.elapsed();
    return e;
}

} // namespace

TEST(BoundedReply, EachLimitStopsItsKindOfPeerInTime)
{
    // 14 bytes long, so the last two cases set caps of 13 and 14 bytes, just below and exactly at
    // its size.
    const QByteArray small = R"([{"slug":"a"}])";
    // The limits stand in the order size cap, deadline, idle timeout. Where one time limit is to
    // strike, withinMs lies well below the other one: the silent server with 400 ms idle must end
    // within 3 s, long before its deadline of 10 s.
    struct Case {
        const char* name;
        Mode mode;
        RequestLimits limits;
        BoundFailure failure;
        qint64 withinMs;
    } cases[] = {
        {"silent server: the idle timeout", Mode::silent, {kCap, 10000, 400}, BoundFailure::idle, 3000},
        {"silent server: the deadline before the idle timeout", Mode::silent, {kCap, 500, 10000},
         BoundFailure::deadline, 3000},
        {"a byte every 100 ms never idles, the deadline ends it", Mode::drip, {kCap, 800, 400},
         BoundFailure::deadline, 3000},
        {"endless body: the size cap", Mode::endless, {kCap, 20000, 5000}, BoundFailure::tooLarge, 5000},
        {"a declared terabyte: refused on the headers", Mode::huge, {kCap, 20000, 5000}, BoundFailure::tooLarge,
         3000},
        {"a complete answer within every limit", Mode::answer, {kCap, 5000, 2000}, BoundFailure::none, 3000},
        {"a complete answer one byte over the cap", Mode::answer, {small.size() - 1, 5000, 2000},
         BoundFailure::tooLarge, 3000},
        {"a complete answer exactly at the cap", Mode::answer, {small.size(), 5000, 2000}, BoundFailure::none, 3000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HostileServer server(c.mode, 100, small);
        const Ended e = fetch(server.baseUrl() + QStringLiteral("/x"), c.limits);
        ASSERT_TRUE(e.called) << "the handler was never called";
        EXPECT_EQ(e.result.failure, c.failure) << e.result.error.toStdString();
        EXPECT_LT(e.ms, c.withinMs);
        // Holds for failures too: a body that ran over the cap must not be handed on with more
        // bytes than the cap allows.
        EXPECT_LE(e.result.body.size(), c.limits.maxAnswerBytes);
        if (c.failure == BoundFailure::none) {
            EXPECT_EQ(e.result.body, small);
            EXPECT_TRUE(e.result.error.isEmpty());
        } else {
            EXPECT_FALSE(e.result.error.isEmpty());
        }
    }
}

TEST(BoundedReply, ReasonsNameTheLimit)
{
    HostileServer silent(Mode::silent);
    // Times are given in seconds with a decimal point, so 1500 ms reads as 1.5 s. The other time
    // limit is 10 s in both silent cases, so the shorter one names the reason.
    EXPECT_EQ(fetch(silent.baseUrl(), {kCap, 10000, 1500}).result.error,
              QStringLiteral("Der Server hat 1.5 s lang nichts gesendet."));
    EXPECT_EQ(fetch(silent.baseUrl(), {kCap, 700, 10000}).result.error,
              QStringLiteral("Keine vollständige Antwort innerhalb von 0.7 s."));
    HostileServer endless(Mode::endless);
    EXPECT_EQ(fetch(endless.baseUrl(), {2 * 1024 * 1024, 20000, 5000}).result.error,
              QStringLiteral("Die Antwort ist größer als 2 MB und wurde abgebrochen."));
}

TEST(BoundedReply, WaitingInALocalLoopAndAHandlerThatThrows)
{
    HostileServer endless(Mode::endless);
    QNetworkAccessManager nam;
    // Declared after the manager and so destroyed before it. In the other order the manager would
    // delete the reply as its child, and the unique_ptr would delete it again.
    std::unique_ptr<QNetworkReply> reply(nam.get(QNetworkRequest(QUrl(endless.baseUrl()))));
    const BoundedResult r = waitForReply(*reply, {kCap, 20000, 5000});
    EXPECT_EQ(r.failure, BoundFailure::tooLarge);
    // The endless server would go on sending, so a finished reply shows that the transfer was
    // ended and not just left behind.
    EXPECT_TRUE(reply->isFinished());

    // A handler's exception stays in the handler's frame: the loop goes on
    // (were it to escape, Qt would end the process here).
    HostileServer ok(Mode::answer, 100, "[]");
    bool ran = false;
    QEventLoop loop;
    whenReplyEnds(nam.get(QNetworkRequest(QUrl(ok.baseUrl()))), {kCap, 5000, 2000},
                  [&](QNetworkReply&, const BoundedResult&) {
                      ran = true;
                      // Queued before the throw, as nothing after it runs. The quit is delivered
                      // only if the loop takes another turn after the exception.
                      QTimer::singleShot(0, &loop, &QEventLoop::quit);
                      throw std::runtime_error("handler failed");
                  });
    // Ends the loop after 10 s if the handler never ran, so the test fails on ran instead of
    // hanging.
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_TRUE(ran);
}

TEST(RequestLimits, TimesFromTheEnvironment)
{
    // Seconds in the variables become milliseconds: "0.5" gives 500 and " 1.25 ", blanks and all,
    // 1250. Empty, non-numeric, zero and negative values, and 3601, leave the base time as it is,
    // while 3600 is still taken.
    const RequestLimits base{100, 60000, 20000};
    struct Case {
        const char* deadline;
        const char* idle;
        int deadlineMs;
        int idleMs;
    } cases[] = {
        {"2", "0.5", 2000, 500},   {"", "", 60000, 20000},     {"abc", "-1", 60000, 20000},
        {"0", "3601", 60000, 20000}, {" 1.25 ", "3600", 1250, 3600000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.deadline) + " / " + c.idle);
        qputenv("KESTROVA_NET_DEADLINE", c.deadline);
        qputenv("KESTROVA_NET_IDLE", c.idle);
        const RequestLimits l = withEnvironmentTimes(base);
        EXPECT_EQ(l.deadlineMs, c.deadlineMs);
        EXPECT_EQ(l.idleMs, c.idleMs);
        EXPECT_EQ(l.maxAnswerBytes, 100);
    }
    // The environment belongs to the whole process: left set, the last case's times would reach
    // tests that run later.
    qunsetenv("KESTROVA_NET_DEADLINE");
    qunsetenv("KESTROVA_NET_IDLE");
}
