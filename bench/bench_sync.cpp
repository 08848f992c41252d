// Syncing a notes file with its copy on a real WebDAV server (Apache mod_dav
// on loopback), against baselines measured in the same run:
//   - an unchanged sync against one bare conditional request (a 304): the
//     difference is what a sync adds beyond the round trip;
//   - a sync of a 10k-entry file where each side added one note (download,
//     three-way merge, upload) against the plain transfer of the file's
//     bytes (one GET, one PUT) plus the key derivations the sync needs (one
//     per distinct salt: base, local and remote copy, 3 here).
#include "bench_documents.h"
#include "../tests/support/webdav_server.h"

#include "core/crypto/crypto_service.h"
#include "core/notesfile/notes_file.h"
#include "core/sync/notes_sync.h"
#include "core/sync/webdav_client.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace kestrova;
using kestrova::test::WebDavServer;

namespace {

const QString kName = QStringLiteral("bench.notelist.txt");
const QString kKeyText = QStringLiteral("k7") + kName + QStringLiteral("#Q");

WebDavServer& server()
{
    static WebDavServer s;
    static const bool started = s.start();
    if (!started)
        std::abort();
    return s;
}

QByteArray encrypted(const QString& document)
{
    const QByteArray salt = CryptoService().generateSalt();
    return encryptNotesDocument(document, {{1, salt, 0}, CryptoService().deriveKey(kKeyText, salt)});
}

QString entries(int count, int first)
{
    return kestrova::bench::makeEntries(count, first, QStringLiteral("dritte Zeile"));
}

struct Fixture {
    QTemporaryDir dir;
    QString file() const { return dir.filePath(kName); }
    SyncRequest request() const
    {
        SyncRequest r;
        r.notesFile = file();
        r.keyText = kKeyText;
        r.folderUrl = server().folderUrl();
        r.user = WebDavServer::kUser;
        r.password = WebDavServer::kPassword;
        r.linkDir = dir.filePath(QStringLiteral("links"));
        return r;
    }
};

void BM_ConditionalRequest(benchmark::State& state)
{
    const QString body = entries(int(state.range(0)), 0);
    server().putFile(kName, encrypted(body));
    WebDavClient client(WebDavServer::kUser, WebDavServer::kPassword);
    const QUrl url = remoteFileUrl(server().folderUrl(), kName);
    const QByteArray etag = client.request("HEAD", url).etag;
    for (auto _ : state) {
        // A fresh client each time, as each sync has one.
        WebDavClient fresh(WebDavServer::kUser, WebDavServer::kPassword);
        const DavAnswer a = fresh.request("GET", url, {{"If-None-Match", etag}});
        if (a.status != 304)
            state.SkipWithError("no 304");
    }
}
BENCHMARK(BM_ConditionalRequest)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_UnchangedSync(benchmark::State& state)
{
    Fixture f;
    server().putFile(kName, encrypted(entries(int(state.range(0)), 0)));
    QFile::remove(f.file());
    if (!syncNotesFile(f.request()).ok())
        state.SkipWithError("first sync failed");
    int requests = 0;
    for (auto _ : state) {
        const SyncReport r = syncNotesFile(f.request());
        if (!r.ok() || r.uploaded || r.localWritten)
            state.SkipWithError("sync was not a no-op");
        requests = r.requests;
    }
    state.counters["requests"] = requests;
}
BENCHMARK(BM_UnchangedSync)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The state before each sync: base (10k entries), the local file (one note
// added here) and the remote copy (one added elsewhere), each under its own salt.
struct BothAdded {
    QByteArray base, local, remote;
    explicit BothAdded(int n)
    {
        const QString doc = entries(n, 0);
        base = encrypted(doc);
        local = encrypted(entries(1, n + 1) + doc);
        remote = encrypted(entries(1, n + 2) + doc);
    }
};

void BM_PlainTransferAndDerivations(benchmark::State& state)
{
    const BothAdded files(int(state.range(0)));
    server().putFile(kName, files.remote);
    const QUrl url = remoteFileUrl(server().folderUrl(), kName);
    const QByteArray salt = CryptoService().generateSalt();
    for (auto _ : state) {
        WebDavClient client(WebDavServer::kUser, WebDavServer::kPassword);
        const DavAnswer got = client.request("GET", url);
        const DavAnswer put = client.request("PUT", url, {}, files.local);
        for (int i = 0; i < 3; ++i)
            benchmark::DoNotOptimize(CryptoService().deriveKey(kKeyText, salt));
        if (got.body.size() != files.remote.size() || put.status >= 300)
            state.SkipWithError("transfer failed");
        state.PauseTiming();
        server().putFile(kName, files.remote);
        state.ResumeTiming();
    }
    state.counters["file_MB"] = double(files.remote.size()) / 1e6;
}
BENCHMARK(BM_PlainTransferAndDerivations)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SyncBothSidesAddedOne(benchmark::State& state)
{
    const BothAdded files(int(state.range(0)));
    Fixture f;
    const SyncLinkStore links(f.request().linkDir);
    for (auto _ : state) {
        state.PauseTiming();
        server().putFile(kName, files.remote);
        QFile local(f.file());
        local.open(QIODevice::WriteOnly | QIODevice::Truncate);
        local.write(files.local);
        local.close();
        SyncLink link = SyncLink::to(normalisedFolderAddress(server().folderUrl()), WebDavServer::kUser);
        link.base = files.base;
        link.hasBase = true;
        links.put(f.file(), link);
        state.ResumeTiming();
        const SyncReport r = syncNotesFile(f.request());
        if (!r.ok() || r.notesIn != 1 || r.notesOut != 1)
            state.SkipWithError(qPrintable(QStringLiteral("unexpected sync: ") + r.message));
    }
}
BENCHMARK(BM_SyncBothSidesAddedOne)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
