// Sending a note entry to the site as a post.
#include "core/site/wp_post_service.h"
#include "site_test_util.h"
#include "support/debug_log_capture.h"
#include "support/future_wait.h"

#include <QNetworkAccessManager>
#include <gtest/gtest.h>

using namespace kestrova;
using namespace kestrova::test;
using nlohmann::json;

namespace {

// The status code of a finished submission, or its failure's message.
struct Outcome {
    // Empty when the submission failed without an answer. An answer such as 401 or 500 is still a
    // status here, not an error.
    std::optional<int> status;
    QString error;
};

// Waits for the submission and sorts its end into a status or a message, so that tests can compare
// both without handling exceptions. Of the two members exactly one is filled, provided the
// exception's message is not empty.
Outcome finish(const QFuture<int>& f)
{
    Outcome o;
    if (!waitForFuture(f)) {
        o.error = QStringLiteral("timed out");
        return o;
    }
    QFuture<int> future = f;
    try {
        // Rethrows an exception stored in the future, which is why it stands inside the try block.
        future.waitForFinished();
        // A cancelled future finishes without a result, so the count is checked before result() is
        // called.
        if (future.resultCount() == 1)
            o.status = future.result();
        else
            o.error = QStringLiteral("no result");
    } catch (const SubmitError& e) {
        o.error = e.message();
    } catch (const std::exception& e) {
        // FailsWithoutAnAnswerAndNeverShowsTheKey looks for this prefix to notice a failure that
        // is not a SubmitError.
        o.error = QStringLiteral("unexpected error type: ") + QString::fromUtf8(e.what());
    }
    return o;
}

// Submits one fixed post where just the settings and the status vary. The manager lives until
// finish() has returned, so the request is not cut off by its destruction.
Outcome submit(const Settings& s, const QString& status = QStringLiteral("publish"))
{
    QNetworkAccessManager nam;
    return finish(submitPost(nam, s, QStringLiteral("2024-05-01 10:11:12 31"), QStringLiteral("https://www.example.de/seite"),
                             QStringLiteral("\"Seite\""), QStringLiteral("Bemerkung"), status));
}

// Searches inside the lines, so a key is also found in the middle of a longer message.
bool logMentions(const DebugLogCapture& log, const QString& text)
{
    for (const QString& line : log.lines())
        if (line.contains(text))
            return true;
    return false;
}

TEST(SubmitPost, SendsTheRequestByteForByte)
{
    DemoSite site;
    // Has to exist before the request goes out, or the success line checked at the end would be
    // missed.
    DebugLogCapture log;
    QNetworkAccessManager nam;
    const Outcome o = finish(submitPost(nam, site.settings(), QStringLiteral("2024-05-01 10:11:12 29"),
                                        QStringLiteral("https://www.grüße.de/\"ä\"?a=1&b=2"),
                                        QStringLiteral("\"Grüße – Köln\""), QStringLiteral("Zeile 1 Zeile 2 \\ / <b>"),
                                        QStringLiteral("draft")));
    ASSERT_EQ(o.status, 200) << o.error.toStdString();

    const auto req = site.lastSubmission();
    ASSERT_TRUE(req);
    EXPECT_EQ(req->requestLine, QStringLiteral("POST /submit-post/submit-post.php HTTP/1.1"));
    EXPECT_EQ(req->headerValues("Content-Type"), QList<QByteArray>{"application/json; charset=utf-8"});
    // Comparing with a one-element list also rules out a second header of the same name.
    EXPECT_EQ(req->headerValues("x-api-key"), QList<QByteArray>{site.key().toUtf8()});
    const qsizetype ct = req->headerIndex("Content-Type");
    const qsizetype key = req->headerIndex("x-api-key");
    // Header names are case-insensitive in HTTP, so the lower-case spelling has to be checked on
    // the stored name itself.
    EXPECT_EQ(req->headers[key].first, "x-api-key") << "the name goes out as written";
    EXPECT_LT(ct, key) << "Content-Type comes before x-api-key";

    // Pins the member order and the escaping: quotes and backslashes are escaped, while slashes
    // and non-ASCII letters go out as they are, in UTF-8. The address is sent twice, as slug and
    // as meta strURL.
    const QByteArray expected =
        R"({"title":"\"Grüße – Köln\"","content":"Zeile 1 Zeile 2 \\ / <b>","status":"draft",)"
        R"("slug":"https://www.grüße.de/\"ä\"?a=1&b=2","meta":{"strId":"2024-05-01 10:11:12 29",)"
        R"("strURL":"https://www.grüße.de/\"ä\"?a=1&b=2"}})";
    EXPECT_EQ(req->body, expected);
    // The body must follow the blank line directly; chunked encoding would put a size line between
    // them.
    EXPECT_TRUE(req->raw.endsWith("\r\n\r\n" + expected)) << "no transfer framing around the body";
    // The size is in bytes, not characters: each "ü" counts as two.
    EXPECT_EQ(req->headerValues("Content-Length"), QList<QByteArray>{QByteArray::number(expected.size())});

    const json answer = json::parse(feedJson(site).dump()); // the draft is stored but not shown
    EXPECT_TRUE(feedItemWithStrId(answer, "2024-05-01 10:11:12 29").is_null());
    EXPECT_TRUE(log.contains(QStringLiteral("Beitrag erfolgreich gesendet: Status 200, Beitrag 7")))
        << log.lines().join(QLatin1Char('\n')).toStdString();
    // The key was sent as a header, but no log line may repeat it.
    EXPECT_FALSE(logMentions(log, site.key()));
}

TEST(SubmitPost, ReturnsAndLogsEveryStatusCode)
{
    DemoSite site;
    Settings wrongKey = site.settings();
    wrongKey.submissionKey = randomTestKey();
    {
        DebugLogCapture log;
        const Outcome o = submit(wrongKey);
        EXPECT_EQ(o.status, 401) << o.error.toStdString();
        // Guards the access to lines()[0] and shows that one submission writes one line.
        ASSERT_EQ(log.lines().size(), 1);
        // The text in parentheses is the error code of the answer. A code such as rest_forbidden
        // is logged, while one of free text is left out, as a case below shows.
        EXPECT_EQ(log.lines()[0], QStringLiteral("Fehler: 401 (rest_forbidden)"));
        EXPECT_FALSE(logMentions(log, wrongKey.submissionKey));
        EXPECT_FALSE(logMentions(log, site.key()));
    }

    // The log names the status, the post number and an error code, never
    // the answer's text: a site echoes the note it was sent.
    const QByteArray echo = R"({"id":12,"title":{"rendered":"Geheime Bemerkung"},"content":"Geheime Bemerkung"})";
    // Each case pairs a raw answer with the status to return and the one line to log. Only 200
    // counts as success: the 201 case sends the same body with id 12, yet its line is an error and
    // names no post.
    struct Case {
        const char* name;
        HookAnswer answer;
        int status;
        QString line;
    } cases[] = {
        {"200 echoing the note", HookAnswer(200, echo, QByteArray("application/json")), 200,
         QStringLiteral("Beitrag erfolgreich gesendet: Status 200, Beitrag 12")},
        {"200 without JSON", HookAnswer(200, "ok Geheime Bemerkung", std::nullopt), 200,
         QStringLiteral("Beitrag erfolgreich gesendet: Status 200")},
        {"500 as text", HookAnswer(500, "\xc4rger Geheime Bemerkung", QByteArray("text/plain; charset=ISO-8859-1")),
         500, QStringLiteral("Fehler: 500")},
        {"201 is no success", HookAnswer(201, echo, QByteArray("application/json")), 201,
         QStringLiteral("Fehler: 201")},
        {"an error code of free text is left out",
         HookAnswer(400, R"({"code":"Geheime Bemerkung","message":"Geheime Bemerkung"})", QByteArray("application/json")),
         400, QStringLiteral("Fehler: 400")},
        {"redirect is not followed", HookAnswer(302, ""), 302, QStringLiteral("Fehler: 302")},
        {"a key echoed by the server", HookAnswer(403, "bad key " + site.key().toUtf8()), 403,
         QStringLiteral("Fehler: 403")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        site.setSubmitAnswer(c.answer);
        // A new capture for each case, so the list compared below holds the lines of this
        // submission alone.
        DebugLogCapture log;
        const Outcome o = submit(site.settings());
        EXPECT_EQ(o.status, c.status) << o.error.toStdString();
        // Compares the whole log, so an additional line that leaks the note or the key would fail
        // too.
        EXPECT_EQ(log.lines(), QStringList{c.line});
    }
}

TEST(SubmitPost, TwoQuickSubmitsSendTwoRequests)
{
    DemoSite site;
    // Both requests share one manager, as two submissions in quick succession would.
    QNetworkAccessManager nam;
    const Settings s = site.settings();
    auto send = [&] {
        return submitPost(nam, s, QStringLiteral("id-1"), QStringLiteral("https://a.de/"), QStringLiteral("t"),
                          QStringLiteral("c"), QStringLiteral("publish"));
    };
    // Both are started before either is waited for, with the same id and content. Neither may be
    // merged with the other or dropped as a duplicate.
    const QFuture<int> first = send();
    const QFuture<int> second = send();
    EXPECT_EQ(finish(first).status, 200);
    EXPECT_EQ(finish(second).status, 200);
    const auto req = site.lastSubmission();
    ASSERT_TRUE(req);
    EXPECT_EQ(req->count, 2);
}

TEST(SubmitPost, FailsWithoutAnAnswerAndNeverShowsTheKey)
{
    DemoSite site;
    Settings closed = site.settings();
    closed.siteBaseUrl = QStringLiteral("http://127.0.0.1:%1").arg(unusedLocalPort());
    // A key that also appears in the address must not survive in the error.
    Settings keyInAddress = site.settings();
    // The key equals the host name because a failed look-up usually names the host in its error
    // text, which would then show the key. The .invalid domain is reserved and never resolves.
    keyInAddress.submissionKey = QStringLiteral("no-such-host-kestrova");
    keyInAddress.siteBaseUrl = QStringLiteral("http://no-such-host-kestrova.invalid");

    DebugLogCapture log;
    // The head with status 200 arrives, but the body breaks off after 3 bytes. This must count as
    // a failure, not as a status of 200. It affects the second case alone, as the other two never
    // reach the site.
    site.setSubmitAnswer(HookAnswer(200, R"({"id":1,"status":"publish"})").closedAfter(3));
    struct Case {
        const char* name;
        Settings settings;
    } cases[] = {
        {"closed port", closed},
        {"connection closed mid-answer", site.settings()},
        {"name look-up fails", keyInAddress},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome o = submit(c.settings);
        EXPECT_FALSE(o.status);
        EXPECT_FALSE(o.error.isEmpty());
        EXPECT_FALSE(o.error.startsWith(QLatin1String("unexpected error type")));
        EXPECT_FALSE(o.error.contains(c.settings.submissionKey)) << o.error.toStdString();
    }
    // One capture spans all the cases, so this covers the three failures together.
    EXPECT_TRUE(log.lines().isEmpty()) << "nothing is logged without an answer";
}

TEST(SubmitPost, RefusesAKeyThatWouldBreakTheHeaders)
{
    DemoSite site;
    Settings s = site.settings();
    // CR LF ends a header line, so sent unchanged this key would add a second header to the
    // request.
    s.submissionKey = QStringLiteral("abc\r\nX-Evil: 1");
    // A site that has received nothing has no last submission, which counts as 0 here.
    const long before = site.lastSubmission() ? site.lastSubmission()->count : 0;
    const Outcome o = submit(s);
    EXPECT_FALSE(o.status);
    // The refusal must not quote the key either, so both halves of it are looked for.
    EXPECT_FALSE(o.error.contains(QLatin1String("abc"))) << o.error.toStdString();
    EXPECT_FALSE(o.error.contains(QLatin1String("X-Evil")));
    const long after = site.lastSubmission() ? site.lastSubmission()->count : 0;
    EXPECT_EQ(after, before) << "nothing was sent";
}

} // namespace
