// Opening and saving a notes file end to end through the notes store, for
// 1k, 10k and 100k entries, in one run with the key derivation alone so the
// share beyond it can be read:
//   BM_KeyDerivation            PBKDF2 of one key
//   BM_StoreOpen/n              open() until the loaded signal: read, key
//                               derivation, decryption, split, entries ready
//   BM_StoreSave/n/shm          save() of a list with one new entry until the
//                               saved signal, on tmpfs (the final fsync costs
//                               nothing there)
//   BM_StoreSave/n/disk         the same on the disk, with the final fsync
//   BM_OpenPeakMemory/n         the peak resident memory that an open() adds,
//                               measured in a child process (its high-water
//                               mark after the open minus its resident memory
//                               before it), against the document's size as
//                               UTF-8 (the decrypted bytes) and as UTF-16 text
// Counters: beyond_kdf_ms = mean time minus the key derivation measured in
// the same benchmark's setup (a save derives one key; the lock and the read
// run beside it).
#include "bench_documents.h"

#include "core/crypto/crypto_service.h"
#include "core/notesfile/notes_file.h"
#include "core/store/notes_store.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>


using namespace kestrova;

namespace {

Settings benchSettings()
{
    Settings s;
    s.keyTextPrefix = QStringLiteral("k7");
    s.keyTextSuffix = QStringLiteral("#Q");
    return s;
}

const QString& document(int count)
{
    return bench::cachedDocument(count, [](int n) { return bench::makeEntries(n, 0, QStringLiteral("dritte Zeile")); });
}

QString keyTextOf(const QString& path)
{
    return keyText(benchSettings(), notesPasswordOf(path));
}

NotesStore::Outcome run(const std::function<void(NotesStore::Done)>& start)
{
    QEventLoop loop;
    std::optional<NotesStore::Outcome> outcome;
    start([&](const NotesStore::Outcome& o) {
        outcome = o;
        loop.quit();
    });
    if (!outcome)
        loop.exec();
    return *outcome;
}

// The median of a few key derivations, in milliseconds.
double keyDerivationMs()
{
    const CryptoService crypto;
    const QByteArray salt = crypto.generateSalt();
    std::vector<double> ms;
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer t;
        t.start();
        benchmark::DoNotOptimize(crypto.deriveKey(QStringLiteral("k7notes.ksvn#Q"), salt));
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

void setBeyondKdf(benchmark::State& state, double totalSeconds, double kdfMs)
{
    const double meanMs = totalSeconds * 1000 / double(state.iterations());
    state.counters["kdf_ms"] = benchmark::Counter(kdfMs);
    state.counters["beyond_kdf_ms"] = benchmark::Counter(meanMs - kdfMs);
}

void BM_KeyDerivation(benchmark::State& state)
{
    const CryptoService crypto;
    const QByteArray salt = crypto.generateSalt();
    for (auto _ : state)
        benchmark::DoNotOptimize(crypto.deriveKey(QStringLiteral("k7notes.ksvn#Q"), salt));
}
BENCHMARK(BM_KeyDerivation)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_StoreOpen(benchmark::State& state)
{
    const int count = int(state.range(0));
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/kestrova-bench-XXXXXX"));
    const QString path = dir.filePath(QStringLiteral("notes.ksvn"));
    if (!saveNotesFile(path, keyTextOf(path), document(count)).result().ok) {
        state.SkipWithError("writing the file failed");
        return;
    }
    const double kdfMs = keyDerivationMs();
    double seconds = 0;
    for (auto _ : state) {
        NotesStore store(benchSettings());
        QElapsedTimer t;
        t.start();
        QEventLoop loop;
        QObject::connect(&store, &NotesStore::loaded, &loop, &QEventLoop::quit);
        QObject::connect(&store, &NotesStore::loadFailed, &loop, &QEventLoop::quit);
        store.open(path);
        loop.exec();
        const double s = double(t.nsecsElapsed()) / 1e9;
        seconds += s;
        state.SetIterationTime(s); // the store's teardown is not part of the open
        if (int(store.entries().size()) != count)
            state.SkipWithError("wrong number of entries");
    }
    setBeyondKdf(state, seconds, kdfMs);
    state.SetBytesProcessed(int64_t(state.iterations()) * document(count).toUtf8().size());
}
BENCHMARK(BM_StoreOpen)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

// Arg 1: 0 = tmpfs (/dev/shm), 1 = the disk (temporary folder).
void BM_StoreSave(benchmark::State& state)
{
    const int count = int(state.range(0));
    const bool onDisk = state.range(1) != 0;
    const QString parent = onDisk ? QDir::tempPath() : QStringLiteral("/dev/shm");
    QTemporaryDir dir(parent + QStringLiteral("/kestrova-bench-XXXXXX"));
    if (!dir.isValid()) {
        state.SkipWithError("no folder for the file");
        return;
    }
    state.SetLabel(onDisk ? "disk" : "shm");
    const QString path = dir.filePath(QStringLiteral("notes.ksvn"));
    if (!saveNotesFile(path, keyTextOf(path), document(count)).result().ok) {
        state.SkipWithError("writing the file failed");
        return;
    }
    NotesStore store(benchSettings());
    if (!run([&](auto done) { store.open(path, done); }).ok) {
        state.SkipWithError("open failed");
        return;
    }
    const double kdfMs = keyDerivationMs();
    double seconds = 0;
    int round = 0;
    for (auto _ : state) {
        const QDateTime when(QDate(2025, 1, 1), QTime(0, 0).addSecs(round));
        store.addEntry(when, QStringLiteral("https://h.example/"), QStringLiteral("T"),
                       QStringLiteral("neue Notiz %1").arg(round++));
        QElapsedTimer t;
        t.start();
        if (!run([&](auto done) { store.save(done); }).ok)
            state.SkipWithError("save failed");
        const double s = double(t.nsecsElapsed()) / 1e9;
        seconds += s;
        state.SetIterationTime(s); // the add before it is not part of the save
    }
    setBeyondKdf(state, seconds, kdfMs);
}
BENCHMARK(BM_StoreSave)
    ->Args({1000, 0})
    ->Args({10000, 0})
    ->Args({100000, 0})
    ->Args({1000, 1})
    ->Args({10000, 1})
    ->Args({100000, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

QString selfPath;

// A line "<name>: <n> kB" of /proc/self/status, in KiB.
long statusKb(const char* name)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray key = QByteArray(name) + ':';
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

// The child: opens `path` once and prints the resident memory before the
// open and its high-water mark after it, in KiB. (ru_maxrss would carry the
// parent's mark over the exec; VmHWM belongs to this process's memory.)
int openPeakChild(const QString& path)
{
    NotesStore store(benchSettings());
    const long before = statusKb("VmRSS");
    const NotesStore::Outcome o = run([&](auto done) { store.open(path, done); });
    const long after = statusKb("VmHWM");
    std::printf("%ld %ld %zu\n", before, after, store.entries().size());
    return o.ok && before > 0 && after > 0 ? 0 : 1;
}

void BM_OpenPeakMemory(benchmark::State& state)
{
    const int count = int(state.range(0));
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/kestrova-bench-XXXXXX"));
    const QString path = dir.filePath(QStringLiteral("notes.ksvn"));
    if (!saveNotesFile(path, keyTextOf(path), document(count)).result().ok) {
        state.SkipWithError("writing the file failed");
        return;
    }
    const double utf8Mb = double(document(count).toUtf8().size()) / (1024.0 * 1024.0);
    double peakMb = 0;
    for (auto _ : state) {
        QProcess child;
        child.start(selfPath, {QStringLiteral("--open-peak"), path});
        if (!child.waitForFinished(600000) || child.exitCode() != 0) {
            state.SkipWithError("the child failed");
            return;
        }
        const QList<QByteArray> parts = child.readAllStandardOutput().trimmed().split(' ');
        if (parts.size() != 3 || parts[2].toInt() != count) {
            state.SkipWithError("the child gave no figures");
            return;
        }
        peakMb = double(parts[1].toLong() - parts[0].toLong()) / 1024.0;
    }
    state.counters["peak_mb"] = benchmark::Counter(peakMb);
    state.counters["doc_utf8_mb"] = benchmark::Counter(utf8Mb);
    state.counters["doc_utf16_mb"] = benchmark::Counter(double(document(count).size()) * 2 / (1024.0 * 1024.0));
    state.counters["peak_per_utf8_doc"] = benchmark::Counter(peakMb / utf8Mb);
}
BENCHMARK(BM_OpenPeakMemory)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    selfPath = QCoreApplication::applicationFilePath();
    if (argc == 3 && std::strcmp(argv[1], "--open-peak") == 0)
        return openPeakChild(QString::fromLocal8Bit(argv[2]));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
