// kestrova-cli publish with the WordPress REST method against the demo site:
// separate processes share the post ids, so one entry stays one post; the
// answers for a wrong sign-in and missing rights; the application password
// from the config file when no keyring answers, and never in the output.
#include "cli_test_util.h"

#include "core/notes/notes_document.h"
#include "support/demo_site.h"

using namespace kestrova;
using namespace kestrova::test;

namespace {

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
        writeNotes(notes, buildNoteEntry(QDateTime(QDate(2024, 3, 14), QTime(9, 5, 7)),
                                         QStringLiteral("https://www.example.de/seite"), QStringLiteral("Startseite"),
                                         QStringLiteral("Gute Quelle"))
                              + QStringLiteral(" "));
    }

    CliRun publish(const QString& status, bool verbose = true) const
    {
        QStringList args{QStringLiteral("publish"), notes, QString::fromLatin1(kId), QStringLiteral("--status"), status};
        if (verbose)
            args.prepend(QStringLiteral("--verbose"));
        const CliRun r = cli(args);
        for (const QString& secret : {site.appPassword(), QString(site.appPassword()).remove(QLatin1Char(' '))}) {
            EXPECT_FALSE(r.out.contains(secret.toUtf8())) << "password on stdout";
            EXPECT_FALSE(r.err.contains(secret.toUtf8())) << "password on stderr";
        }
        return r;
    }

    QList<QVariantMap> postsOfEntry() const
    {
        QList<QVariantMap> out;
        for (const QVariantMap& p : site.storedPosts())
            if (p.value(QStringLiteral("meta")).toMap().value(QStringLiteral("strId")).toString() == QLatin1String(kId))
                out << p;
        return out;
    }

    static constexpr const char* kId = "14.03.2024.09.05.07.28";
    DemoSite site;
    QString notes;
};

} // namespace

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
        EXPECT_TRUE(r.err.startsWith("Beitrag erfolgreich gesendet: {")) << r.text();
        const QList<QVariantMap> posts = postsOfEntry();
        ASSERT_EQ(posts.size(), 1);
        EXPECT_EQ(posts[0].value(QStringLiteral("status")).toString(), QString::fromLatin1(step.status));
    }
    // The id map lies in the app's data folder of this home.
    EXPECT_TRUE(QFileInfo::exists(home.path() + QStringLiteral("/.local/share/kestrova/post-ids.json")));
}

TEST_F(CliRestTest, RefusedSignInAndMissingRightsAreExplained)
{
    extraEnv.insert(QStringLiteral("KESTROVA_WP_APP_PASSWORD"), QStringLiteral("aaaa bbbb cccc dddd eeee ffff"));
    CliRun r = publish(QStringLiteral("publish"), false);
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, QByteArray("401\n"));
    EXPECT_TRUE(r.err.contains("the site answered with the status code 401: Benutzername oder Anwendungspasswort"))
        << r.text();
    EXPECT_TRUE(r.err.contains("Authorization-Header")) << r.text();

    extraEnv.insert(QStringLiteral("KESTROVA_WP_USER"), site.subscriberUser());
    extraEnv.insert(QStringLiteral("KESTROVA_WP_APP_PASSWORD"), site.subscriberPassword());
    r = publish(QStringLiteral("publish"), false);
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, QByteArray("403\n"));
    EXPECT_TRUE(r.err.contains("darf keine Beiträge veröffentlichen")) << r.text();
    EXPECT_TRUE(postsOfEntry().isEmpty());

    // Nothing is sent without a password.
    extraEnv.remove(QStringLiteral("KESTROVA_WP_APP_PASSWORD"));
    const long before = site.lastSubmission() ? site.lastSubmission()->count : 0;
    r = publish(QStringLiteral("publish"), false);
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains("needs a user")) << r.text();
    EXPECT_EQ(site.lastSubmission() ? site.lastSubmission()->count : 0, before);
}

TEST_F(CliRestTest, PasswordFromTheConfigFileWhenNoKeyringAnswers)
{
    extraEnv.remove(QStringLiteral("KESTROVA_WP_APP_PASSWORD"));
    const QString conf = home.path() + QStringLiteral("/.config/kestrova/kestrova.conf");
    QDir().mkpath(QFileInfo(conf).absolutePath());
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
        EXPECT_EQ(r.err.count("Kein Schlüsselbund erreichbar"), 1) << "said once: " << r.text();
    }
    EXPECT_EQ(postsOfEntry().size(), 1);
}
