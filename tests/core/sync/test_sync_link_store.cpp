// The sync link store's file: written as earlier versions wrote it, read
// back leniently, and a broken one counts as no link.
#include "core/sync/sync_link.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kestrova;

namespace {

// The one link file in the store's folder.
QString linkFileIn(const QString& dir)
{
    // Exactly one match is required: with no link file, or with a second one beside the first, the
    // result is empty and the callers' ASSERT_FALSE(file.isEmpty()) stops the test.
    const QStringList files = QDir(dir).entryList({QStringLiteral("*.json")}, QDir::Files);
    return files.size() == 1 ? QDir(dir).filePath(files.first()) : QString();
}

// The old contents are dropped, and the new bytes are flushed when f goes out of scope, so a
// find() after the call reads them. A failed ASSERT here leaves only this helper, not the calling
// test.
void overwrite(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Each member set here differs from its empty default, so one lost on the way to the file or back
// shows up. The server member stays untouched.
SyncLink fullLink()
{
    SyncLink link = SyncLink::to(QStringLiteral("https://dav.example.de/Notizen/ä/"), QStringLiteral("anna"));
    link.etag = "\"5f-61a\"";
    link.hasBase = true;
    link.base = "base bytes";
    link.localStamp = QStringLiteral("2049:131:10:1700000000.5:1700000000.6");
    link.staleLock = "opaquelocktoken:1234";
    return link;
}

} // namespace

TEST(SyncLinkStore, WritesTheBytesEarlierVersionsWroteAndReadsTheirFiles)
{
    QTemporaryDir dir;
    const SyncLinkStore store(dir.path());
    const QString notes = dir.filePath(QStringLiteral("notizen.knotes"));
    const SyncLink link = fullLink();
    store.put(notes, link);
    const QString file = linkFileIn(dir.path());
    ASSERT_FALSE(file.isEmpty());

    // How the store wrote its links before.
    QJsonObject o;
    // The order of the inserts doesn't matter, since QJsonObject sorts its keys. There is no
    // "server" member: a link whose server was never probed has to be written without one.
    o.insert(QStringLiteral("file"), QFileInfo(notes).absoluteFilePath());
    o.insert(QStringLiteral("folder"), link.folderUrl);
    o.insert(QStringLiteral("user"), link.user);
    o.insert(QStringLiteral("etag"), QString::fromLatin1(link.etag));
    o.insert(QStringLiteral("synced"), true);
    // Only the hash of the base goes into the link file, never the bytes themselves.
    o.insert(QStringLiteral("baseSha256"),
             QString::fromLatin1(QCryptographicHash::hash(link.base, QCryptographicHash::Sha256).toHex()));
    o.insert(QStringLiteral("localStamp"), link.localStamp);
    o.insert(QStringLiteral("staleLock"), QString::fromLatin1(link.staleLock));
    const QByteArray earlier = QJsonDocument(o).toJson();
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), earlier);

    // Written again although the bytes should be equal: the check above is an EXPECT, so reading
    // the earlier form is still tested when writing has changed.
    overwrite(file, earlier);
    std::optional<SyncLink> read = store.find(notes);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->folderUrl, link.folderUrl);
    EXPECT_EQ(read->user, link.user);
    EXPECT_EQ(read->etag, link.etag);
    EXPECT_TRUE(read->hasBase);
    EXPECT_EQ(read->localStamp, link.localStamp);
    EXPECT_EQ(read->staleLock, link.staleLock);
    // The bytes of the base have to come from what put() stored outside the link file, which
    // overwrite() left alone.
    store.readBase(notes, *read);
    EXPECT_EQ(read->base, link.base);
}

TEST(SyncLinkStore, MembersOfAnotherTypeReadAsEmptyAndBrokenFilesAsNoLink)
{
    QTemporaryDir dir;
    const SyncLinkStore store(dir.path());
    const QString notes = dir.filePath(QStringLiteral("notizen.knotes"));
    store.put(notes, SyncLink::to(QStringLiteral("https://dav.example.de/"), QStringLiteral("anna")));
    const QString file = linkFileIn(dir.path());
    ASSERT_FALSE(file.isEmpty());

    // Only "folder" has its proper type, and that is enough for a link. "file" is missing
    // altogether, and "yes" is a string, so it must not count as true for hasBase.
    overwrite(file, R"({"folder":"https://dav.example.de/","user":7,"etag":["x"],"synced":"yes","staleLock":null})");
    const std::optional<SyncLink> odd = store.find(notes);
    ASSERT_TRUE(odd);
    EXPECT_EQ(odd->user, QString());
    EXPECT_TRUE(odd->etag.isEmpty());
    EXPECT_FALSE(odd->hasBase);
    EXPECT_TRUE(odd->staleLock.isEmpty());

    // In turn: empty, cut off, an array at the top, a folder that is no string, and arrays nested
    // too deep for the parser.
    for (const QByteArray& broken : {QByteArray(), QByteArray("{\"folder\":"), QByteArray("[\"https://x/\"]"),
                                     QByteArray(R"({"folder":5})"), QByteArray(100000, '[')}) {
        overwrite(file, broken);
        EXPECT_FALSE(store.find(notes)) << broken.left(20).toStdString();
    }
}

// A link to a server without locks, probed before racing writes were tried,
// counts as not probed (the next sync probes again); one with locks, or one
// that has the answer, keeps what it found.
TEST(SyncLinkStore, ALinkWithoutLocksProbedBeforeRacingWritesWereTriedIsProbedAgain)
{
    QTemporaryDir dir;
    const SyncLinkStore store(dir.path());
    const QString notes = dir.filePath(QStringLiteral("notizen.knotes"));
    SyncLink link = fullLink();
    link.server.probed = true;
    link.server.strongEtags = true;
    link.server.ifMatchHonoured = true;
    const struct {
        bool locking;
        bool answerKept;
        bool probedAfter;
    } cases[] = {{false, false, false}, {false, true, true}, {true, false, true}};
    for (const auto& c : cases) {
        link.server.locking = c.locking;
        // Each round puts the same notes path again, which must replace the link file; a second
        // one would make linkFileIn() return an empty path.
        store.put(notes, link);
        const QString file = linkFileIn(dir.path());
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        QJsonObject o = QJsonDocument::fromJson(f.readAll()).object();
        f.close();
        // Without this check a renamed member would turn the remove() below into a no-op, and the
        // round would test nothing.
        ASSERT_TRUE(o.value(QStringLiteral("server")).toObject().contains(QStringLiteral("ifMatchHoldsRacing")));
        if (!c.answerKept) {
            QJsonObject server = o.value(QStringLiteral("server")).toObject();
            server.remove(QStringLiteral("ifMatchHoldsRacing"));
            // toObject() gave a copy, so the changed object has to be put back into o.
            o.insert(QStringLiteral("server"), server);
            overwrite(file, QJsonDocument(o).toJson());
        }
        const std::optional<SyncLink> read = store.find(notes);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->server.probed, c.probedAfter) << c.locking << c.answerKept;
        // Holds in the first round too: only probed is reset there, the other findings are still
        // read.
        EXPECT_EQ(read->server.ifMatchHonoured, true);
    }
}
