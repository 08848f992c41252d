// kestrova-cli publish with the WordPress REST method against the demo site:
// separate processes share the post ids, so one entry stays one post; the
// answers for a wrong sign-in and missing rights; the application password
// from the config file when no keyring answers, and never in the output.
#include "cli_test_util.h"

#include "core/notes/notes_document.h"
#include "support/demo_site.h"

#include <nlohmann/json.hpp>

using namespace kestrova;
using namespace kestrova::test;

namespace {

// Each test starts with a DemoSite of its own and a notes file holding one entry. The runs of
// kestrova-cli get their settings through extraEnv, and the test then compares exit code, stdout
// and stderr with the posts the site has stored. Settings in extraEnv stay for the later runs of
// the same test until they are overwritten or removed, and the site keeps its posts between runs,
// so the order of the steps matters.
class CliRestTest : public CliTest {
protected:
    void SetUp() override
    {
        extraEnv.insert(QStringLiteral("KESTROVA_SITE"), site.baseUrl());
        extraEnv.insert(QStringLiteral("KESTROVA_PUBLISH_METHOD"), QStringLiteral("rest"));
        extraEnv.insert(QStringLiteral("KESTROVA_WP_USER"), site.wpUser());
        extraEnv.insert(QStringLiteral("KESTROVA_WP_APP_PASSWORD"), site.appPassword());
        extraEnv.insert(QStringLiteral("KESTROVA_KEYRING"), QStringLiteral("off"));
        notes = path(QStringLiteral("notes.ksvn"));
        // The date and time given here have to agree with kId, or publish finds no entry under
        // that id. The document is the entry followed by a single blank.
        writeNotes(notes, buildNoteEntry(QDateTime(QDate(2024, 3, 14), QTime(9, 5, 7)),
                                         QStringLiteral("https://www.example.de/seite"), QStringLiteral("Startseite"),
                                         QStringLiteral("Gute Quelle"))
                              + QStringLiteral(" "));
    }

    CliRun publish(const QString& status, bool verbose = true) const
    {
        // The option --verbose goes in front of the command name. It is on by default so that the
        // password check below covers the log as well as the normal output.
        QStringList args{QStringLiteral("publish"), notes, QString::fromLatin1(kId), QStringLiteral("--status"), status};
        if (verbose)
            args.prepend(QStringLiteral("--verbose"));
        const CliRun r = cli(args);
        // The password is looked for with its blanks and with the blanks taken out, since either
        // form would give it away. These are EXPECT checks because ASSERT returns without a value
        // and cannot be used in a function that returns a CliRun.
        for (const QString& secret : {site.appPassword(), QString(site.appPassword()).remove(QLatin1Char(' '))}) {
            EXPECT_FALSE(r.out.contains(secret.toUtf8())) << "password on stdout";
            EXPECT_FALSE(r.err.contains(secret.toUtf8())) << "password on stderr";
        }
        return r;
    }

    // Picks the site's posts whose meta field strId is the id of the entry, so posts the site
    // holds for other reasons are not counted. An entry that was sent as a second post shows up
    // here as a list of two.
    QList<QVariantMap> postsOfEntry() const
    {
        QList<QVariantMap> out;
        for (const QVariantMap& p : site.storedPosts())
            if (p.value(QStringLiteral("meta")).toMap().value(QStringLiteral("strId")).toString() == QLatin1String(kId))
                out << p;
        return out;
    }

    // Day, month, year, hour, minute and second of the entry written in SetUp form the first six
    // parts: 14 March 2024, 09:05:07.
    static constexpr const char* kId = "14.03.2024.09.05.07.28";
    // As a member the site is constructed before SetUp runs, so its address, user and password can
    // be read there.
    DemoSite site;
    QString notes;
};

} // namespace

// Every step is a process of its own, so the number of the post has to outlive the process that
// created it. Only the first step may answer 201 (created). If the id were lost, the second step
// would print 201 again and the entry would have two posts.
TEST_F(CliRestTest, PublishDraftAndPublishAgainKeepOnePost)
{
    const struct {
        const char* status;
        QByteArray out;
    } steps[] = {{"publish", "201\n"}, {"draft", "200\n"}, {"publish", "200\n"}, {"draft", "200\n"}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.status);
        const CliRun r = publish(QString::fromLatin1(step.status));
        EXPECT_EQ(r.code, 0) << r.text();
        EXPECT_EQ(r.out, step.out);
        const QList<QVariantMap> posts = postsOfEntry();
        // Must be an ASSERT, since posts[0] is read below and an empty list has no such element.
        ASSERT_EQ(posts.size(), 1);
        // The site's answer echoes the post; the log on stderr names only
        // its status and number, nothing of the note.
        EXPECT_EQ(r.err, QStringLiteral("Beitrag erfolgreich gesendet: Status %1, Beitrag %2\n")
                             .arg(QString::fromLatin1(step.out.trimmed()))
                             .arg(posts[0].value(QStringLiteral("id")).toLongLong())
                             .toUtf8());
        EXPECT_EQ(posts[0].value(QStringLiteral("status")).toString(), QString::fromLatin1(step.status));
    }
    // The id map lies in the app's data folder of this home.
    EXPECT_TRUE(QFileInfo::exists(home.path() + QStringLiteral("/.local/share/kestrova/post-ids.json")));
}

// The edit changes the text of the note while the entry is still found under the same kId. The
// second publish therefore updates the stored post and prints 200 where the first printed 201.
TEST_F(CliRestTest, AnEditedNoteUpdatesItsPost)
{
    ASSERT_EQ(publish(QStringLiteral("publish"), false).out, "201\n");
    const CliRun edited = cli({QStringLiteral("edit"), notes, QString::fromLatin1(kId), QStringLiteral("--note"),
                               QStringLiteral("Gute Quelle, ergänzt")});
    ASSERT_EQ(edited.code, 0) << edited.text();
    const CliRun again = publish(QStringLiteral("publish"), false);
    EXPECT_EQ(again.out, "200\n") << again.text();
    const QList<QVariantMap> posts = postsOfEntry();
    ASSERT_EQ(posts.size(), 1);
    EXPECT_TRUE(posts[0].value(QStringLiteral("content")).toString().contains(QStringLiteral("ergänzt")));
}

// The three parts build on each other through extraEnv: a wrong password, then a user without the
// right to publish, then no password at all. When the site refuses, its status code is on stdout,
// the explanation on stderr, and the exit code is 1.
TEST_F(CliRestTest, RefusedSignInAndMissingRightsAreExplained)
{
    extraEnv.insert(QStringLiteral("KESTROVA_WP_APP_PASSWORD"), QStringLiteral("aaaa bbbb cccc dddd eeee ffff"));
    CliRun r = publish(QStringLiteral("publish"), false);
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, QByteArray("401\n"));
    EXPECT_TRUE(r.err.contains("the site answered with the status code 401: The user name or application password"))
        << r.text();
    // A 401 can also mean that the web server dropped the header before WordPress saw it, so the
    // message has to name that cause besides a wrong password.
    EXPECT_TRUE(r.err.contains("strips the Authorization header")) << r.text();

    // These credentials are valid, so the sign-in passes and the refusal is about the rights of
    // the user: 403 instead of 401.
    extraEnv.insert(QStringLiteral("KESTROVA_WP_USER"), site.subscriberUser());
    extraEnv.insert(QStringLiteral("KESTROVA_WP_APP_PASSWORD"), site.subscriberPassword());
    r = publish(QStringLiteral("publish"), false);
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, QByteArray("403\n"));
    EXPECT_TRUE(r.err.contains("This user may not publish posts.")) << r.text();
    // Covers both refused attempts above, as the site keeps its posts for the whole test.
    EXPECT_TRUE(postsOfEntry().isEmpty());

    // Nothing is sent without a password.
    extraEnv.remove(QStringLiteral("KESTROVA_WP_APP_PASSWORD"));
    const long before = site.lastSubmission() ? site.lastSubmission()->count : 0;
    r = publish(QStringLiteral("publish"), false);
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains("needs a user")) << r.text();
    // When there is no submission yet the count is taken as 0, so the comparison holds whether or
    // not one came before.
    EXPECT_EQ(site.lastSubmission() ? site.lastSubmission()->count : 0, before);
}

TEST_F(CliRestTest, PasswordFromTheConfigFileWhenNoKeyringAnswers)
{
    // With the variable gone, the config file written below is the one place where this test
    // supplies the password.
    extraEnv.remove(QStringLiteral("KESTROVA_WP_APP_PASSWORD"));
    const QString conf = home.path() + QStringLiteral("/.config/kestrova/kestrova.conf");
    QDir().mkpath(QFileInfo(conf).absolutePath());
    // The password is written as the site gives it, under the key appPassword in the section
    // [publish].
    write(conf, "[publish]\nappPassword=" + site.appPassword().toUtf8() + "\n");
    // Once with the keyring switched off, once with QtKeychain and no session bus.
    for (bool off : {true, false}) {
        SCOPED_TRACE(off ? "keyring off" : "no session bus");
        if (off)
            extraEnv.insert(QStringLiteral("KESTROVA_KEYRING"), QStringLiteral("off"));
        else
            extraEnv.remove(QStringLiteral("KESTROVA_KEYRING"));
        extraEnv.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        const CliRun r = publish(QStringLiteral("publish"));
        EXPECT_EQ(r.code, 0) << r.text();
        // Exactly one: zero would mean the user is not told why the file is used, and two that the
        // message is repeated within a run.
        EXPECT_EQ(r.err.count("No keyring answers"), 1) << "said once: " << r.text();
    }
    // Both rounds publish the same entry, so the second one updates the post of the first.
    EXPECT_EQ(postsOfEntry().size(), 1);
}

TEST_F(CliRestTest, ScheduledWithTwoCategoriesAndANewTag)
{
    // December in Berlin is UTC+1: 09:00 local is 08:00 GMT.
    extraEnv.insert(QStringLiteral("TZ"), QStringLiteral("Europe/Berlin"));
    // Empties the request log so that the list compared below starts with the first request of
    // this run.
    site.clearRestRequests();
    // Calls cli() directly because publish() takes no options besides the status. Both ways of
    // writing an option are used, "--category reisen" and "--category=Technik", and repeated
    // options add up instead of replacing each other.
    const CliRun r = cli({QStringLiteral("publish"), notes, QString::fromLatin1(kId), QStringLiteral("--status"),
                          QStringLiteral("future"), QStringLiteral("--date"), QStringLiteral("2099-12-18 09:00"),
                          QStringLiteral("--category"), QStringLiteral("reisen"), QStringLiteral("--category=Technik"),
                          QStringLiteral("--tag"), QStringLiteral("Köln 2099"), QStringLiteral("--tag"),
                          QStringLiteral("demo"), QStringLiteral("--title"), QStringLiteral("Mein Titel"),
                          QStringLiteral("--format"), QStringLiteral("json")});
    ASSERT_EQ(r.code, 0) << r.text();
    const QList<QVariantMap> posts = postsOfEntry();
    ASSERT_EQ(posts.size(), 1);
    const qint64 id = posts[0].value(QStringLiteral("id")).toLongLong();
    // QString::arg fills every %1 at once, so the id lands in the "id" field and in the link, and
    // the address of the site then fills %2. With --format json this one line replaces the bare
    // status code on stdout.
    EXPECT_EQ(r.out, QStringLiteral("{\"id\":%1,\"link\":\"%2/?p=%1\",\"status\":\"future\"}\n")
                         .arg(id)
                         .arg(site.baseUrl())
                         .toUtf8());

    // What was asked and sent: the categories (one page), the two tags (one
    // found, one made), then the post.
    QStringList asked;
    QByteArray made;
    QByteArray sent;
    // The targets are compared whole, so a search such as "/tags?search=demo" does not count as
    // the request that makes a tag. If a target came twice the last body would win, but the list
    // compared below allows each POST once.
    for (const QVariantMap& req : site.restRequests()) {
        asked << req.value(QStringLiteral("method")).toString() + QLatin1Char(' ') + req.value(QStringLiteral("target")).toString();
        if (req.value(QStringLiteral("target")).toString() == QLatin1String("/wp-json/wp/v2/tags"))
            made = req.value(QStringLiteral("body")).toByteArray();
        if (req.value(QStringLiteral("target")).toString() == QLatin1String("/wp-json/wp/v2/posts"))
            sent = req.value(QStringLiteral("body")).toByteArray();
    }
    // The order is part of the check: a post refers to categories and tags by number, so these
    // have to be known before it is sent. One request for the categories serves both names. In the
    // search the "ö" is sent as %C3%B6 and the blank as %20.
    EXPECT_EQ(asked, (QStringList{QStringLiteral("GET /wp-json/wp/v2/categories?per_page=100&page=1"),
                                  QStringLiteral("GET /wp-json/wp/v2/tags?search=K%C3%B6ln%202099&per_page=20"),
                                  QStringLiteral("POST /wp-json/wp/v2/tags"),
                                  QStringLiteral("GET /wp-json/wp/v2/tags?search=demo&per_page=20"),
                                  QStringLiteral("POST /wp-json/wp/v2/posts")}));
    EXPECT_EQ(made, QByteArray("{\"name\":\"Köln 2099\"}"));
    const nlohmann::json body = nlohmann::json::parse(sent.toStdString());
    EXPECT_EQ(body["title"], "Mein Titel");
    EXPECT_EQ(body["content"], "Gute Quelle");
    EXPECT_EQ(body["status"], "future");
    // The local 09:00 less one hour gives 08:00:00, written without a zone suffix because date_gmt
    // is in GMT by definition.
    EXPECT_EQ(body["date_gmt"], "2099-12-18T08:00:00");
    EXPECT_EQ(body["categories"], nlohmann::json::array({2, 3}));
    // The tags keep the order of the command line. The first was just made, so its number is left
    // open, while the second is the existing tag "demo" with number 6. The size is asserted first
    // because index 1 is read next.
    ASSERT_EQ(body["tags"].size(), 2u);
    EXPECT_EQ(body["tags"][1], 6);
    EXPECT_EQ(posts[0].value(QStringLiteral("status")).toString(), QStringLiteral("future"));

    // Published again without options: the same post, categories and tags kept.
    const CliRun again = publish(QStringLiteral("publish"));
    EXPECT_EQ(again.code, 0) << again.text();
    const QList<QVariantMap> after = postsOfEntry();
    ASSERT_EQ(after.size(), 1);
    EXPECT_EQ(after[0].value(QStringLiteral("categories")).toList(), (QVariantList{2, 3}));
}

// Each row is one wrong call. Exit code 2 stands for options that do not fit together or cannot be
// read, and 1 for the category that the site does not know.
TEST_F(CliRestTest, WrongUseAndUnknownCategoriesSendNothing)
{
    const QString id = QString::fromLatin1(kId);
    const struct {
        const char* name;
        QStringList args;
        int code;
        const char* says;
        // Rows that leave this out run with the rest method, and only the last two set it to try
        // options the endpoint method cannot serve.
        bool endpoint = false;
    } cases[] = {
        {"future without a date", {QStringLiteral("--status"), QStringLiteral("future")}, 2, "needs --date"},
        {"a date for a draft", {QStringLiteral("--status"), QStringLiteral("draft"), QStringLiteral("--date"),
                                QStringLiteral("2099-01-01 10:00")}, 2, "goes with --status future"},
        {"a date gone by", {QStringLiteral("--status"), QStringLiteral("future"), QStringLiteral("--date"),
                            QStringLiteral("2001-01-01 10:00")}, 2, "lies in the past"},
        {"a malformed date", {QStringLiteral("--status"), QStringLiteral("future"), QStringLiteral("--date"),
                              QStringLiteral("18.12.2099 09:00")}, 2, "YYYY-MM-DD HH:MM"},
        {"another format", {QStringLiteral("--status"), QStringLiteral("draft"), QStringLiteral("--format"),
                            QStringLiteral("xml")}, 2, "only json"},
        {"an unknown category", {QStringLiteral("--status"), QStringLiteral("draft"), QStringLiteral("--category"),
                                 QStringLiteral("Reisen"), QStringLiteral("--category"), QStringLiteral("Gibtsnicht")},
         1, "no category \"Gibtsnicht\""},
        {"the endpoint method", {QStringLiteral("--status"), QStringLiteral("draft"), QStringLiteral("--tag"),
                                 QStringLiteral("x")}, 2, "need the rest publishing method", true},
        {"the endpoint method, pending", {QStringLiteral("--status"), QStringLiteral("pending")}, 2,
         "need the rest publishing method", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.endpoint)
            extraEnv.insert(QStringLiteral("KESTROVA_PUBLISH_METHOD"), QStringLiteral("endpoint"));
        site.clearRestRequests();
        const CliRun r = cli(QStringList{QStringLiteral("publish"), notes, id} + c.args);
        // Set back right after the run, so a row with the endpoint method does not change the
        // method for the row that follows.
        extraEnv.insert(QStringLiteral("KESTROVA_PUBLISH_METHOD"), QStringLiteral("rest"));
        EXPECT_EQ(r.code, c.code) << r.text();
        EXPECT_TRUE(r.err.contains(c.says)) << r.text();
        EXPECT_TRUE(r.out.isEmpty()) << r.text();
        // Reading is allowed: to learn that "Gibtsnicht" does not exist the command has to ask the
        // site for its categories. Only a POST would mean that something was written.
        for (const QVariantMap& req : site.restRequests())
            EXPECT_NE(req.value(QStringLiteral("method")).toString(), QStringLiteral("POST")) << "nothing is written";
    }
    EXPECT_TRUE(postsOfEntry().isEmpty());
    // Holds for all rows together, because the site is new in this test and no row may have
    // reached the endpoint.
    EXPECT_FALSE(site.lastSubmission()) << "the endpoint heard nothing either";
}
