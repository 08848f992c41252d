// Publishing an entry through the WordPress REST API of the demo site: one
// post per entry across publish, un-publish and publish again (also after a
// restart), the answers for wrong and missing sign-ins, and secrets kept out
// of the log. The demo site's own REST contract is checked with raw requests.
#include "core/site/post_id_map.h"
#include "core/notes/notes_document.h"
#include "core/config/settings.h"
#include "core/site/wp_post_service.h"
#include "site_test_util.h"
#include "support/debug_log_capture.h"
#include "support/future_wait.h"

#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kestrova;
using namespace kestrova::test;
using nlohmann::json;

namespace {

const QString kEntryId = QStringLiteral("2024-05-01 10:11:12 31");
const QString kPage = QStringLiteral("https://www.example.de/seite");

struct Outcome {
    std::optional<PublishResult> result;
    QString error;
};

Outcome publish(const Settings& s, const PostIdMap& map, const QString& status, const QString& entryId = kEntryId)
{
    QNetworkAccessManager nam;
    QFuture<PublishResult> f =
        publishEntry(nam, s, map, entryId, kPage, QStringLiteral("\"Seite\""), QStringLiteral("Bemerkung"), status);
    Outcome o;
    if (!waitForFuture(f)) {
        o.error = QStringLiteral("timed out");
        return o;
    }
    try {
        f.waitForFinished();
        o.result = f.result();
    } catch (const SubmitError& e) {
        o.error = e.message();
    }
    return o;
}

QByteArray basic(const QString& user, const QString& password)
{
    return "Basic " + (user + QLatin1Char(':') + password).toUtf8().toBase64();
}

// The stored posts (drafts included) that carry this entry id.
QList<QVariantMap> postsOfEntry(const DemoSite& site, const QString& entryId)
{
    QList<QVariantMap> out;
    for (const QVariantMap& p : site.storedPosts())
        if (p.value(QStringLiteral("meta")).toMap().value(QStringLiteral("strId")).toString() == entryId)
            out << p;
    return out;
}

struct Fixture {
    QTemporaryDir dir;
    PostIdMap map{dir.filePath(QStringLiteral("post-ids.json"))};
};

} // namespace

TEST(RestPublish, PublishUnpublishAndPublishAgainKeepOnePost)
{
    DemoSite site;
    Fixture fx;
    DebugLogCapture log;
    const Settings s = site.restSettings();

    Outcome o = publish(s, fx.map, QStringLiteral("publish"));
    ASSERT_TRUE(o.result) << o.error.toStdString();
    EXPECT_EQ(o.result->status, 201);
    EXPECT_TRUE(o.result->ok);
    EXPECT_TRUE(o.result->hint.isEmpty());
    EXPECT_EQ(publishMessage(*o.result), QStringLiteral("done: <201>."));
    EXPECT_TRUE(log.lines().value(0).startsWith(QStringLiteral("Beitrag erfolgreich gesendet: {")));

    // The request as WordPress receives it.
    auto req = site.lastSubmission();
    ASSERT_TRUE(req);
    EXPECT_EQ(req->requestLine, QStringLiteral("POST /wp-json/wp/v2/posts HTTP/1.1"));
    EXPECT_EQ(req->headerValues("Content-Type"), QList<QByteArray>{"application/json; charset=utf-8"});
    EXPECT_EQ(req->headerValues("Authorization"), QList<QByteArray>{basic(site.wpUser(), site.appPassword())});
    EXPECT_EQ(req->body, submissionBody(kEntryId, kPage, QStringLiteral("\"Seite\""), QStringLiteral("Bemerkung"),
                                        QStringLiteral("publish")));

    const std::optional<qint64> postId = fx.map.find(s.siteBaseUrl, kEntryId);
    ASSERT_TRUE(postId);
    EXPECT_FALSE(feedItemWithStrId(feedJson(site), kEntryId.toStdString()).is_null());

    // un-Publish: the same post becomes a draft and leaves the feed.
    o = publish(s, fx.map, QStringLiteral("draft"));
    ASSERT_TRUE(o.result) << o.error.toStdString();
    EXPECT_EQ(o.result->status, 200);
    EXPECT_TRUE(o.result->ok);
    req = site.lastSubmission();
    EXPECT_EQ(req->requestLine, QStringLiteral("POST /wp-json/wp/v2/posts/%1 HTTP/1.1").arg(*postId));
    EXPECT_TRUE(feedItemWithStrId(feedJson(site), kEntryId.toStdString()).is_null());
    auto posts = postsOfEntry(site, kEntryId);
    ASSERT_EQ(posts.size(), 1);
    EXPECT_EQ(posts[0].value(QStringLiteral("status")).toString(), QStringLiteral("draft"));

    // A new process: another site process on the same data, a fresh map
    // object on the same file.
    site.restart();
    const Settings after = site.restSettings();
    PostIdMap reread(fx.map.filePath());
    // The site address changed with the restart (new port): the map is per
    // site, so carry the id over as the same site under its new address would.
    ASSERT_TRUE(reread.remember(after.siteBaseUrl, kEntryId, *postId));
    o = publish(after, reread, QStringLiteral("publish"));
    ASSERT_TRUE(o.result) << o.error.toStdString();
    EXPECT_EQ(o.result->status, 200);
    posts = postsOfEntry(site, kEntryId);
    ASSERT_EQ(posts.size(), 1) << "publishing again never makes a second post";
    EXPECT_EQ(posts[0].value(QStringLiteral("status")).toString(), QStringLiteral("publish"));
    EXPECT_EQ(posts[0].value(QStringLiteral("id")).toLongLong(), *postId);
    EXPECT_FALSE(feedItemWithStrId(feedJson(site), kEntryId.toStdString()).is_null());

    // Two entries are two posts.
    o = publish(after, reread, QStringLiteral("draft"), QStringLiteral("2024-05-01 10:11:13 31"));
    ASSERT_TRUE(o.result);
    EXPECT_EQ(o.result->status, 201);
    EXPECT_NE(reread.find(after.siteBaseUrl, QStringLiteral("2024-05-01 10:11:13 31")), postId);
}

TEST(RestPublish, EntriesSharingAnIdKeepPostsOfTheirOwn)
{
    DemoSite site;
    Fixture fx;
    const Settings s = site.restSettings();
    const QDateTime t(QDate(2024, 3, 14), QTime(9, 5, 7));
    const NoteEntryList twins = splitNotesDocument(
        buildNoteEntry(t, QStringLiteral("https://a.example/"), QStringLiteral("A"), QStringLiteral("erste"))
        + buildNoteEntry(t, QStringLiteral("https://b.example/"), QStringLiteral("B"), QStringLiteral("zweite")));
    ASSERT_EQ(twins.size(), 2u);
    const QString id = twins[0].id;
    ASSERT_EQ(twins[1].id, id);
    // An older map kept the post of the first entry under the plain id.
    std::optional<qint64> old;
    {
        QNetworkAccessManager nam;
        const QFuture<PublishResult> f = publishEntry(nam, s, fx.map, id, twins[0].address, twins[0].title,
                                                      twins[0].comment, QStringLiteral("publish"), PostMapKey{id, {}});
        ASSERT_TRUE(waitForFuture(f));
        old = fx.map.find(s.siteBaseUrl, id);
        ASSERT_TRUE(old);
    }
    auto send = [&](std::size_t i, const QString& status) {
        QNetworkAccessManager nam;
        const QFuture<PublishResult> f = publishEntry(nam, s, fx.map, id, twins[i].address, twins[i].title,
                                                      twins[i].comment, status, postMapKeyOf(twins, i));
        EXPECT_TRUE(waitForFuture(f));
        return f.result().status;
    };
    EXPECT_EQ(send(1, QStringLiteral("publish")), 201); // the second is a post of its own
    EXPECT_EQ(send(0, QStringLiteral("draft")), 200);   // the first updates its old post
    EXPECT_EQ(send(1, QStringLiteral("draft")), 200);

    const QList<QVariantMap> posts = postsOfEntry(site, id);
    ASSERT_EQ(posts.size(), 2);
    QStringList contents;
    for (const QVariantMap& p : posts)
        contents << p.value(QStringLiteral("content")).toString();
    contents.sort();
    EXPECT_TRUE(contents[0].contains(QStringLiteral("erste"))) << contents.join(u'|').toStdString();
    EXPECT_TRUE(contents[1].contains(QStringLiteral("zweite"))) << contents.join(u'|').toStdString();

    // The first entry's post moved to its own key; the plain id is gone.
    EXPECT_EQ(fx.map.find(s.siteBaseUrl, postMapKeyOf(twins, 0).key), old);
    EXPECT_FALSE(fx.map.find(s.siteBaseUrl, id));
    EXPECT_NE(fx.map.find(s.siteBaseUrl, postMapKeyOf(twins, 1)), old);
    EXPECT_TRUE(postMapKeyOf(twins, 1).legacy.isEmpty());
}

TEST(RestPublish, APostDeletedOnTheSiteIsMadeAgain)
{
    DemoSite site;
    Fixture fx;
    const Settings s = site.restSettings();
    ASSERT_TRUE(fx.map.remember(s.siteBaseUrl, kEntryId, 999999));
    const Outcome o = publish(s, fx.map, QStringLiteral("publish"));
    ASSERT_TRUE(o.result) << o.error.toStdString();
    EXPECT_EQ(o.result->status, 201);
    const auto id = fx.map.find(s.siteBaseUrl, kEntryId);
    ASSERT_TRUE(id);
    EXPECT_NE(*id, 999999);
    EXPECT_EQ(postsOfEntry(site, kEntryId).size(), 1);
}

TEST(RestPublish, RefusedSignInsAndRightsGiveTheirHints)
{
    DemoSite site;
    struct Case {
        const char* name;
        QString user;
        QString password;
        int status;
        QString hint;
    };
    const QString wrongLogin = restStatusHint(401);
    const QString mayNot = restStatusHint(403);
    EXPECT_TRUE(wrongLogin.contains(QStringLiteral("Anwendungspasswort")));
    EXPECT_TRUE(wrongLogin.contains(QStringLiteral("Authorization-Header")));
    EXPECT_TRUE(mayNot.contains(QStringLiteral("darf keine Beiträge veröffentlichen")));
    const QList<Case> cases{
        {"wrong password", site.wpUser(), QStringLiteral("abcd efgh ijkl mnop qrst uvwx"), 401, wrongLogin},
        {"unknown user", QStringLiteral("niemand"), site.appPassword(), 401, wrongLogin},
        {"another user's password", site.wpUser(), site.subscriberPassword(), 401, wrongLogin},
        {"subscriber", site.subscriberUser(), site.subscriberPassword(), 403, mayNot},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture fx;
        Settings s = site.restSettings();
        s.wpUser = c.user;
        s.appPassword = c.password;
        DebugLogCapture log;
        const Outcome o = publish(s, fx.map, QStringLiteral("publish"));
        ASSERT_TRUE(o.result) << o.error.toStdString();
        EXPECT_EQ(o.result->status, c.status);
        EXPECT_FALSE(o.result->ok);
        EXPECT_EQ(publishMessage(*o.result), QStringLiteral("done: <%1>. ").arg(c.status) + c.hint);
        ASSERT_EQ(log.lines().size(), 1);
        EXPECT_TRUE(log.lines()[0].startsWith(QStringLiteral("Fehler: %1 {\"code\":").arg(c.status)));
        EXPECT_FALSE(fx.map.find(s.siteBaseUrl, kEntryId)) << "nothing is remembered";
    }
    EXPECT_TRUE(postsOfEntry(site, kEntryId).isEmpty());

    // The password's blanks do not count, as with WordPress.
    Fixture fx;
    Settings s = site.restSettings();
    s.appPassword.remove(QLatin1Char(' '));
    const Outcome o = publish(s, fx.map, QStringLiteral("draft"));
    ASSERT_TRUE(o.result) << o.error.toStdString();
    EXPECT_EQ(o.result->status, 201);
}

TEST(RestPublish, NothingIsSentWithoutUserOrPassword)
{
    DemoSite site;
    for (int which = 0; which < 3; ++which) {
        Fixture fx;
        Settings s = site.restSettings();
        if (which == 0)
            s.wpUser.clear();
        else if (which == 1)
            s.appPassword.clear();
        else
            s.wpUser = QStringLiteral("a:b");
        const Outcome o = publish(s, fx.map, QStringLiteral("publish"));
        EXPECT_FALSE(o.result) << which;
        EXPECT_FALSE(o.error.isEmpty()) << which;
    }
    EXPECT_FALSE(site.lastSubmission()) << "no request reached the site";
}

TEST(RestPublish, EndpointMethodStaysAsItWas)
{
    DemoSite site;
    Fixture fx;
    Settings s = site.settings();
    Outcome o = publish(s, fx.map, QStringLiteral("publish"));
    ASSERT_TRUE(o.result) << o.error.toStdString();
    EXPECT_EQ(o.result->status, 200);
    EXPECT_TRUE(o.result->ok);
    EXPECT_EQ(site.lastSubmission()->requestLine, QStringLiteral("POST /submit-post/submit-post.php HTTP/1.1"));
    EXPECT_FALSE(fx.map.find(s.siteBaseUrl, kEntryId)) << "the endpoint method keeps no post ids";

    // Only 200 is success there; a 401 says that the key was refused
    // (and no REST hint).
    site.setSubmitAnswer(HookAnswer(201, "{}"));
    o = publish(s, fx.map, QStringLiteral("publish"));
    EXPECT_FALSE(o.result->ok);
    site.clearSubmitAnswer();
    s.submissionKey = QStringLiteral("falsch");
    o = publish(s, fx.map, QStringLiteral("publish"));
    EXPECT_EQ(o.result->status, 401);
    EXPECT_EQ(publishMessage(*o.result), QStringLiteral("done: <401>. Schlüssel abgelehnt."));
    EXPECT_FALSE(publishMessage(*o.result).contains(s.submissionKey));
}

TEST(RestPublish, TheApplicationPasswordNeverReachesTheLog)
{
    DemoSite site;
    Fixture fx;
    DebugLogCapture log;
    const Settings good = site.restSettings();
    Settings bad = good;
    bad.appPassword = QStringLiteral("zz11 zz22 zz33 zz44 zz55 zz66");

    ASSERT_TRUE(publish(bad, fx.map, QStringLiteral("publish")).result);    // 401
    ASSERT_TRUE(publish(good, fx.map, QStringLiteral("publish")).result);   // 201
    // A server that echoes the credentials it got.
    const QByteArray credentials = (good.wpUser + QLatin1Char(':') + good.appPassword).toUtf8().toBase64();
    site.setSubmitAnswer(HookAnswer(500, "{\"got\":\"" + good.appPassword.toUtf8() + "|" + credentials + "\"}"));
    ASSERT_TRUE(publish(good, fx.map, QStringLiteral("publish")).result);
    site.clearSubmitAnswer();

    const QStringList lines = log.lines();
    ASSERT_GE(lines.size(), 3);
    for (const Settings& s : {good, bad}) {
        const QString plain = s.appPassword;
        const QString compact = QString(plain).remove(QLatin1Char(' '));
        const QString encoded =
            QString::fromLatin1((s.wpUser + QLatin1Char(':') + s.appPassword).toUtf8().toBase64());
        for (const QString& line : lines) {
            EXPECT_FALSE(line.contains(plain)) << line.toStdString();
            EXPECT_FALSE(line.contains(compact)) << line.toStdString();
            EXPECT_FALSE(line.contains(encoded)) << line.toStdString();
        }
    }
    EXPECT_TRUE(lines.last().contains(QStringLiteral("[key]")));
}

TEST(DemoSiteRest, IndexSignInAndRights)
{
    DemoSite site;
    HttpResult r = site.get(QStringLiteral("/wp-json/"));
    ASSERT_EQ(r.status, 200);
    json j = json::parse(r.body.toStdString());
    EXPECT_EQ(j["url"], site.baseUrl().toStdString());
    EXPECT_TRUE(j["authentication"].contains("application-passwords"));

    auto me = [&](const QByteArray& auth) {
        HeaderList h;
        if (!auth.isEmpty())
            h.append({"Authorization", auth});
        return httpRequest("GET", site.baseUrl() + QStringLiteral("/wp-json/wp/v2/users/me?context=edit"), {}, h);
    };
    r = me({});
    EXPECT_EQ(r.status, 401);
    EXPECT_EQ(json::parse(r.body.toStdString()),
              (json{{"code", "rest_not_logged_in"}, {"message", "You are not currently logged in."},
                    {"data", {{"status", 401}}}}));
    r = me(basic(site.wpUser(), QStringLiteral("wrong")));
    EXPECT_EQ(r.status, 401);
    EXPECT_EQ(json::parse(r.body.toStdString())["code"], "incorrect_password");
    r = me(basic(site.wpUser(), site.appPassword()));
    ASSERT_EQ(r.status, 200);
    j = json::parse(r.body.toStdString());
    EXPECT_EQ(j["slug"], "demo");
    EXPECT_EQ(j["capabilities"]["publish_posts"], true);
    r = me(basic(site.subscriberUser(), site.subscriberPassword()));
    ASSERT_EQ(r.status, 200);
    EXPECT_EQ(json::parse(r.body.toStdString())["capabilities"]["publish_posts"], false);

    // Writes: no Authorization, wrong body, unknown post, created post JSON.
    const QByteArray body = submissionJson("x1", "draft");
    const HeaderList plain{{"Content-Type", "application/json"}};
    r = site.post(QStringLiteral("/wp-json/wp/v2/posts"), body, plain);
    EXPECT_EQ(r.status, 401);
    EXPECT_EQ(nlohmann::json::parse(r.body.toStdString())["code"], "rest_cannot_create");
    HeaderList signedIn = plain;
    signedIn.append({"Authorization", basic(site.wpUser(), site.appPassword())});
    r = site.post(QStringLiteral("/wp-json/wp/v2/posts"), "nicht json", signedIn);
    EXPECT_EQ(r.status, 400);
    r = site.post(QStringLiteral("/wp-json/wp/v2/posts/424242"), body, signedIn);
    EXPECT_EQ(r.status, 404);
    EXPECT_EQ(nlohmann::json::parse(r.body.toStdString())["code"], "rest_post_invalid_id");
    r = site.post(QStringLiteral("/wp-json/wp/v2/posts"), body, signedIn);
    ASSERT_EQ(r.status, 201);
    const nlohmann::json created = nlohmann::json::parse(r.body.toStdString());
    EXPECT_EQ(created["status"], "draft");
    EXPECT_EQ(created["meta"]["strId"], "x1");
    EXPECT_EQ(r.header("Location"),
              (site.baseUrl() + QStringLiteral("/wp-json/wp/v2/posts/%1").arg(created["id"].get<qint64>())).toUtf8());
}
