// kestrova-cli sync and unlink against a real WebDAV server.
#include "cli_test_util.h"
#include "support/webdav_server.h"

#include "core/notes/notes_document.h"

namespace kestrova::test {
namespace {

// Runs sync against a WebDavServer that belongs to the test, with the password passed in the
// environment. The folders a and b play two devices: each holds its own notes.txt, and both are
// linked to the same remote folder. A change reaches the other side only through the server, so
// the file it was made in has to be synced first.
class CliSyncTest : public CliTest {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes GoogleTest skip the body of the test, so no test runs
        // against a server that did not start.
        ASSERT_TRUE(server.start()) << server.errorLog().toStdString();
        extraEnv.insert(QStringLiteral("KESTROVA_KEYRING"), QStringLiteral("off"));
        extraEnv.insert(QStringLiteral("KESTROVA_SYNC_PASSWORD"), WebDavServer::kPassword);
        QDir(dir.path()).mkpath(QStringLiteral("a"));
        QDir(dir.path()).mkpath(QStringLiteral("b"));
    }
    static QString twoNotes()
    {
        // New entries go to the front and the single blank stays at the end. Both entries have the
        // same time, which is why the test of an edit writes a note of its own instead of using
        // these.
        QString doc = QStringLiteral(" ");
        const QDateTime t(QDate(2024, 3, 1), QTime(9, 0));
        doc.prepend(buildNoteEntry(t, QStringLiteral("https://a.example/1"), QStringLiteral("eins"), QStringLiteral("first")));
        doc.prepend(buildNoteEntry(t, QStringLiteral("https://a.example/2"), QStringLiteral("zwei"), QStringLiteral("second")));
        return doc;
    }
    CliRun sync(const QString& file, const QStringList& more = {}) const
    {
        return cli(QStringList{QStringLiteral("sync"), file} + more);
    }
    // Only the first sync of a file needs these, as the link is remembered afterwards.
    QStringList linkArgs() const
    {
        return {QStringLiteral("--remote"), server.folderUrl(), QStringLiteral("--user"), WebDavServer::kUser};
    }

    WebDavServer server;
};

// Nothing is written to b beforehand. It can only be made after a has put its notes on the server,
// so the order of the two syncs matters.
TEST_F(CliSyncTest, LinksOnFirstUseMakesAMissingFileAndTellsWhatMoved)
{
    const QString a = path(QStringLiteral("a/notes.txt"));
    const QString b = path(QStringLiteral("b/notes.txt"));
    writeNotes(a, twoNotes());

    CliRun r = sync(a); // not linked yet
    expectOneLineFailure(r, "--remote", "unlinked");
    // Exit code 2 asks for options, and the same code after unlink shows that the link is gone.
    EXPECT_EQ(r.code, 2);

    r = sync(a, linkArgs());
    ASSERT_EQ(r.code, 0) << r.text();
    EXPECT_TRUE(r.out.contains("2 notes out")) << r.text();

    r = sync(b, linkArgs());
    ASSERT_EQ(r.code, 0) << r.text();
    EXPECT_TRUE(r.out.contains("made from the copy on the server")) << r.text();
    EXPECT_TRUE(r.out.contains("2 notes in")) << r.text();
    EXPECT_EQ(readNotes(b), readNotes(a));

    r = sync(a); // linked now: no options needed
    ASSERT_EQ(r.code, 0) << r.text();
    EXPECT_TRUE(r.out.contains("nothing moved")) << r.text();

    r = cli({QStringLiteral("unlink"), a});
    ASSERT_EQ(r.code, 0) << r.text();
    EXPECT_EQ(sync(a).code, 2);
    // Other commands work on the local file as before.
    r = cli({QStringLiteral("show"), b});
    EXPECT_EQ(r.code, 0) << r.text();
    EXPECT_TRUE(r.out.contains("first")) << r.text();
}

TEST_F(CliSyncTest, AnEditTravelsAsAChangedNote)
{
    const QString a = path(QStringLiteral("a/notes.txt"));
    const QString b = path(QStringLiteral("b/notes.txt"));
    // A note with an id of its own (not a twin, whose edit is a new note).
    const QDateTime t(QDate(2024, 3, 1), QTime(9, 0));
    writeNotes(a, buildNoteEntry(t, QStringLiteral("https://a.example/"), QStringLiteral("eins"), QStringLiteral("first")));
    // Both files are linked and equal before the edit, so exactly one change is left to travel.
    ASSERT_EQ(sync(a, linkArgs()).code, 0);
    ASSERT_EQ(sync(b, linkArgs()).code, 0);
    CliRun r = cli({QStringLiteral("edit"), a, QStringLiteral("--index"), QStringLiteral("1"), QStringLiteral("--note"),
                    QStringLiteral("anders")});
    ASSERT_EQ(r.code, 0) << r.text();

    r = sync(a);
    ASSERT_EQ(r.code, 0) << r.text();
    // The end of the line is compared, so a further count after this one would fail the test.
    EXPECT_TRUE(r.out.endsWith(": 1 note changed on the server.\n")) << r.text();
    r = sync(b);
    ASSERT_EQ(r.code, 0) << r.text();
    EXPECT_TRUE(r.out.endsWith(": 1 note changed here.\n")) << r.text();
    EXPECT_TRUE(readNotes(b).contains(QStringLiteral("anders"))) << readNotes(b).toStdString();
}

TEST_F(CliSyncTest, UnreachableServerExitsThreeAndLeavesTheFile)
{
    const QString a = path(QStringLiteral("a/notes.txt"));
    writeNotes(a, twoNotes());
    // Linked while the server still runs. Otherwise the later run would fail with code 2 for the
    // missing link and not with 3 for the unreachable server.
    ASSERT_EQ(sync(a, linkArgs()).code, 0);
    // Raw bytes, so that even a rewrite with the same notes in a different form would be noticed.
    const QByteArray before = read(a);
    server.stop();
    const CliRun r = sync(a);
    expectOneLineFailure(r, "cannot be reached", "server stopped");
    EXPECT_EQ(r.code, 3);
    EXPECT_EQ(read(a), before);
}

TEST_F(CliSyncTest, WrongPasswordIsSaidAndNeverShownOrLogged)
{
    const QString a = path(QStringLiteral("a/notes.txt"));
    writeNotes(a, twoNotes());
    const QByteArray wrong = "Wrong-Pass-31415";
    extraEnv.insert(QStringLiteral("KESTROVA_SYNC_PASSWORD"), QString::fromLatin1(wrong));
    const CliRun r = cli(QStringList{QStringLiteral("--verbose"), QStringLiteral("sync"), a} + linkArgs());
    expectOneLineFailure(r, "Login refused", "wrong password");
    EXPECT_EQ(r.code, 2);
    // The password is also looked for in Base64, the encoding HTTP Basic sign-in uses, and in the
    // server's log besides the output of the command.
    for (const QByteArray& secret : {wrong, WebDavServer::kPassword.toUtf8(), wrong.toBase64()}) {
        EXPECT_FALSE(r.out.contains(secret));
        EXPECT_FALSE(r.err.contains(secret));
        EXPECT_FALSE(server.errorLog().toUtf8().contains(secret));
    }
}

} // namespace
} // namespace kestrova::test
