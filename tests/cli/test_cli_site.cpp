// kestrova-cli posts and publish against the local demo site.
#include "cli_test_util.h"

#include "core/notes/notes_document.h"
#include "support/demo_site.h"

#include <QJsonDocument>
#include <QJsonObject>

using namespace kestrova;
using namespace kestrova::test;

namespace {

// The tests run kestrova-cli with the address of a DemoSite and its submission key in the
// environment, then look at the output and at what the site received. The publish method is left
// unset here, so publishing takes the default way with the key. Publishing changes the feed that
// posts reads afterwards, and extraEnv keeps its values between the runs of a test, so later steps
// depend on earlier ones.
class CliSiteTest : public CliTest {
protected:
    void SetUp() override
    {
        extraEnv.insert(QStringLiteral("KESTROVA_SITE"), site.baseUrl());
        extraEnv.insert(QStringLiteral("KESTROVA_SUBMISSION_KEY"), site.key());
        notes = path(QStringLiteral("notes.ksvn"));
        // The note has a line break in it on purpose: the publish test expects it to arrive at the
        // site as a single blank.
        writeNotes(notes, buildNoteEntry(QDateTime(QDate(2024, 3, 14), QTime(9, 5, 7)),
                                         QStringLiteral("https://www.example.de/seite"), QStringLiteral("Startseite"),
                                         QStringLiteral("Gute Quelle\nsiehe unten"))
                              + QStringLiteral(" "));
    }

    // Runs the command and checks that the key shows up nowhere.
    CliRun cliNoKey(const QStringList& args) const
    {
        const CliRun r = cli(args);
        EXPECT_FALSE(r.out.contains(site.key().toUtf8())) << "key on stdout";
        EXPECT_FALSE(r.err.contains(site.key().toUtf8())) << "key on stderr";
        return r;
    }

    // The count is 0 as long as the site has received no submission, so it can be compared before
    // and after a run without a check of its own.
    long submissions() { return site.lastSubmission() ? site.lastSubmission()->count : 0; }

    // The first six parts repeat the date and time of the entry in SetUp, and the two have to be
    // changed together.
    static constexpr const char* kId = "14.03.2024.09.05.07.28";
    DemoSite site;
    QString notes;
};

// The block of a post as `posts` prints it.
QByteArray block(const QString& address, const QString& title, const QString& excerpt)
{
    // Each label is padded to nine characters so that the values line up. The block ends with one
    // line break, and a further "\n" between two blocks gives the blank line that separates posts.
    return (QStringLiteral("address: ") + address + QStringLiteral("\ntitle:   ") + title
            + QStringLiteral("\nexcerpt: ") + excerpt + QStringLiteral("\n"))
        .toUtf8();
}

} // namespace

// The whole output is compared, so the order of the posts, the blank lines between them and the
// missing blank line at the end are all checked. Entities appear as characters, while tags such as
// <em> in a title or <br> in an excerpt are printed as text.
TEST_F(CliSiteTest, PostsListsThePublishedPostsDecoded)
{
    const CliRun r = cli({QStringLiteral("posts")});
    ASSERT_EQ(r.code, 0) << r.text();
    const QString base = site.baseUrl();
    // Newest first as the feed gives them; the draft is not among them.
    const QByteArray expected =
        block(base + QStringLiteral("/list/"), QStringLiteral("Grüße aus Köln - Übersicht"),
              QStringLiteral("Schöne Grüße: äöü ÄÖÜ ß."))
        + "\n"
        + block(QStringLiteral("https://www.example.de/seite"), QStringLiteral("Beitrag ohne Meta"),
                QStringLiteral("Die Adresse steht nur im Slug."))
        + "\n"
        + block(base + QStringLiteral("/welcome"), QStringLiteral("Mehrzeiliger Auszug"),
                QStringLiteral("Erste Zeile<br>zweite Zeile<br>dritte Zeile ..."))
        + "\n"
        + block(base + QStringLiteral("/list/"),
                QStringLiteral("Markup im Titel: <em>betont</em> & \"zitiert\u201d - ok"),
                QStringLiteral("Ein Beitrag, dessen Titel Auszeichnungen und Entitäten enthält .."))
        + "\n"
        + block(base + QStringLiteral("/welcome"), QStringLiteral("Willkommen auf der Demo-Seite"),
                QStringLiteral("Diese Seite dient Kestrova\u2019s Tests - ohne Netz."));
    EXPECT_EQ(r.out, expected);
    EXPECT_TRUE(r.err.isEmpty()) << r.text();

    // --site on the command line wins over the environment.
    extraEnv.insert(QStringLiteral("KESTROVA_SITE"), QStringLiteral("http://127.0.0.1:%1").arg(unusedLocalPort()));
    // The environment now names a port where nothing listens, so this run can only succeed if the
    // option wins. The run after it, without the option, fails and so shows that the variable does
    // take effect.
    EXPECT_EQ(cli({QStringLiteral("posts"), QStringLiteral("--site"), base}).out, expected);
    expectOneLineFailure(cli({QStringLiteral("posts")}), "cannot read the posts feed", "nothing listens");
}

// Each setFeedAnswer() replaces the answer before it, so every run sees just the feed set directly
// above it.
TEST_F(CliSiteTest, PostsReportsAFailedOrEmptyFeed)
{
    site.setFeedAnswer(HookAnswer(500, "{}"));
    const CliRun failed = cli({QStringLiteral("posts")});
    expectOneLineFailure(failed, "", "status 500");
    // The whole line is compared here, which pins the wording and shows that nothing else, such as
    // the body of the answer, is printed.
    EXPECT_EQ(failed.err, QByteArray("kestrova-cli: cannot read the posts feed: the site answered with an error status\n"));

    // Valid JSON with status 200, yet still a failure: the title is a plain string, where
    // WordPress sends an object.
    site.setFeedAnswer(HookAnswer(200, "[{\"title\":\"nur Text\"}]"));
    expectOneLineFailure(cli({QStringLiteral("posts")}), "cannot read the posts feed", "bad item");

    site.setFeedAnswer(HookAnswer(200, "[]"));
    const CliRun empty = cli({QStringLiteral("posts")});
    // A feed without posts is a normal result, so the exit code is 0 and the message goes to
    // stdout.
    EXPECT_EQ(empty.code, 0) << empty.text();
    EXPECT_EQ(empty.out, QByteArray("No posts found.\n"));

    // A site that ignores per_page: the first 300 posts, and a line that says so.
    site.setFeedAnswer(HookAnswer(200, "[" + QByteArray(R"({"slug":"p"},)").repeated(309) + R"({"slug":"p"}])"));
    const CliRun cut = cli({QStringLiteral("posts")});
    EXPECT_EQ(cut.code, 0) << cut.text();
    // The answer holds 309 copies with a comma after each and one last item without, 310 in all.
    // 300 are printed, and the remaining 10 are the number named on stderr. Items with nothing but
    // a slug still count as posts.
    EXPECT_EQ(cut.out.count("address: "), 300);
    EXPECT_EQ(cut.err, QByteArray("kestrova-cli: only the first 300 posts are listed; the site sent 10 more\n"));
}

TEST_F(CliSiteTest, PublishSendsTheEntryAndItAppearsInTheFeed)
{
    const CliRun r = cliNoKey({QStringLiteral("publish"), notes, QString::fromLatin1(kId), QStringLiteral("--status"),
                               QStringLiteral("publish")});
    EXPECT_EQ(r.code, 0) << r.text();
    // This way of publishing answers 200 for a first post too, unlike the REST method, which
    // prints 201.
    EXPECT_EQ(r.out, QByteArray("200\n"));
    EXPECT_TRUE(r.err.isEmpty()) << r.text();

    const auto sent = site.lastSubmission();
    // Stops the test when nothing arrived, because sent is dereferenced on the next line.
    ASSERT_TRUE(sent);
    const QJsonObject body = QJsonDocument::fromJson(sent->body).object();
    // The title is sent with quotation marks around it, and they are part of the text, not of the
    // JSON.
    EXPECT_EQ(body.value(QStringLiteral("title")).toString(), QStringLiteral("\"Startseite\""));
    EXPECT_EQ(body.value(QStringLiteral("content")).toString(), QStringLiteral("Gute Quelle siehe unten"));
    EXPECT_EQ(body.value(QStringLiteral("status")).toString(), QStringLiteral("publish"));
    EXPECT_EQ(body.value(QStringLiteral("meta")).toObject().value(QStringLiteral("strId")).toString(),
              QString::fromLatin1(kId));

    const CliRun posts = cli({QStringLiteral("posts")});
    // The feed is newest first, so the post just sent has to be the first block. The posts behind
    // it are covered by the listing test.
    EXPECT_TRUE(posts.out.startsWith(block(QStringLiteral("https://www.example.de/seite"),
                                           QStringLiteral("\"Startseite\""),
                                           QStringLiteral("Gute Quelle siehe unten"))))
        << posts.text();

    // un-Publish: the same entry as a draft leaves the feed.
    const CliRun draft = cliNoKey({QStringLiteral("--verbose"), QStringLiteral("publish"), notes,
                                   QString::fromLatin1(kId), QStringLiteral("--status=draft")});
    EXPECT_EQ(draft.code, 0) << draft.text();
    EXPECT_EQ(draft.out, QByteArray("200\n"));
    EXPECT_TRUE(draft.err.startsWith("Beitrag erfolgreich gesendet: Status 200")) << draft.text(); // the debug log
    EXPECT_FALSE(draft.err.contains("Gute Quelle")) << draft.text();
    // No title among the site's own posts contains "Startseite", so finding the word anywhere
    // would mean that the entry is still listed.
    EXPECT_FALSE(cli({QStringLiteral("posts")}).out.contains("Startseite"));
}

// Each failure is set up by changing one setting while the others are put back to good values, so
// the message can come from that one cause only.
TEST_F(CliSiteTest, PublishFailuresAreReportedWithoutTheKey)
{
    const QString id = QString::fromLatin1(kId);
    const QStringList publish = {QStringLiteral("publish"), notes, id, QStringLiteral("--status"),
                                 QStringLiteral("publish")};

    // A wrong key: the site's 401 is printed and the exit code is not 0.
    extraEnv.insert(QStringLiteral("KESTROVA_SUBMISSION_KEY"), randomTestKey());
    // Run plain and with --verbose, which may add log lines to stderr. For that reason the message
    // is searched for instead of being compared with the whole output.
    for (const QStringList& command : {publish, QStringList{QStringLiteral("--verbose")} + publish}) {
        const CliRun wrong = cliNoKey(command);
        EXPECT_NE(wrong.code, 0);
        EXPECT_EQ(wrong.out, QByteArray("401\n"));
        EXPECT_TRUE(wrong.err.contains("kestrova-cli: the site answered with the status code 401: Key refused.\n")) << wrong.text();
    }
    EXPECT_FALSE(cli({QStringLiteral("posts")}).out.contains("Startseite"));

    // Nothing is sent for an unknown id, without a key, or without an answer.
    const long before = submissions();
    extraEnv.insert(QStringLiteral("KESTROVA_SUBMISSION_KEY"), site.key());
    // The id is kId without its last digit. It must match as a whole, so the beginning of an
    // existing id finds no entry.
    expectOneLineFailure(cliNoKey({QStringLiteral("publish"), notes, QStringLiteral("14.03.2024.09.05.07.2"),
                                   QStringLiteral("--status"), QStringLiteral("draft")}),
                         "no entry with the id", "unknown id");
    extraEnv.remove(QStringLiteral("KESTROVA_SUBMISSION_KEY"));
    expectOneLineFailure(cli(publish), "no submission key", "no key");
    // Compared with the count taken after the refused runs, so the check does not depend on
    // whether the site counts those.
    EXPECT_EQ(submissions(), before);

    // The key is good again, so what fails in the last run is the connection and not a missing
    // key.
    extraEnv.insert(QStringLiteral("KESTROVA_SUBMISSION_KEY"), site.key());
    extraEnv.insert(QStringLiteral("KESTROVA_SITE"), QStringLiteral("http://127.0.0.1:%1").arg(unusedLocalPort()));
    expectOneLineFailure(cliNoKey(publish), "the post was not sent", "nothing listens");
}

// Built on CliTest directly because this site has to be started with an extra argument, and
// CliSiteTest creates its own with the defaults. The options must be filled in before the DemoSite
// is constructed from them.
TEST_F(CliTest, PostsOfAnUnmodifiedWordPressEachGetAnAbsoluteAddressAndDraftsTheirStatus)
{
    DemoSiteOptions options;
    options.extraArgs << QStringLiteral("--wordpress-shape");
    DemoSite site(options);
    extraEnv.insert(QStringLiteral("KESTROVA_SITE"), site.baseUrl());
    const CliRun published = cli({QStringLiteral("posts")});
    ASSERT_EQ(published.code, 0) << published.text();
    int addresses = 0;
    for (const QByteArray& line : published.out.split('\n')) {
        if (!line.startsWith("address: "))
            continue;
        ++addresses;
        // mid(9) skips the nine characters of "address: ". A relative address such as "/welcome"
        // is a valid QUrl too, so the host and the scheme are checked as well. StrictMode rejects
        // bad characters that the default mode would correct.
        const QUrl url(QString::fromUtf8(line.mid(9)), QUrl::StrictMode);
        EXPECT_TRUE(url.isValid() && !url.host().isEmpty() && url.scheme().startsWith(QLatin1String("http")))
            << line.toStdString();
    }
    // Without this count the loop would also pass on output that has no address lines at all.
    EXPECT_EQ(addresses, 5);
    // Published posts carry no status line, so its presence in the next run marks a draft.
    EXPECT_FALSE(published.out.contains("status:"));

    // With the REST method and its user the drafts come first, with their status.
    extraEnv.insert(QStringLiteral("KESTROVA_PUBLISH_METHOD"), QStringLiteral("rest"));
    extraEnv.insert(QStringLiteral("KESTROVA_WP_USER"), site.wpUser());
    extraEnv.insert(QStringLiteral("KESTROVA_WP_APP_PASSWORD"), site.appPassword());
    extraEnv.insert(QStringLiteral("KESTROVA_KEYRING"), QStringLiteral("off"));
    const CliRun withDrafts = cli({QStringLiteral("posts")});
    ASSERT_EQ(withDrafts.code, 0) << withDrafts.text();
    EXPECT_TRUE(withDrafts.out.startsWith("address: ")) << withDrafts.text();
    // The leading line break shows that the status stands inside a block, after the address line.
    EXPECT_TRUE(withDrafts.out.contains("\nstatus:  draft\n")) << withDrafts.text();
    EXPECT_FALSE(withDrafts.out.contains(site.appPassword().toUtf8()));
}
