// Publishing an entry through the WordPress REST API of the demo site: one
// post per entry across publish, un-publish and publish again (also after a
// restart), the answers for wrong and missing sign-ins, and secrets kept out
// of the log. The demo site's own REST contract is checked with raw requests.
#include "core/site/post_id_map.h"
#include "core/notes/notes_document.h"
#include "core/config/settings.h"
#include "core/site/post_draft.h"
#include "core/site/note_send_log.h"
#include "core/site/post_send_log.h"
#include "core/site/wp_post_edit.h"
#include "core/site/wp_post_service.h"
#include "core/site/wp_terms.h"
#include "site_test_util.h"
#include "support/debug_log_capture.h"
#include "support/future_wait.h"
#include "support/wait_until.h"

#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace kestrova;
using namespace kestrova::test;
using nlohmann::json;

namespace {

// The expected request bodies further down spell out this id and the page address once more, so a
// change here has to be made there too.
const QString kEntryId = QStringLiteral("2024-05-01 10:11:12 31");
const QString kPage = QStringLiteral("https://www.example.de/seite");

// A refusal by the site is a result too: a 401 fills result with ok false. The error is filled
// only when the send threw or did not end in time, so tests check result before they read a
// status.
struct Outcome {
    std::optional<PublishResult> result;
    QString error;
};

// The result of a send, or its failure ("timed out" when none came).
Outcome outcomeOf(QFuture<PublishResult> f)
{
    Outcome o;
    if (!waitForFuture(f)) {
        o.error = QStringLiteral("timed out");
        return o;
    }
    try {
        // A failed send throws its SubmitError again on this thread, and the catch below turns it
        // into text. An exception of another type passes through to the test.
        f.waitForFinished();
        o.result = f.result();
    } catch (const SubmitError& e) {
        o.error = e.message();
    }
    return o;
}

// The network manager lives for this one call. outcomeOf waits for the send before the manager
// goes out of scope, so handing the future to the caller instead would end the manager under a
// running request.
Outcome publish(const Settings& s, const PostIdMap& map, const QString& status, const QString& entryId = kEntryId)
{
    QNetworkAccessManager nam;
    return outcomeOf(
        publishEntry(nam, s, map, entryId, kPage, QStringLiteral("\"Seite\""), QStringLiteral("Bemerkung"), status));
}

// The value of the Authorization header for HTTP Basic: user, colon and password as UTF-8 in
// Base64. User "a" with password "b" gives "a:b" and so "Basic YTpi".
QByteArray basic(const QString& user, const QString& password)
{
    return "Basic " + (user + QLatin1Char(':') + password).toUtf8().toBase64();
}

// The stored posts (drafts included) that carry this entry id.
QList<QVariantMap> postsOfEntry(const DemoSite& site, const QString& entryId)
{
    // Looks at the entry id in the post's meta and not at the id map, so it also finds a second
    // post made by mistake that the map knows nothing of.
    QList<QVariantMap> out;
    for (const QVariantMap& p : site.storedPosts())
        if (p.value(QStringLiteral("meta")).toMap().value(QStringLiteral("strId")).toString() == entryId)
            out << p;
    return out;
}

// The order of the members matters: the map's path is taken from dir, which must exist first, and
// dir is destroyed last, after the map. Each Fixture starts with no remembered posts.
struct Fixture {
    QTemporaryDir dir;
    PostIdMap map{dir.filePath(QStringLiteral("post-ids.json"))};
};

// Like publish(), but for a whole draft with its status, date and terms. Here too the manager has
// to outlive the wait in outcomeOf.
Outcome publishDraftNow(const Settings& s, const PostIdMap& map, const PostDraft& draft)
{
    QNetworkAccessManager nam;
    return outcomeOf(publishDraft(nam, s, map, draft));
}

// Uses EXPECT because the ASSERT macros need a function that returns void. It suits calls that
// report a refusal within their result, such as TermResult with its status and error.
template <typename T>
T waited(const QFuture<T>& f)
{
    EXPECT_TRUE(waitForFuture(f));
    return f.result();
}

// The same site and method with the editor's sign-in. Tests need it to make categories, which the
// user of restSettings() may not.
Settings editorSettings(const DemoSite& site)
{
    Settings s = site.restSettings();
    s.wpUser = site.editorUser();
    s.appPassword = site.editorPassword();
    return s;
}

// An unknown id gives an empty map, whose values are all invalid, so the comparisons in the tests
// fail with a message.
QVariantMap storedPost(const DemoSite& site, qint64 id)
{
    for (const QVariantMap& p : site.storedPosts())
        if (p.value(QStringLiteral("id")).toLongLong() == id)
            return p;
    return {};
}

} // namespace

// Follows one entry through its life. The first send gets 201 and its post id goes into the map;
// each later send finds the id there, addresses that post and gets 200.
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
    EXPECT_EQ(log.lines().value(0), QStringLiteral("Beitrag erfolgreich gesendet: Status 201, Beitrag %1").arg(o.result->postId));

    // The request as WordPress receives it.
    auto req = site.lastSubmission();
    ASSERT_TRUE(req);
    EXPECT_EQ(req->requestLine, QStringLiteral("POST /wp-json/wp/v2/posts HTTP/1.1"));
    EXPECT_EQ(req->headerValues("Content-Type"), QList<QByteArray>{"application/json; charset=utf-8"});
    EXPECT_EQ(req->headerValues("Authorization"), QList<QByteArray>{basic(site.wpUser(), site.appPassword())});
    // The title without the quotation marks the entry keeps around it.
    EXPECT_EQ(req->body, submissionBody(kEntryId, kPage, QStringLiteral("Seite"), QStringLiteral("Bemerkung"),
                                        QStringLiteral("publish")));

    // publishEntry itself put the id into the map. The steps below rest on it: the address of the
    // next request and the check that the post stays the same both use this value.
    const std::optional<qint64> postId = fx.map.find(s.siteBaseUrl, kEntryId);
    ASSERT_TRUE(postId);
    EXPECT_FALSE(feedItemWithStrId(feedJson(site), kEntryId.toStdString()).is_null());

    // un-Publish: the same post becomes a draft and leaves the feed.
    o = publish(s, fx.map, QStringLiteral("draft"));
    ASSERT_TRUE(o.result) << o.error.toStdString();
    // 200 stands for a changed post, 201 for a new one. The status alone thus tells which way the
    // send took, and the request line below confirms it.
    EXPECT_EQ(o.result->status, 200);
    EXPECT_TRUE(o.result->ok);
    req = site.lastSubmission();
    EXPECT_EQ(req->requestLine, QStringLiteral("POST /wp-json/wp/v2/posts/%1 HTTP/1.1").arg(*postId));
    EXPECT_TRUE(feedItemWithStrId(feedJson(site), kEntryId.toStdString()).is_null());
    auto posts = postsOfEntry(site, kEntryId);
    // Counts drafts as well. Had the un-publish made a new draft, the feed would not show it, but
    // two posts would be found here.
    ASSERT_EQ(posts.size(), 1);
    EXPECT_EQ(posts[0].value(QStringLiteral("status")).toString(), QStringLiteral("draft"));

    // A new process: another site process on the same data, a fresh map
    // object on the same file.
    site.restart();
    // Has to be read after restart(): the settings taken before still name the old port.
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
    // The id differs from kEntryId by one second only. That is enough for the map to find nothing
    // and for the site to get a new post.
    ASSERT_TRUE(o.result);
    EXPECT_EQ(o.result->status, 201);
    EXPECT_NE(reread.find(after.siteBaseUrl, QStringLiteral("2024-05-01 10:11:13 31")), postId);
}

// Two notes written in the same second have the same id, so the id alone cannot say which post
// belongs to which note. The test starts from a map that knows just the plain id and checks that
// each note ends with its own post.
TEST(RestPublish, EntriesSharingAnIdKeepPostsOfTheirOwn)
{
    DemoSite site;
    Fixture fx;
    const Settings s = site.restSettings();
    const QDateTime t(QDate(2024, 3, 14), QTime(9, 5, 7));
    // Both notes are built with the same time t, and splitting the joined text gives them the same
    // id. Address, title and comment are what tells them apart.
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
        // Passing the key by hand, with the plain id and nothing else, stores the post the way the
        // older map did. With postMapKeyOf the entry would be stored under its own key at once.
        const QFuture<PublishResult> f = publishEntry(nam, s, fx.map, id, twins[0].address, twins[0].title,
                                                      twins[0].comment, QStringLiteral("publish"), PostMapKey{id, {}, {}});
        ASSERT_TRUE(waitForFuture(f));
        old = fx.map.find(s.siteBaseUrl, id);
        ASSERT_TRUE(old);
    }
    // postMapKeyOf gets the whole list and the position, because twins[i].id is the same for both.
    // The status returned shows whether a post was made (201) or changed (200).
    auto send = [&](std::size_t i, const QString& status) {
        QNetworkAccessManager nam;
        const QFuture<PublishResult> f = publishEntry(nam, s, fx.map, id, twins[i].address, twins[i].title,
                                                      twins[i].comment, status, postMapKeyOf(twins, i));
        EXPECT_TRUE(waitForFuture(f));
        return f.result().status;
    };
    // The second note goes first on purpose, while the plain id still stands in the map. If it
    // took over that post, the answer would be 200 and the first note's text would be overwritten.
    EXPECT_EQ(send(1, QStringLiteral("publish")), 201); // the second is a post of its own
    EXPECT_EQ(send(0, QStringLiteral("draft")), 200);   // the first updates its old post
    EXPECT_EQ(send(1, QStringLiteral("draft")), 200);

    const QList<QVariantMap> posts = postsOfEntry(site, id);
    ASSERT_EQ(posts.size(), 2);
    QStringList contents;
    for (const QVariantMap& p : posts)
        contents << p.value(QStringLiteral("content")).toString();
    // Sorted so that the test does not depend on the order in which the site lists its posts:
    // "erste" comes before "zweite".
    contents.sort();
    EXPECT_TRUE(contents[0].contains(QStringLiteral("erste"))) << contents.join(u'|').toStdString();
    EXPECT_TRUE(contents[1].contains(QStringLiteral("zweite"))) << contents.join(u'|').toStdString();

    // The first entry's post moved to its own key; the plain id is gone.
    EXPECT_EQ(fx.map.find(s.siteBaseUrl, postMapKeyOf(twins, 0).key), old);
    EXPECT_FALSE(fx.map.find(s.siteBaseUrl, id));
    EXPECT_NE(fx.map.find(s.siteBaseUrl, postMapKeyOf(twins, 1)), old);
    // With no older id to fall back on, the second note cannot reach the first one's post through
    // the plain id.
    EXPECT_TRUE(postMapKeyOf(twins, 1).legacy.isEmpty());
}

TEST(RestPublish, APostDeletedOnTheSiteIsMadeAgain)
{
    DemoSite site;
    Fixture fx;
    const Settings s = site.restSettings();
    // The map names a post that the site does not have. The site answers a write to an unknown
    // post with 404, and publishEntry is expected to create the post then and to report the 201 of
    // the second try.
    ASSERT_TRUE(fx.map.remember(s.siteBaseUrl, kEntryId, 999999));
    const Outcome o = publish(s, fx.map, QStringLiteral("publish"));
    ASSERT_TRUE(o.result) << o.error.toStdString();
    EXPECT_EQ(o.result->status, 201);
    const auto id = fx.map.find(s.siteBaseUrl, kEntryId);
    ASSERT_TRUE(id);
    // The stale id has to be replaced. If it stayed, the next send would miss the post again and
    // make one more.
    EXPECT_NE(*id, 999999);
    EXPECT_EQ(postsOfEntry(site, kEntryId).size(), 1);
}

// Keeps two refusals apart: 401 when user and password do not fit together, 403 when the sign-in
// is right but the user lacks the right to publish. Each has its own hint.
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
    // The table below takes its expected hints from the same function that the message may use.
    // The three checks that follow pin down the wording, so an empty or swapped hint would be
    // noticed.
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
        // A new map for each case, so that the check for a remembered id speaks of this case
        // alone.
        Fixture fx;
        Settings s = site.restSettings();
        s.wpUser = c.user;
        s.appPassword = c.password;
        DebugLogCapture log;
        const Outcome o = publish(s, fx.map, QStringLiteral("publish"));
        // An answer that refuses is still an answer: the send ends with a result and not with an
        // exception, unlike a send without user or password.
        ASSERT_TRUE(o.result) << o.error.toStdString();
        EXPECT_EQ(o.result->status, c.status);
        EXPECT_FALSE(o.result->ok);
        EXPECT_EQ(publishMessage(*o.result), QStringLiteral("done: <%1>. ").arg(c.status) + c.hint);
        ASSERT_EQ(log.lines().size(), 1);
        EXPECT_TRUE(log.lines()[0].startsWith(QStringLiteral("Fehler: %1 (").arg(c.status))) << log.lines()[0].toStdString();
        EXPECT_FALSE(fx.map.find(s.siteBaseUrl, kEntryId)) << "nothing is remembered";
    }
    EXPECT_TRUE(postsOfEntry(site, kEntryId).isEmpty());

    // The password's blanks do not count, as with WordPress.
    Fixture fx;
    Settings s = site.restSettings();
    // The password is shown in groups, as in "abcd efgh"; here it is sent as "abcdefgh" and must
    // still be accepted.
    s.appPassword.remove(QLatin1Char(' '));
    const Outcome o = publish(s, fx.map, QStringLiteral("draft"));
    ASSERT_TRUE(o.result) << o.error.toStdString();
    EXPECT_EQ(o.result->status, 201);
}

TEST(RestPublish, NothingIsSentWithoutUserOrPassword)
{
    DemoSite site;
    // Case 0 has no user, case 1 no password, case 2 a colon in the user name. Basic splits at the
    // first colon, so "a:b" would arrive as user "a" with a password that starts with "b:".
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
        // There is no result because there was no answer. The reason comes as the error of the
        // send, in contrast to a 401 from the site.
        EXPECT_FALSE(o.result) << which;
        EXPECT_FALSE(o.error.isEmpty()) << which;
    }
    EXPECT_FALSE(site.lastSubmission()) << "no request reached the site";
}

TEST(RestPublish, EndpointMethodStaysAsItWas)
{
    DemoSite site;
    Fixture fx;
    // settings() selects the endpoint with its key, restSettings() the REST API. The map is handed
    // over in both cases, but only the REST way writes to it.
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
    // The forced answer must go before the wrong key is tried. Otherwise the site would keep
    // answering 201 and its own check of the key would not be reached.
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
    // Captures from before the first send, so that the lines of all three sends are searched: one
    // refused, one done and one whose answer repeats the secrets.
    DebugLogCapture log;
    const Settings good = site.restSettings();
    Settings bad = good;
    bad.appPassword = QStringLiteral("zz11 zz22 zz33 zz44 zz55 zz66");

    ASSERT_TRUE(publish(bad, fx.map, QStringLiteral("publish")).result);    // 401
    ASSERT_TRUE(publish(good, fx.map, QStringLiteral("publish")).result);   // 201
    // A server that echoes the credentials it got.
    const QByteArray credentials = (good.wpUser + QLatin1Char(':') + good.appPassword).toUtf8().toBase64();
    // The answer holds the password in plain form and the Base64 text of the sign-in, the two
    // forms in which it could get from an answer into the log.
    site.setSubmitAnswer(HookAnswer(500, "{\"got\":\"" + good.appPassword.toUtf8() + "|" + credentials + "\"}"));
    ASSERT_TRUE(publish(good, fx.map, QStringLiteral("publish")).result);
    site.clearSubmitAnswer();

    const QStringList lines = log.lines();
    ASSERT_GE(lines.size(), 3);
    // Three spellings are looked for in every line: with blanks, without them (which the site
    // accepts as well) and the Base64 text of the header. For "zz11 zz22" the second one is
    // "zz11zz22".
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
    // The line ends after the status, so nothing of the answer's body was taken over. The lines
    // for refused sign-ins do go on after the status, with a bracket.
    EXPECT_EQ(lines.last(), QStringLiteral("Fehler: 500"));
}

TEST(DemoSiteRest, IndexSignInAndRights)
{
    DemoSite site;
    HttpResult r = site.get(QStringLiteral("/wp-json/"));
    ASSERT_EQ(r.status, 200);
    json j = json::parse(r.body.toStdString());
    EXPECT_EQ(j["url"], site.baseUrl().toStdString());
    EXPECT_TRUE(j["authentication"].contains("application-passwords"));

    // With empty auth the header is left out altogether instead of being sent empty. The site
    // tells the two cases apart: no header gives rest_not_logged_in, a wrong password
    // incorrect_password, both with 401.
    auto me = [&](const QByteArray& auth) {
        HeaderList h;
        if (!auth.isEmpty())
            h.append({"Authorization", auth});
        return httpRequest("GET", site.baseUrl() + QStringLiteral("/wp-json/wp/v2/users/me?context=edit"), {}, h);
    };
    r = me({});
    EXPECT_EQ(r.status, 401);
    // The outer parentheses keep the macro from taking the commas between the braces as separators
    // of its arguments.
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
    // Without a sign-in the code is rest_cannot_create with 401. A reader who did sign in gets the
    // same code with 403.
    EXPECT_EQ(r.status, 401);
    EXPECT_EQ(nlohmann::json::parse(r.body.toStdString())["code"], "rest_cannot_create");
    HeaderList signedIn = plain;
    signedIn.append({"Authorization", basic(site.wpUser(), site.appPassword())});
    r = site.post(QStringLiteral("/wp-json/wp/v2/posts"), "nicht json", signedIn);
    EXPECT_EQ(r.status, 400);
    // This is the answer that a send meets when its remembered post was deleted on the site.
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

// One draft passes through four sends. Every step changes the same object and builds on what the
// step before left in the draft and on the site, so the order of the steps cannot be changed
// freely.
TEST(RestPublish, DraftsSendTheBodiesOfTheTable)
{
    DemoSite site;
    Fixture fx;
    const Settings s = site.restSettings();
    PostDraft d;
    d.entryId = kEntryId;
    d.pageAddress = kPage;
    d.title = QStringLiteral("Seite");
    d.content = QStringLiteral("<p>Text</p>");
    // Slug and meta are the same in every step and come last in the body. The comparison is byte
    // by byte, so the order of the fields counts, and each body in the table must end with a
    // comma.
    const QByteArray tail = R"("slug":"https://www.example.de/seite","meta":{"strId":"2024-05-01 10:11:12 31",)"
                            R"("strURL":"https://www.example.de/seite"}})";
    // Far enough ahead for the site to keep the post as scheduled. It is given in UTC, so the
    // expected date_gmt has the same hour, 10:00.
    const QDateTime later(QDate(2099, 1, 2), QTime(10, 0), Qt::UTC);
    // The last two columns are what the site holds after the step, not what was sent. A list that
    // is not set leaves the field out and the site keeps its terms; an empty list is sent as []
    // and removes them.
    const struct {
        const char* name;
        std::function<void(PostDraft&)> change;
        QByteArray body;        // the request body, without the tail above
        const char* kept;       // the status the site keeps
        QVariantList categories;
        QVariantList tags;
    } steps[] = {
        {"a draft with two categories and a tag",
         [](PostDraft& x) {
             x.status = QStringLiteral("draft");
             x.categories = QList<qint64>{2, 3};
             x.tags = QList<qint64>{6};
         },
         R"({"title":"Seite","content":"<p>Text</p>","status":"draft","categories":[2,3],"tags":[6],)", "draft",
         {2, 3}, {6}},
        {"scheduled, terms not given stay",
         [&](PostDraft& x) {
             x.status = QStringLiteral("future");
             x.date = later;
             // Not set is not the same as empty: the request names no terms, and 2, 3 and 6 stay
             // on the post.
             x.categories.reset();
             x.tags.reset();
         },
         R"({"title":"Seite","content":"<p>Text</p>","status":"future","date_gmt":"2099-01-02T10:00:00",)", "future",
         {2, 3}, {6}},
        {"for review, tags emptied",
         [](PostDraft& x) {
             x.status = QStringLiteral("pending");
             // The draft still holds the date of the step before. Without the reset, date_gmt
             // would be sent again and the body would not match the table.
             x.date.reset();
             x.tags = QList<qint64>{};
         },
         R"({"title":"Seite","content":"<p>Text</p>","status":"pending","tags":[],)", "pending", {2, 3}, {}},
        {"published at a time gone by",
         [](PostDraft& x) {
             x.status = QStringLiteral("publish");
             x.date = QDateTime(QDate(2020, 1, 1), QTime(0, 0), Qt::UTC);
             // The tags were emptied one step earlier. Leaving them out now keeps them empty,
             // which is why the last column expects none.
             x.tags.reset();
             x.title = QStringLiteral("Neuer Titel");
         },
         R"({"title":"Neuer Titel","content":"<p>Text</p>","status":"publish","date_gmt":"2020-01-01T00:00:00",)",
         "publish", {2, 3}, {}},
    };
    qint64 postId = 0;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        step.change(d);
        // Cleared for each step, so that the count of one below means one request for this send,
        // with no extra request to look up the post.
        site.clearRestRequests();
        const Outcome o = publishDraftNow(s, fx.map, d);
        ASSERT_TRUE(o.result) << o.error.toStdString();
        ASSERT_TRUE(o.result->ok) << o.result->error.toStdString();
        const QList<QVariantMap> requests = site.restRequests();
        ASSERT_EQ(requests.size(), 1);
        EXPECT_EQ(requests[0].value(QStringLiteral("body")).toByteArray(), step.body + tail);
        // Zero marks the first step, which creates the post and is sent to the collection. From
        // the second step on, the address must carry the id learned here.
        if (postId == 0) {
            EXPECT_EQ(requests[0].value(QStringLiteral("target")).toString(), QStringLiteral("/wp-json/wp/v2/posts"));
            postId = o.result->postId;
        } else {
            EXPECT_EQ(requests[0].value(QStringLiteral("target")).toString(),
                      QStringLiteral("/wp-json/wp/v2/posts/%1").arg(postId));
            EXPECT_EQ(o.result->postId, postId) << "one post per entry";
        }
        EXPECT_EQ(o.result->postStatus, QString::fromLatin1(step.kept));
        const QVariantMap stored = storedPost(site, postId);
        EXPECT_EQ(stored.value(QStringLiteral("status")).toString(), QString::fromLatin1(step.kept));
        EXPECT_EQ(stored.value(QStringLiteral("categories")).toList(), step.categories);
        EXPECT_EQ(stored.value(QStringLiteral("tags")).toList(), step.tags);
    }
    // The scheduled date came back in the answer; the published post has a link.
    EXPECT_FALSE(feedItemWithStrId(feedJson(site), kEntryId.toStdString()).is_null());
}

// Two refusals with different causes, the user's rights and an unknown category. The error joins
// the status, a sentence for the user and the site's own code in brackets.
TEST(RestPublish, ReadersMayNotWriteAndUnknownTermsAreRefused)
{
    DemoSite site;
    Fixture fx;
    PostDraft d;
    d.entryId = kEntryId;
    d.pageAddress = kPage;
    d.title = QStringLiteral("T");
    d.status = QStringLiteral("future");
    d.date = QDateTime(QDate(2099, 1, 2), QTime(10, 0), Qt::UTC);
    Settings subscriber = site.restSettings();
    subscriber.wpUser = site.subscriberUser();
    subscriber.appPassword = site.subscriberPassword();
    Outcome o = publishDraftNow(subscriber, fx.map, d);
    ASSERT_TRUE(o.result);
    EXPECT_EQ(o.result->status, 403);
    EXPECT_EQ(o.result->error, QStringLiteral("Fehler 403: Dieser Benutzer darf hier nichts anlegen. (rest_cannot_create)"));

    // The same draft, now sent by a user who may write. Only the unknown category is left as a
    // reason to refuse it, hence 400 and not 403.
    d.status = QStringLiteral("draft");
    d.date.reset();
    d.categories = QList<qint64>{424242};
    o = publishDraftNow(site.restSettings(), fx.map, d);
    ASSERT_TRUE(o.result);
    EXPECT_EQ(o.result->status, 400);
    EXPECT_EQ(o.result->error, QStringLiteral("Fehler 400: Eine Angabe ist ungültig: categories. (rest_invalid_param)"));
    EXPECT_TRUE(postsOfEntry(site, kEntryId).isEmpty());
}

TEST(RestTerms, EveryPageOfCategoriesAndTagsMadeByThoseWhoMay)
{
    DemoSite site;
    QNetworkAccessManager nam;
    // Two sign-ins share one network manager. The author reads and makes tags, the editor is there
    // for the categories the author may not make.
    const WpRestClient author(nam, site.restSettings());
    const WpRestClient editor(nam, editorSettings(site));

    // An author may make tags but no categories.
    TermResult made = waited(createTerm(author, QStringLiteral("categories"), QStringLiteral("Neu")));
    EXPECT_FALSE(made.term);
    EXPECT_EQ(made.status, 403);
    EXPECT_EQ(made.error, QStringLiteral("Fehler 403: Dieser Benutzer darf hier nichts anlegen. (rest_cannot_create)"));
    made = waited(createTerm(author, QStringLiteral("tags"), QStringLiteral("Neues & Altes")));
    ASSERT_TRUE(made.term);
    EXPECT_EQ(made.status, 201);
    // A second create of the same name gives the same term.
    const TermResult again = waited(createTerm(author, QStringLiteral("tags"), QStringLiteral("neues & altes")));
    ASSERT_TRUE(again.term);
    // The name is repeated in small letters and still gives the first term's id, so asking twice
    // does not leave two tags that differ only in case.
    EXPECT_EQ(again.term->id, made.term->id);
    TermsResult found = waited(searchTerms(author, QStringLiteral("tags"), QStringLiteral("ALTES")));
    EXPECT_EQ(found.terms, QList<WpTerm>{*made.term});

    // 210 categories more than the five the site starts with: three pages.
    for (int i = 0; i < 210; ++i)
        ASSERT_TRUE(waited(createTerm(editor, QStringLiteral("categories"), QStringLiteral("Kat %1").arg(i, 3, 10, QLatin1Char('0')))).term);
    // Forgets the 210 requests that made the categories, so that the list of targets below holds
    // only those of fetchAllTerms.
    site.clearRestRequests();
    const TermsResult all = waited(fetchAllTerms(author, QStringLiteral("categories")));
    ASSERT_TRUE(all.error.isEmpty()) << all.error.toStdString();
    // 5 + 210 = 215, read as 100 + 100 + 15. The author's refused category is not among them. The
    // targets below show that the reading stops at page 3 and does not ask for an empty fourth.
    EXPECT_EQ(all.terms.size(), 215);
    EXPECT_TRUE(termNamed(all.terms, QStringLiteral("köln & umgebung")));
    EXPECT_TRUE(termNamed(all.terms, QStringLiteral("Kat 209")));
    QStringList targets;
    for (const QVariantMap& r : site.restRequests())
        targets << r.value(QStringLiteral("target")).toString();
    EXPECT_EQ(targets, (QStringList{QStringLiteral("/wp-json/wp/v2/categories?per_page=100&page=1"),
                                    QStringLiteral("/wp-json/wp/v2/categories?per_page=100&page=2"),
                                    QStringLiteral("/wp-json/wp/v2/categories?per_page=100&page=3")}));
}

// Sends a post, reads it back for editing and compares its time of change with the one the send
// log kept. A change made past the app must show up as a difference.
TEST(RestPostEdit, WhatTheSiteHoldsAndWhetherItChangedSinceTheLastSend)
{
    DemoSite site;
    Fixture fx;
    QNetworkAccessManager nam;
    const Settings s = site.restSettings();
    const WpRestClient client(nam, s);
    UserRightsResult rights = waited(fetchUserRights(client));
    ASSERT_TRUE(rights.rights);
    EXPECT_TRUE(rights.rights->canPublish);
    EXPECT_TRUE(rights.rights->canCreateTags);
    EXPECT_FALSE(rights.rights->canCreateCategories);
    rights = waited(fetchUserRights(WpRestClient(nam, editorSettings(site))));
    EXPECT_TRUE(rights.rights->canCreateCategories);

    PostDraft d;
    d.entryId = kEntryId;
    d.pageAddress = kPage;
    // The "&" here and the markup in the content must come back exactly as sent. Text prepared for
    // display, with "&amp;" for instance, would fail the comparison and would be altered by the
    // next send.
    d.title = QStringLiteral("Titel & mehr");
    d.content = QStringLiteral("<blockquote><p>Zitat</p></blockquote>\n<p>Text</p>");
    d.status = QStringLiteral("future");
    d.date = QDateTime(QDate(2099, 1, 2), QTime(10, 0), Qt::UTC);
    d.categories = QList<qint64>{4};
    d.tags = QList<qint64>{6, 7};
    const Outcome o = publishDraftNow(s, fx.map, d);
    ASSERT_TRUE(o.result && o.result->ok);
    const qint64 id = o.result->postId;

    SitePostResult read = waited(fetchPostForEdit(client, id));
    ASSERT_TRUE(read.post) << read.error.toStdString();
    EXPECT_EQ(read.post->title, d.title);
    EXPECT_EQ(read.post->content, d.content);
    EXPECT_EQ(read.post->status, QStringLiteral("future"));
    EXPECT_EQ(read.post->date, d.date);
    EXPECT_EQ(read.post->categories, QList<qint64>{4});
    EXPECT_EQ(read.post->tags, (QList<qint64>{6, 7}));
    // publishDraft gets only the map, so the log it writes to is found by the path beside the
    // map's file. The test derives the same path to read it.
    const PostSendLog log(postSendLogBeside(fx.map.filePath()));
    // The log holds the site's own time of change and not the clock of this machine. Two clocks
    // that differ a little therefore do not make an untouched post look changed.
    EXPECT_EQ(log.lastSent(s.siteBaseUrl, id), read.post->modified);
    EXPECT_FALSE(changedOnSiteSince(read.post->modified, log.lastSent(s.siteBaseUrl, id)));

    // Someone edits the post on the site a second later.
    ASSERT_TRUE(waitForTheNextSecond());
    HeaderList auth{{"Content-Type", "application/json"},
                    {"Authorization", basic(site.editorUser(), site.editorPassword())}};
    // A raw request, so the send log learns nothing of it and keeps the time of the last send by
    // the app.
    ASSERT_EQ(site.post(QStringLiteral("/wp-json/wp/v2/posts/%1").arg(id), R"({"title":"Auf der Seite"})", auth).status, 200);
    read = waited(fetchPostForEdit(client, id));
    ASSERT_TRUE(read.post);
    EXPECT_EQ(read.post->title, QStringLiteral("Auf der Seite"));
    EXPECT_TRUE(changedOnSiteSince(read.post->modified, log.lastSent(s.siteBaseUrl, id)));

    // Gone, and not to be read without rights.
    read = waited(fetchPostForEdit(client, 424242));
    // A deleted post and one that may not be read both come without a post. gone() marks the
    // first, and the status 403 tells the second.
    EXPECT_TRUE(read.gone());
    Settings subscriber = s;
    subscriber.wpUser = site.subscriberUser();
    subscriber.appPassword = site.subscriberPassword();
    read = waited(fetchPostForEdit(WpRestClient(nam, subscriber), id));
    EXPECT_EQ(read.status, 403);
    EXPECT_FALSE(read.post);
}

// A post shaped in the send dialog (its own title, paragraphs, the source
// line, categories) keeps all of it through "un-Publish" and "Publish" of an
// unchanged note: they change the status only. Once the note changed since
// the last send, "Publish" sends its title and text too; "un-Publish" still
// only the status.
TEST(RestPublish, PublishAndUnpublishChangeOnlyWhatTheNoteChanged)
{
    DemoSite site;
    Fixture fx;
    const Settings s = site.restSettings();
    const QString title = QStringLiteral("\"Seite\"");
    auto send = [&](const QString& note, const char* status) {
        QNetworkAccessManager nam;
        site.clearRestRequests();
        const Outcome o = outcomeOf(publishEntry(nam, s, fx.map, kEntryId, kPage, title, note, QString::fromLatin1(status)));
        EXPECT_TRUE(o.result && o.result->ok) << o.error.toStdString();
        const QList<QVariantMap> requests = site.restRequests();
        return requests.size() == 1 ? requests[0].value(QStringLiteral("body")).toByteArray() : QByteArray("<none>");
    };
    send(QStringLiteral("Bemerkung"), "publish");
    const qint64 id = fx.map.find(s.siteBaseUrl, kEntryId).value_or(0);
    ASSERT_GT(id, 0);

    PostDraft d;
    d.entryId = kEntryId;
    d.pageAddress = kPage;
    d.title = QStringLiteral("Ein eigener Titel");
    d.content = QStringLiteral("<p>Erster Absatz</p>\n<p>Zweiter Absatz</p>\n<p>Quelle: <a href=\"%1\">%1</a></p>").arg(kPage);
    d.status = QStringLiteral("publish");
    d.categories = QList<qint64>{2};
    // Built from the note's own page, title (with its quotation marks) and comment, not from the
    // draft's title and text. These are the values that send() passes on later, so the unchanged
    // note is recognised as the one already sent.
    d.noteFingerprint = noteFingerprint(kPage, title, QStringLiteral("Bemerkung"));
    const Outcome shaped = publishDraftNow(s, fx.map, d);
    ASSERT_TRUE(shaped.result && shaped.result->ok);
    const QVariantMap before = storedPost(site, id);
    // Compares with the post as it was after the shaped send. Only the status may differ, so a
    // body that carried the note's title or text would be noticed here.
    auto keptAsShaped = [&](const char* status) {
        const QVariantMap now = storedPost(site, id);
        EXPECT_EQ(now.value(QStringLiteral("status")).toString(), QString::fromLatin1(status));
        for (const char* key : {"title", "content", "categories", "slug", "meta"})
            EXPECT_EQ(now.value(QString::fromLatin1(key)), before.value(QString::fromLatin1(key))) << key;
    };

    EXPECT_EQ(send(QStringLiteral("Bemerkung"), "draft"), QByteArray(R"({"status":"draft"})"));
    keptAsShaped("draft");
    EXPECT_EQ(send(QStringLiteral("Bemerkung"), "publish"), QByteArray(R"({"status":"publish"})"));
    keptAsShaped("publish");

    // The note changed since its last send.
    EXPECT_EQ(send(QStringLiteral("Bemerkung, ergänzt"), "draft"), QByteArray(R"({"status":"draft"})"));
    keptAsShaped("draft");
    EXPECT_EQ(send(QStringLiteral("Bemerkung, ergänzt"), "publish"),
              QByteArray(R"({"title":"Seite","content":"Bemerkung, ergänzt","status":"publish"})"));
    // The note's title and text have replaced the shaped ones. The request named no categories and
    // no slug, so those keep the values from the dialog.
    const QVariantMap sent = storedPost(site, id);
    EXPECT_EQ(sent.value(QStringLiteral("status")).toString(), QStringLiteral("publish"));
    EXPECT_EQ(sent.value(QStringLiteral("categories")), before.value(QStringLiteral("categories")));
    EXPECT_EQ(sent.value(QStringLiteral("slug")), before.value(QStringLiteral("slug")));
    EXPECT_NE(sent.value(QStringLiteral("content")), before.value(QStringLiteral("content")));
    // Sent once, the changed note is the note as sent: the next one changes the status only.
    EXPECT_EQ(send(QStringLiteral("Bemerkung, ergänzt"), "publish"), QByteArray(R"({"status":"publish"})"));
}
