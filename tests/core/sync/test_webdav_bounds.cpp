// Every WebDAV request is bounded: a server that sends without end, that
// announces a huge body, or that drips a byte every few seconds ends the
// request (by the size cap or the deadline), and a sync against it fails
// with its message instead of running on or throwing.
#include "core/sync/notes_sync.h"
#include "core/sync/webdav_client.h"
#include "support/hostile_server.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <gtest/gtest.h>


namespace kestrova {
namespace {

using test::HostileServer;

// The folder address on a hostile server (dripping: a byte every 5 s).
QString folderOn(const HostileServer& server)
{
    return server.baseUrl() + QStringLiteral("/dav/");
}

TEST(WebDavBoundsTest, AnAnswerBeyondTheCapOrTheDeadlineEndsTheRequest)
{
    struct Case {
        HostileServer::Mode mode;
        DavAnswer::Failure failure;
    };
    const Case cases[] = {
        {HostileServer::Mode::endless, DavAnswer::Failure::tooLarge},
        {HostileServer::Mode::huge, DavAnswer::Failure::tooLarge},
        {HostileServer::Mode::drip, DavAnswer::Failure::deadline},
    };
    for (const Case& c : cases) {
        HostileServer server(c.mode, 5000);
        RequestLimits limits = syncRequestLimits();
        limits.maxAnswerBytes = 4 * 1024 * 1024;
        limits.deadlineMs = 3000;
        WebDavClient client(QStringLiteral("u"), QStringLiteral("p"), limits);
        QElapsedTimer t;
        t.start();
        const DavAnswer a = client.request("GET", QUrl(folderOn(server) + QStringLiteral("n.txt")));
        EXPECT_FALSE(a.answered) << int(c.mode);
        EXPECT_EQ(a.failure, c.failure) << int(c.mode);
        EXPECT_TRUE(a.body.isEmpty());
        // The drip would take over an hour; the deadline ends it.
        EXPECT_LT(t.elapsed(), 15000) << int(c.mode);
    }
}

TEST(WebDavBoundsTest, ASyncAgainstAnEndlessOrDrippingServerFailsWithItsMessage)
{
    struct Case {
        HostileServer::Mode mode;
        SyncReport::Status status;
        const char* says;
    };
    const Case cases[] = {
        {HostileServer::Mode::endless, SyncReport::Failed, "Synchronisation abgebrochen: Die Antwort ist größer als 4 MB"},
        {HostileServer::Mode::drip, SyncReport::Unreachable,
         "Der Server antwortet nicht rechtzeitig: Keine vollständige Antwort innerhalb von 3 s."},
    };
    for (const Case& c : cases) {
        HostileServer server(c.mode, 5000);
        QTemporaryDir dir;
        SyncRequest req;
        req.notesFile = dir.filePath(QStringLiteral("n.txt"));
        req.keyText = QStringLiteral("k7n.txt#Q");
        req.folderUrl = folderOn(server);
        req.user = QStringLiteral("u");
        req.password = QStringLiteral("p");
        req.linkDir = dir.filePath(QStringLiteral("links"));
        req.limits.maxAnswerBytes = 4 * 1024 * 1024;
        req.limits.deadlineMs = 3000;
        const SyncReport r = syncNotesFile(req);
        EXPECT_EQ(r.status, c.status) << r.message.toStdString();
        EXPECT_TRUE(r.message.contains(QString::fromUtf8(c.says))) << r.message.toStdString();
        EXPECT_FALSE(QFile::exists(req.notesFile));
    }
}

} // namespace
} // namespace kestrova
