// The sync on each WebDAV server of Debian: what the probe finds, and that no
// note is lost when machines sync at once, when one machine's sync stands
// between its read and its write, when two writes get one ETag, and when a
// sync is killed holding the lock. A server that cannot be written safely is
// refused, and nothing is lost there either.
#include "sync_test_util.h"

#include "core/sync/folder_check.h"
#include "core/sync/sync_link.h"
#include "support/holding_proxy.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

#include <signal.h>

namespace kestrova::test {
namespace {

struct ServerCase {
    const char* kind;
    ServerSafety safety;
    bool etagsCollide;
    std::optional<bool> locksExpire; // as the probe finds it (nullopt: not waited for)
    int rounds;                      // of the three machines syncing at once
    bool givenBackTokenRefused;      // a write naming a lock given back is refused
};

// The servers the sync writes to, and the one it refuses.
const ServerCase kAccepted[] = {
    {"apache", ServerSafety::locks, false, true, 30, true},
    {"lighttpd", ServerSafety::locks, false, false, 30, true},
    {"rclone", ServerSafety::locks, false, true, 30, true},
    {"nginx-locks", ServerSafety::locks, true, std::nullopt, 30, false},
};
const ServerCase kRefused[] = {
    {"nginx", ServerSafety::unsafe, true, std::nullopt, 0, false},
    // Apache without locks checks If-Match before it reads the body, then
    // writes whatever comes: two racing writes on one tag both land.
    {"apache-nolocks", ServerSafety::unsafe, false, std::nullopt, 0, false},
};

std::string caseName(const ::testing::TestParamInfo<ServerCase>& info)
{
    std::string n = info.param.kind;
    std::replace(n.begin(), n.end(), '-', '_');
    return n;
}

class SyncServerTest : public ::testing::TestWithParam<ServerCase> {
protected:
    void SetUp() override
    {
        server = makeDavServer(QString::fromLatin1(GetParam().kind));
        ASSERT_TRUE(server->start()) << server->diagnostics().toStdString();
    }
    QByteArray remoteBytes() const { return server->fileBytes(kNotesName); }
    QSet<QString> remoteNotes() const { return commentsOf(decryptFor(remoteBytes())); }
    static bool locked(const SyncReport& r)
    {
        return r.message.startsWith(QStringLiteral("Die Datei ist auf dem Server gesperrt (423)"));
    }
    std::unique_ptr<DavServer> server;
};

class RefusedServerTest : public SyncServerTest {};

INSTANTIATE_TEST_SUITE_P(Accepted, SyncServerTest, ::testing::ValuesIn(kAccepted), caseName);
INSTANTIATE_TEST_SUITE_P(Refused, RefusedServerTest, ::testing::ValuesIn(kRefused), caseName);

void expectProbeFinds(const DavServer& server, const ServerCase& expected)
{
    const FolderCheck c = checkSyncFolder(server.folderUrl(), DavServer::kUser, DavServer::kPassword);
    ASSERT_TRUE(c.ok) << c.message.toStdString();
    ASSERT_TRUE(c.traits);
    EXPECT_EQ(c.traits->safety(), expected.safety) << c.message.toStdString();
    EXPECT_EQ(c.traits->etagsCollide, expected.etagsCollide);
    if (expected.safety == ServerSafety::locks) {
        EXPECT_EQ(c.traits->locksExpire, expected.locksExpire);
        EXPECT_EQ(c.traits->givenBackTokenRefused, expected.givenBackTokenRefused);
    }
    const char* words = expected.safety == ServerSafety::locks           ? "sicher (Sperren)"
                        : expected.safety == ServerSafety::conditional ? "sicher (bedingtes Schreiben)"
                                                                        : "nicht sicher: dieser Server";
    EXPECT_TRUE(c.message.contains(QString::fromUtf8(words))) << c.message.toStdString();
    EXPECT_TRUE(QDir(server.dataDir()).entryList(QDir::Files | QDir::Hidden).isEmpty())
        << QDir(server.dataDir()).entryList(QDir::Files | QDir::Hidden).join(u' ').toStdString();
}

TEST_P(SyncServerTest, ProbeFindsWhatTheServerDoesAndLeavesNoScratchFile)
{
    expectProbeFinds(*server, GetParam());
}

TEST_P(RefusedServerTest, ProbeFindsWhatTheServerDoesAndLeavesNoScratchFile)
{
    expectProbeFinds(*server, GetParam());
}

TEST_P(RefusedServerTest, ASyncIsRefusedAndNothingIsLost)
{
    Home a(*server);
    a.add(QStringLiteral("mine"));
    const QByteArray local = a.bytes();
    const SyncReport r = a.sync();
    EXPECT_EQ(r.status, SyncReport::Failed);
    EXPECT_TRUE(r.message.startsWith(QStringLiteral("Synchronisation abgelehnt, der Server ist nicht sicher")))
        << r.message.toStdString();
    EXPECT_FALSE(r.uploaded);
    EXPECT_EQ(a.bytes(), local);
    EXPECT_FALSE(QFile::exists(server->dataDir() + QLatin1Char('/') + kNotesName));

    // The command line says it in English and exits 2.
    QProcess cli;
    cli.setProcessEnvironment(a.cliEnvironment());
    cli.start(QStringLiteral(KESTROVA_CLI_BIN), {QStringLiteral("sync"), a.file(), QStringLiteral("--remote"),
                                                 server->folderUrl(), QStringLiteral("--user"), DavServer::kUser});
    ASSERT_TRUE(cli.waitForFinished(60000));
    const QString err = QString::fromUtf8(cli.readAllStandardError());
    EXPECT_EQ(cli.exitCode(), 2) << err.toStdString();
    EXPECT_TRUE(err.contains(QStringLiteral("Sync refused: the server is not safe"))) << err.toStdString();
    EXPECT_EQ(a.bytes(), local);
}

TEST_P(SyncServerTest, ThreeHomesAddingRemovingAndSyncingAtOnceLoseAndResurrectNothing)
{
    Home homes[3] = {Home(*server), Home(*server), Home(*server)};
    const int kRounds = GetParam().rounds;
    QStringList errors[3];
    std::vector<std::unique_ptr<QThread>> threads;
    for (int h = 0; h < 3; ++h) {
        threads.emplace_back(QThread::create([&, h]() {
            for (int i = 0; i < kRounds; ++i) {
                homes[h].add(QStringLiteral("%1-%2").arg(h).arg(i));
                if (i >= 2)
                    homes[h].remove(QStringLiteral("%1-%2").arg(h).arg(i - 2));
                // Giving up while another machine holds the lock, or after
                // a bounded number of lost rounds, is allowed (the next sync
                // carries the changes); any other failure is not.
                const SyncReport r = homes[h].sync();
                if (!r.ok() && !locked(r) && !r.message.contains(QStringLiteral("immer wieder geändert")))
                    errors[h] << r.message;
            }
        }));
        threads.back()->start();
    }
    for (auto& t : threads)
        ASSERT_TRUE(t->wait(300000));
    for (const QStringList& e : errors)
        EXPECT_TRUE(e.isEmpty()) << e.join(QLatin1Char('\n')).toStdString();

    for (int round = 0; round < 2; ++round)
        for (const Home& h : homes)
            ASSERT_TRUE(h.sync().ok()); // a lock still held by another is waited for
    // Each home removed its own notes but the last two: none comes back, none is lost.
    QSet<QString> all;
    for (int h = 0; h < 3; ++h)
        for (int i = kRounds - 2; i < kRounds; ++i)
            all << QStringLiteral("%1-%2").arg(h).arg(i);
    EXPECT_EQ(remoteNotes(), all);
    for (const Home& h : homes) {
        EXPECT_EQ(h.notes(), all);
        EXPECT_EQ(h.bytes(), remoteBytes());
    }
    const SyncReport quiet = homes[0].sync();
    EXPECT_TRUE(quiet.ok());
    EXPECT_EQ(quiet.requests, 1);
    EXPECT_FALSE(quiet.uploaded);
}

// One machine's sync is held by a proxy right before its upload while the
// other adds a note and syncs.
TEST_P(SyncServerTest, AnotherMachineSyncingBetweenReadAndWriteLosesNothing)
{
    HoldingProxy proxy(server->port());
    Home a(*server), b(*server);
    a.setFolderUrl(proxy.through(server->folderUrl()));
    a.add(QStringLiteral("base"));
    ASSERT_TRUE(a.sync().ok());
    ASSERT_TRUE(b.sync().ok());

    a.add(QStringLiteral("from-a"));
    b.add(QStringLiteral("from-b"));
    proxy.holdWhen([](const QByteArray& method, const QList<QByteArray>&) { return method == "PUT"; });
    SyncRequest patient = a.request();
    patient.limits.idleMs = 20000; // its held upload hears nothing while the other machine syncs
    SyncReport ra;
    std::unique_ptr<QThread> t(QThread::create([&]() { ra = syncNotesFile(patient); }));
    t->start();
    ASSERT_TRUE(proxy.waitUntilHeld(30000));
    const QByteArray bBefore = b.bytes();
    SyncRequest briefWait = b.request();
    briefWait.lockWaitMs = 1000; // a stands still with its lock until released
    const SyncReport rb = syncNotesFile(briefWait);
    if (GetParam().safety == ServerSafety::locks) {
        EXPECT_TRUE(locked(rb)) << rb.message.toStdString(); // a holds the lock
        EXPECT_EQ(b.bytes(), bBefore);
    } else {
        EXPECT_TRUE(rb.ok()) << rb.message.toStdString();
    }
    proxy.release();
    ASSERT_TRUE(t->wait(60000));
    ASSERT_TRUE(ra.ok()) << ra.message.toStdString();
    if (GetParam().safety == ServerSafety::conditional) {
        EXPECT_GE(ra.refused, 1); // its write was refused, and the copy read and merged again
    }

    ASSERT_TRUE(b.sync().ok());
    ASSERT_TRUE(a.sync().ok());
    const QSet<QString> all{QStringLiteral("base"), QStringLiteral("from-a"), QStringLiteral("from-b")};
    EXPECT_EQ(a.notes(), all);
    EXPECT_EQ(b.notes(), all);
    EXPECT_EQ(remoteNotes(), all);
}

// Two uploads of equal size within a second: a tag of second and size
// names both, and must not make the second one look like the first.
TEST_P(SyncServerTest, TwoEqualSizeWritesInOneSecondAreNotTakenForOne)
{
    Home a(*server), b(*server);
    a.add(QStringLiteral("note-1"));
    ASSERT_TRUE(a.sync().ok());
    ASSERT_TRUE(b.sync().ok());
    // a replaces its note by one of the same length and uploads it at once.
    a.remove(QStringLiteral("note-1"));
    a.add(QStringLiteral("note-2"));
    ASSERT_TRUE(a.sync().ok());
    b.add(QStringLiteral("from-b"));
    SyncReport r = b.sync();
    ASSERT_TRUE(r.ok()) << r.message.toStdString();
    ASSERT_TRUE(a.sync().ok());
    const QSet<QString> all{QStringLiteral("note-2"), QStringLiteral("from-b")};
    EXPECT_EQ(b.notes(), all);
    EXPECT_EQ(a.notes(), all);
    EXPECT_EQ(remoteNotes(), all);
}

// kestrova-cli is killed (SIGKILL) while its sync stands between taking the
// lock and reading (or, without locks, before its upload).
TEST_P(SyncServerTest, ASyncKilledHoldingTheLockLosesNothingAndItsNextSyncFreesTheLock)
{
    HoldingProxy proxy(server->port());
    Home a(*server), b(*server);
    a.setFolderUrl(proxy.through(server->folderUrl()));
    a.add(QStringLiteral("base"));
    ASSERT_TRUE(a.sync().ok());
    ASSERT_TRUE(b.sync().ok());

    a.add(QStringLiteral("from-a"));
    const QByteArray aBefore = a.bytes();
    const bool locks = GetParam().safety == ServerSafety::locks;
    proxy.holdWhen([locks](const QByteArray& method, const QList<QByteArray>& before) {
        return locks ? method == "GET" && before.contains("LOCK") : method == "PUT";
    });
    QProcess cli;
    cli.setProcessEnvironment(a.cliEnvironment());
    cli.start(QStringLiteral(KESTROVA_CLI_BIN), {QStringLiteral("sync"), a.file()});
    cli.closeWriteChannel();
    // Until the request is held, or the child has ended without reaching it.
    QDeadlineTimer patience(90000);
    bool held = false;
    while (!held && !patience.hasExpired()) {
        held = proxy.waitUntilHeld(100);
        if (!held && cli.waitForFinished(0))
            break;
    }
    ASSERT_TRUE(held) << "requests seen: " << proxy.methods().join(' ').toStdString()
                      << "; the child: " << (cli.state() == QProcess::NotRunning ? "ended" : "running") << " "
                      << cli.readAllStandardError().toStdString();
    QElapsedTimer sinceLocked;
    sinceLocked.start();
    ::kill(pid_t(cli.processId()), SIGKILL);
    ASSERT_TRUE(cli.waitForFinished(10000));
    proxy.release(true);
    EXPECT_EQ(a.bytes(), aBefore);
    if (locks) {
        const std::optional<SyncLink> link = SyncLinkStore(a.linkDir()).find(a.file());
        ASSERT_TRUE(link);
        EXPECT_FALSE(link->staleLock.isEmpty()); // the token was kept when the lock was granted
    }

    // The other machine meanwhile: told that the file is locked, nothing lost.
    b.add(QStringLiteral("from-b"));
    const QByteArray bBefore = b.bytes();
    SyncRequest briefWait = b.request();
    briefWait.lockWaitMs = 1000; // the killed sync's lock has half a minute left
    const SyncReport rb = syncNotesFile(briefWait);
    if (locks && (sinceLocked.elapsed() < 25000 || GetParam().locksExpire == false)) {
        EXPECT_TRUE(locked(rb)) << rb.message.toStdString();
        EXPECT_EQ(b.bytes(), bBefore);
    } else if (locks) {
        // A machine so slow that the lock of 30 s may have run out meanwhile.
        EXPECT_TRUE(rb.ok() || locked(rb)) << rb.message.toStdString();
    } else {
        EXPECT_TRUE(rb.ok()) << rb.message.toStdString();
    }
    // The killed machine's next sync gives its own lock back and completes.
    const SyncReport ra = a.sync();
    ASSERT_TRUE(ra.ok()) << ra.message.toStdString();
    EXPECT_TRUE(SyncLinkStore(a.linkDir()).find(a.file())->staleLock.isEmpty());
    ASSERT_TRUE(b.sync().ok());
    ASSERT_TRUE(a.sync().ok());
    const QSet<QString> all{QStringLiteral("base"), QStringLiteral("from-a"), QStringLiteral("from-b")};
    EXPECT_EQ(a.notes(), all);
    EXPECT_EQ(b.notes(), all);
    EXPECT_EQ(remoteNotes(), all);
}

} // namespace
} // namespace kestrova::test

namespace kestrova::test {
namespace {

// A sync's UNLOCK never reaches the server (the proxy drops it). The sync
// still ends well and keeps the token; then the next sync of either machine
// completes: the other one waits for the lock to run out or, on a server
// whose locks never run out, finds it abandoned and gives it back; the
// machine that lost its UNLOCK gives its own lock back first.
TEST_P(SyncServerTest, ALostUnlockBlocksNeitherMachine)
{
    if (GetParam().safety != ServerSafety::locks)
        GTEST_SKIP() << "no locks on this server";
    HoldingProxy proxy(server->port());
    Home a(*server), b(*server);
    a.setFolderUrl(proxy.through(server->folderUrl()));
    // Short leases, so that a lock left behind runs out within the test.
    auto shortLease = [](const Home& home) {
        SyncRequest r = home.request();
        r.lockSeconds = 2;
        r.lockWaitMs = 20000;
        return r;
    };
    a.add(QStringLiteral("base"));
    ASSERT_TRUE(syncNotesFile(shortLease(a)).ok());
    ASSERT_TRUE(syncNotesFile(shortLease(b)).ok());
    QSet<QString> all{QStringLiteral("base")};

    for (const bool otherFirst : {true, false}) {
        const QString fromA = QStringLiteral("from-a-%1").arg(otherFirst);
        const QString fromB = QStringLiteral("from-b-%1").arg(otherFirst);
        a.add(fromA);
        proxy.dropWhen([](const QByteArray& method, const QList<QByteArray>&) { return method == "UNLOCK"; });
        SyncReport r = syncNotesFile(shortLease(a));
        proxy.dropWhen({});
        ASSERT_TRUE(r.ok()) << r.message.toStdString();
        ASSERT_TRUE(proxy.methods().contains("UNLOCK"));
        EXPECT_FALSE(SyncLinkStore(a.linkDir()).find(a.file())->staleLock.isEmpty());

        b.add(fromB);
        if (otherFirst) {
            r = syncNotesFile(shortLease(b));
            if (GetParam().kind == std::string("nginx-locks")) {
                // Its locks last a minute whatever is asked: longer than a sync waits.
                EXPECT_TRUE(locked(r)) << r.message.toStdString();
            } else {
                EXPECT_TRUE(r.ok()) << r.message.toStdString();
                EXPECT_EQ(r.locksFreed, GetParam().locksExpire == false ? 1 : 0);
            }
        }
        r = syncNotesFile(shortLease(a));
        ASSERT_TRUE(r.ok()) << r.message.toStdString();
        EXPECT_TRUE(SyncLinkStore(a.linkDir()).find(a.file())->staleLock.isEmpty());
        ASSERT_TRUE(syncNotesFile(shortLease(b)).ok());
        ASSERT_TRUE(syncNotesFile(shortLease(a)).ok());
        all << fromA << fromB;
        EXPECT_EQ(a.notes(), all);
        EXPECT_EQ(b.notes(), all);
        EXPECT_EQ(remoteNotes(), all);
    }
}

} // namespace
} // namespace kestrova::test

namespace kestrova::test {
namespace {

// One machine's upload outlasts its lease: the server has its headers, its
// body is held past the lease. Its lock is kept meanwhile, so the other
// machine is told that the file is locked, and no write of its lands under
// the late body (or, where the server refuses the refresh, the upload is
// given up before the lease is over). (Servers whose locks never run out, or last a minute
// whatever is asked, cannot show it.)
TEST_P(SyncServerTest, AnUploadOutlastingItsLeaseKeepsTheLock)
{
    if (GetParam().safety != ServerSafety::locks || GetParam().locksExpire != true)
        GTEST_SKIP() << "no locks that run out within the test";
    HoldingProxy proxy(server->port());
    Home a(*server), b(*server);
    a.setFolderUrl(proxy.through(server->folderUrl()));
    a.add(QStringLiteral("base"));
    ASSERT_TRUE(a.sync().ok());
    ASSERT_TRUE(b.sync().ok());

    a.add(QStringLiteral("from-a"));
    b.add(QStringLiteral("from-b"));
    proxy.holdBodyWhen([](const QByteArray& method, const QList<QByteArray>&) { return method == "PUT"; });
    SyncRequest shortLease = a.request();
    shortLease.lockSeconds = 3;
    shortLease.limits.idleMs = 20000; // a held body sends nothing
    SyncReport ra;
    std::unique_ptr<QThread> t(QThread::create([&]() { ra = syncNotesFile(shortLease); }));
    t->start();
    ASSERT_TRUE(proxy.waitUntilHeld(30000));
    QThread::msleep(6500); // the lease's time passes twice
    SyncRequest briefWait = b.request();
    briefWait.lockWaitMs = 1000;
    const SyncReport rb = syncNotesFile(briefWait);
    proxy.release();
    ASSERT_TRUE(t->wait(60000));
    if (ra.ok()) {
        EXPECT_TRUE(locked(rb)) << rb.message.toStdString();
    } else {
        // A server that refuses the refresh while the write runs: the
        // upload was given up in time, and the next sync carries it.
        EXPECT_TRUE(ra.message.startsWith(QStringLiteral("Die Sperre auf dem Server ist abgelaufen")))
            << ra.message.toStdString();
        EXPECT_TRUE(rb.ok() || locked(rb)) << rb.message.toStdString();
    }

    ASSERT_TRUE(b.sync().ok());
    ASSERT_TRUE(a.sync().ok());
    ASSERT_TRUE(b.sync().ok());
    const QSet<QString> all{QStringLiteral("base"), QStringLiteral("from-a"), QStringLiteral("from-b")};
    EXPECT_EQ(a.notes(), all);
    EXPECT_EQ(b.notes(), all);
    EXPECT_EQ(remoteNotes(), all);
}

} // namespace
} // namespace kestrova::test
