// Syncing notes files of two homes through a real Apache mod_dav server.
#include "sync_test_util.h"

#include "core/sync/folder_check.h"
#include "core/sync/three_way_merge.h"
#include "core/sync/webdav_client.h"

#include <QDir>
#include <QThread>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace kestrova::test {
namespace {

// Each test gets its own server, started before the body runs; if the start fails, the fatal
// assertion in SetUp() keeps the body from running.
class NotesSyncTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        server = std::make_unique<WebDavServer>();
        ASSERT_TRUE(server->start()) << server->output().toStdString() << server->errorLog().toStdString();
    }
    QByteArray remoteBytes() const { return server->fileBytes(kNotesName); }
    // Decrypts with the default key text, so it suits copies uploaded by a Home, not one stored
    // under another key text.
    QSet<QString> remoteNotes() const { return commentsOf(decryptFor(remoteBytes())); }

    std::unique_ptr<WebDavServer> server;
};


// Follows a removal on one home while the other adds a note, then checks that later syncs do not
// take the removed note for a new one.
TEST_F(NotesSyncTest, RemovalPropagatesAndStaysRemoved)
{
    Home a(*server), b(*server);
    for (const char* n : {"one", "two", "three"})
        a.add(QString::fromLatin1(n));
    SyncReport r = a.sync();
    ASSERT_TRUE(r.ok()) << r.message.toStdString();
    EXPECT_EQ(r.notesOut, 3);

    r = b.sync(); // no file yet: made from the remote copy
    ASSERT_TRUE(r.ok()) << r.message.toStdString();
    EXPECT_TRUE(r.localCreated);
    EXPECT_EQ(r.notesIn, 3);

    a.remove(QStringLiteral("two"));
    b.add(QStringLiteral("four")); // both changed: a three-way merge
    // a goes first, so that b meets a remote copy already without "two". For b the base is one,
    // two, three, its own file adds four, and the remote has one, three: "two" goes out of b's
    // file (removedIn 1) and "four" goes up (notesOut 1).
    ASSERT_TRUE(a.sync().ok());
    r = b.sync();
    ASSERT_TRUE(r.ok()) << r.message.toStdString();
    EXPECT_EQ(r.removedIn, 1);
    EXPECT_EQ(r.notesOut, 1);
    // a has not seen "four" yet; this sync fetches it, and only then can both homes be equal.
    ASSERT_TRUE(a.sync().ok());

    const QSet<QString> expected{QStringLiteral("one"), QStringLiteral("three"), QStringLiteral("four")};
    EXPECT_EQ(a.notes(), expected);
    EXPECT_EQ(b.notes(), expected);
    // More rounds on either side never bring it back.
    b.add(QStringLiteral("five"));
    ASSERT_TRUE(b.sync().ok());
    ASSERT_TRUE(a.sync().ok());
    EXPECT_FALSE(a.notes().contains(QStringLiteral("two")));
    EXPECT_FALSE(remoteNotes().contains(QStringLiteral("two")));
    EXPECT_TRUE(a.notes().contains(QStringLiteral("five")));
}

// Cuts the connection between fetch and upload, the point where a sync has read the remote copy
// but not yet replaced it, and expects both files to stay byte for byte as they were.
TEST_F(NotesSyncTest, ServerStoppedMidSyncLosesNothingAndTheNextSyncCompletes)
{
    Home a(*server);
    a.add(QStringLiteral("kept"));
    ASSERT_TRUE(a.sync().ok());
    a.add(QStringLiteral("while-down"));
    // Encrypted bytes are compared rather than notes, which is stricter than checking that no note
    // is lost.
    const QByteArray before = a.bytes();
    const QByteArray remoteBefore = remoteBytes();

    SyncRequest req = a.request();
    req.onStep = [&](SyncStep step) {
        if (step == SyncStep::beforePut)
            server->stop();
    };
    SyncReport r = syncNotesFile(req);
    EXPECT_EQ(r.status, SyncReport::Unreachable);
    EXPECT_TRUE(r.message.startsWith(QStringLiteral("Der Server ist nicht erreichbar"))) << r.message.toStdString();
    EXPECT_EQ(a.bytes(), before);
    EXPECT_EQ(remoteBytes(), remoteBefore);

    // Here the server is gone from the start, so the sync fails before it gets as far as the
    // upload.
    r = a.sync(); // still down
    EXPECT_EQ(r.status, SyncReport::Unreachable);
    EXPECT_EQ(a.bytes(), before);

    ASSERT_TRUE(server->start());
    r = a.sync();
    ASSERT_TRUE(r.ok()) << r.message.toStdString();
    // "kept" went up with the first sync, so only "while-down" counts. A failed upload recorded as
    // done would give 0 here.
    EXPECT_EQ(r.notesOut, 1);
    EXPECT_EQ(remoteNotes(), (QSet<QString>{QStringLiteral("kept"), QStringLiteral("while-down")}));
}

TEST_F(NotesSyncTest, ACopyUnderAnotherKeyTextIsNeitherMergedNorOverwritten)
{
    Home a(*server);
    a.add(QStringLiteral("mine"));
    // A well-formed notes file without notes, but under a key text made from another file name, so
    // a's key cannot decrypt it. Treating it as empty would overwrite someone else's copy.
    const QByteArray foreign = encryptFor(QStringLiteral(" "), notesKeyText(QStringLiteral("other-name.txt")));
    server->putFile(kNotesName, foreign);
    const QByteArray local = a.bytes();
    // The second round shows that the first failure left nothing behind that makes the next sync
    // accept or replace the copy.
    for (int i = 0; i < 2; ++i) {
        const SyncReport r = a.sync();
        EXPECT_EQ(r.status, SyncReport::Failed);
        EXPECT_TRUE(r.message.contains(QStringLiteral("weder zusammengeführt noch überschrieben")))
            << r.message.toStdString();
        EXPECT_FALSE(r.uploaded);
    }
    EXPECT_EQ(remoteBytes(), foreign);
    EXPECT_EQ(a.bytes(), local);
}

// Checks status and wording for a refused login and for unusable addresses; neither the wrong nor
// the right password may show up in the login message.
TEST_F(NotesSyncTest, ServerAnswersGetTheirOwnMessagesWithoutTheSecret)
{
    Home a(*server);
    a.add(QStringLiteral("x"));
    const QString wrong = QStringLiteral("wrong-Secret-4711");
    SyncReport r = syncNotesFile(a.request(wrong));
    EXPECT_EQ(r.status, SyncReport::Failed);
    EXPECT_TRUE(r.message.contains(QStringLiteral("Anmeldung abgelehnt"))) << r.message.toStdString();
    EXPECT_FALSE(r.message.contains(wrong));
    EXPECT_FALSE(r.message.contains(WebDavServer::kPassword));

    struct Case {
        QString folder;
        SyncReport::Status status;
        QString says;
    };
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(server->port());
    const Case cases[] = {
        {base + QStringLiteral("/moved/"), SyncReport::Failed, QStringLiteral("leitet die Adresse um")},
        {base + QStringLiteral("/dav/missing/"), SyncReport::Failed, QStringLiteral("Den Ordner gibt es")},
        {QStringLiteral("http://example.org/dav/"), SyncReport::Failed, QStringLiteral("Unverschlüsseltes http")},
        {QStringLiteral("https://user:pw@example.org/dav/"), SyncReport::Failed, QStringLiteral("keinen Benutzer")},
        {QStringLiteral("ftp://127.0.0.1/dav/"), SyncReport::Failed, QStringLiteral("keine gültige")},
        {QStringLiteral("http://127.0.0.1:1/dav/"), SyncReport::Unreachable, QStringLiteral("nicht erreichbar")},
    };
    for (const Case& c : cases) {
        SyncRequest req = a.request();
        req.folderUrl = c.folder;
        r = syncNotesFile(req);
        EXPECT_EQ(r.status, c.status) << c.folder.toStdString();
        EXPECT_TRUE(r.message.contains(c.says)) << c.folder.toStdString() << ": " << r.message.toStdString();
    }
    // Checked after the whole table: none of the failed syncs may have put a file into the
    // server's folder.
    EXPECT_FALSE(QFile::exists(server->dataDir() + QLatin1Char('/') + kNotesName));
}

TEST_F(NotesSyncTest, FolderCheckSaysWhatWorks)
{
    FolderCheck c = checkSyncFolder(server->folderUrl(), WebDavServer::kUser, WebDavServer::kPassword);
    EXPECT_TRUE(c.ok) << c.message.toStdString();
    EXPECT_TRUE(c.message.contains(QStringLiteral("sicher (Sperren)"))) << c.message.toStdString();
    // The folder check tells a refused login by its HTTP status, 401, where the sync's message
    // says it in words.
    c = checkSyncFolder(server->folderUrl(), WebDavServer::kUser, QStringLiteral("nope"));
    EXPECT_FALSE(c.ok);
    EXPECT_TRUE(c.message.contains(QStringLiteral("401")));
}

// Gives the permission bits without the file type, or -1 if the path cannot be read. No expected
// mode equals -1, so a missing file fails the comparison too.
int modeOf(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}

// The link's files, the folders made for them and the notes file's lock
// while the sync holds it are the owner's alone, also where an earlier
// version left them open to others.
TEST_F(NotesSyncTest, TheFilesOfASyncAreReadableByTheOwnerOnly)
{
    Home a(*server);
    const QString data = a.dir() + QStringLiteral("/data");
    const QStringList folders{data, data + QStringLiteral("/kestrova"), a.linkDir()}; // none there yet
    auto linkFiles = [&]() { return QDir(a.linkDir()).entryInfoList(QDir::Files); };
    int lockMode = -1;
    SyncRequest req = a.request();
    // The lock file is there only while the sync runs, so its mode has to be taken from inside, at
    // a step where the lock is held.
    req.onStep = [&](SyncStep s) {
        if (s == SyncStep::fetched)
            lockMode = modeOf(a.file() + QStringLiteral(".lock"));
    };
    // Round 0 checks the modes of newly made files and folders. Its end opens them to others, and
    // round 1 checks that the next sync closes them again.
    for (int round = 0; round < 2; ++round) {
        a.add(QStringLiteral("note-%1").arg(round));
        // Reset each round, so that a sync skipping the fetched step shows as -1 instead of
        // passing with the mode of the round before.
        lockMode = -1;
        const SyncReport r = syncNotesFile(req);
        ASSERT_TRUE(r.ok()) << r.message.toStdString();
        EXPECT_EQ(lockMode, 0600) << "round " << round;
        // The folders it made (a folder there before keeps its mode, the link's own does not).
        for (const QString& f : round == 0 ? folders : QStringList{a.linkDir()})
            EXPECT_EQ(modeOf(f), 0700) << f.toStdString() << " round " << round;
        // Guards the loop below, which would pass without checking anything if the folder were
        // empty.
        ASSERT_EQ(linkFiles().size(), 2); // the link and its base
        for (const QFileInfo& f : linkFiles())
            EXPECT_EQ(modeOf(f.filePath()), 0600) << f.fileName().toStdString() << " round " << round;
        // As an earlier version left them: readable by all.
        ASSERT_EQ(::chmod(QFile::encodeName(a.linkDir()).constData(), 0755), 0);
        for (const QFileInfo& f : linkFiles())
            ASSERT_EQ(::chmod(QFile::encodeName(f.filePath()).constData(), 0644), 0);
    }
}

TEST(ThreeWayMergeTest, FollowsTheStoreRules)
{
    // These notes share time, address and title and differ in the remark alone, yet the merge has
    // to keep them apart.
    const auto e = [](const char* note) {
        return buildNoteEntry(QDateTime(QDate(2024, 5, 1), QTime(10, 0)), QStringLiteral("https://a.example/"),
                              QStringLiteral("t"), QString::fromLatin1(note));
    };
    const QString x = e("x"), y = e("y"), z = e("z"), w = e("w");
    // A note of an id of its own and a second wording of it (an edit).
    const auto v = [](const char* note) {
        return buildNoteEntry(QDateTime(QDate(2024, 5, 1), QTime(10, 0)), QStringLiteral("https://ab.example/"),
                              QStringLiteral("t"), QString::fromLatin1(note));
    };
    // Joins the comments in document order, so the table checks where a merged note lands as well
    // as whether it is there.
    auto notes = [](const QString& doc) {
        QStringList out;
        for (const NoteEntry& n : splitNotesDocument(doc))
            out << n.comment;
        return out.join(QLatin1Char(','));
    };
    struct Case {
        const char* name;
        QString base, mine, theirs;
        const char* result;
        // Whether the merge result equals the remote copy, as when both sides made the same
        // change.
        bool sameAsTheirs;
    };
    // A note in the base but missing on one side counts as removed: base x,y, mine x, theirs z,x,y
    // gives z,x. Without a base nothing can count as removed, so w,x and x,z give w,x,z. In the
    // last case v2 has the time and address of v, so it replaces v instead of standing beside it.
    const Case cases[] = {
        {"nothing changed here", x + y, x + y, z + x + y, "z,x,y", true},
        {"added here, in front of theirs", x, w + x, z + x, "w,z,x", false},
        {"added on both sides stands once", x, w + x, w + x, "w,x", true},
        {"removed here, kept removed", x + y, x, z + x + y, "z,x", false},
        {"removed there stays removed", x + y, w + x + y, x, "w,x", false},
        {"removed on both sides", x + y, x, x, "x", true},
        {"no base: the union", QString(), w + x, x + z, "w,x,z", false},
        {"edited here, added there", x + v("v"), x + v("v2"), z + x + v("v"), "z,x,v2", false},
    };
    for (const Case& c : cases) {
        const ThreeWayMerge m = mergeNotesDocuments(c.base, c.mine, c.theirs);
        EXPECT_EQ(notes(m.document).toStdString(), c.result) << c.name;
        EXPECT_EQ(m.sameAsTheirs(), c.sameAsTheirs) << c.name;
    }
}

// Weak comparison ignores the W/ prefix and compares the quoted part. Two empty tags do not match,
// since a missing tag says nothing about the content.
TEST(WebDavClientTest, EntityTagsCompareWeaklyAndWeakOnesAreTold)
{
    EXPECT_TRUE(etagIsWeak("W/\"1-2\""));
    EXPECT_FALSE(etagIsWeak("\"1-2\""));
    EXPECT_TRUE(etagsMatchWeakly("W/\"1-2\"", "\"1-2\""));
    EXPECT_FALSE(etagsMatchWeakly("\"1-2\"", "\"1-3\""));
    EXPECT_FALSE(etagsMatchWeakly("", ""));
    // The name is joined with a slash and encoded as a path: an unencoded "#" would start a
    // fragment and cut the file name down to "n ".
    EXPECT_EQ(remoteFileUrl(QStringLiteral("https://h/a b"), QStringLiteral("n #1.txt")).toString(QUrl::FullyEncoded),
              QStringLiteral("https://h/a%20b/n%20%231.txt"));
}

} // namespace
} // namespace kestrova::test
