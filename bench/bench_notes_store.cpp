// Saving through the notes store against a plain save of the same document,
// in one run: a save when the file on disk is unchanged (the hash compare
// only), a save when another writer added one entry (lock, second key
// derivation, merge), and taking in an outside change (UI-thread part).
#include "bench_documents.h"

#include "core/crypto/crypto_service.h"
#include "core/notesfile/notes_file.h"
#include "core/store/notes_store.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>
#include <optional>

#include <time.h>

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

// The folder for a benchmark's file: Arg 1 = 0 puts it on tmpfs (/dev/shm,
// where the final fsync costs nothing), 1 on the disk.
std::unique_ptr<QTemporaryDir> benchDir(benchmark::State& state)
{
    const bool onDisk = state.range(1) != 0;
    state.SetLabel(onDisk ? "disk" : "shm");
    return std::make_unique<QTemporaryDir>((onDisk ? QDir::tempPath() : QStringLiteral("/dev/shm"))
                                           + QStringLiteral("/kestrova-bench-XXXXXX"));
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

// The plain save of today: key derivation, encryption, atomic write.
void BM_PlainSave(benchmark::State& state)
{
    const auto dir = benchDir(state);
    const QString path = dir->filePath(QStringLiteral("notes.ksvn"));
    const QString& doc = document(int(state.range(0)));
    for (auto _ : state) {
        if (!bench::writeNotesFileOf(path, keyTextOf(path), doc))
            state.SkipWithError("save failed");
    }
}
BENCHMARK(BM_PlainSave)->Args({10000, 0})->Args({10000, 1})->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

// The store's save when nobody else wrote the file: read, hash, compare.
void BM_StoreSaveUnchanged(benchmark::State& state)
{
    const auto dir = benchDir(state);
    const QString path = dir->filePath(QStringLiteral("notes.ksvn"));
    bench::writeNotesFileOf(path, keyTextOf(path), document(int(state.range(0))));
    NotesStore store(benchSettings());
    if (!run([&](auto done) { store.open(path, done); }).ok)
        state.SkipWithError("open failed");
    for (auto _ : state) {
        if (!run([&](auto done) { store.save(done); }).ok)
            state.SkipWithError("save failed");
    }
}
BENCHMARK(BM_StoreSaveUnchanged)->Args({10000, 0})->Args({10000, 1})->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

// The store's save after another writer added one entry in front (as an
// add does): a second key derivation, the merge, then the write.
void BM_StoreSaveWithMerge(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("notes.ksvn"));
    QString onDisk = document(int(state.range(0)));
    bench::writeNotesFileOf(path, keyTextOf(path), onDisk);
    NotesStore store(benchSettings());
    if (!run([&](auto done) { store.open(path, done); }).ok)
        state.SkipWithError("open failed");
    const NotesFileKey key = NotesFileKeys(keyTextOf(path)).forNewFile();
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The other writer: its own entry in front of the file's document.
        const QDateTime when(QDate(2025, 1, 1), QTime(0, 0).addSecs(round++));
        onDisk = buildNoteEntry(when, QStringLiteral("https://other.example/"), QStringLiteral("T"),
                                QStringLiteral("von dort %1").arg(round))
            + store.savedDocument();
        writeFileAtomically(path, encryptNotesDocument(onDisk, key));
        state.ResumeTiming();
        if (!run([&](auto done) { store.save(done); }).ok)
            state.SkipWithError("save failed");
    }
}
BENCHMARK(BM_StoreSaveWithMerge)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

// Another writer adds an entry in front of a watched file: from the write
// until the list holds it. ui_ms is the CPU time of the thread the store
// lives on (the UI thread in the app) per change; the rest runs in the pool.
void BM_TakeInOutsideChange(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("notes.ksvn"));
    bench::writeNotesFileOf(path, keyTextOf(path), document(int(state.range(0))));
    NotesStore store(benchSettings());
    if (!run([&](auto done) { store.open(path, done); }).ok)
        state.SkipWithError("open failed");
    store.setWatching(true);
    const NotesFileKey key = NotesFileKeys(keyTextOf(path)).forNewFile();
    double uiSeconds = 0;
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QDateTime when(QDate(2025, 2, 1), QTime(0, 0).addSecs(round++));
        const QByteArray bytes = encryptNotesDocument(
            buildNoteEntry(when, QStringLiteral("https://other.example/"), QStringLiteral("T"),
                           QStringLiteral("von dort %1").arg(round))
                + store.savedDocument(),
            key);
        state.ResumeTiming();
        timespec before{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &before);
        QEventLoop loop;
        QObject::connect(&store, &NotesStore::merged, &loop, &QEventLoop::quit);
        writeFileAtomically(path, bytes);
        loop.exec();
        timespec after{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &after);
        uiSeconds += double(after.tv_sec - before.tv_sec) + double(after.tv_nsec - before.tv_nsec) / 1e9;
    }
    state.counters["ui_ms"] = benchmark::Counter(uiSeconds * 1000 / double(state.iterations()));
}
BENCHMARK(BM_TakeInOutsideChange)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

// Beyond the key derivations: the same three without PBKDF2's share, so the
// ratios can be read for the rest of the work. The derivation alone:
void BM_KeyDerivation(benchmark::State& state)
{
    const CryptoService crypto;
    const QByteArray salt = crypto.generateSalt();
    for (auto _ : state)
        benchmark::DoNotOptimize(crypto.deriveKey(QStringLiteral("k7notes.ksvn#Q"), salt));
}
BENCHMARK(BM_KeyDerivation)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

// Adding one entry to a list of n entries (the working document is not
// copied or scanned).
void BM_StoreAddEntry(benchmark::State& state)
{
    NotesStore store(benchSettings());
    store.adoptDocument(document(int(state.range(0))));
    int round = 0;
    for (auto _ : state) {
        const QDateTime when(QDate(2025, 1, 1), QTime(0, 0).addSecs(round));
        if (!store.addEntry(when, QStringLiteral("https://h.example/"), QStringLiteral("T"),
                            QStringLiteral("neue Notiz %1").arg(round++)))
            state.SkipWithError("not added");
    }
}
BENCHMARK(BM_StoreAddEntry)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond)->Iterations(200);

// Editing one entry in the middle of a list of n entries, and moving it to
// the trash and back (what an edit, a removal and its undo do in the core).
void BM_StoreEditEntry(benchmark::State& state)
{
    NotesStore store(benchSettings());
    store.adoptDocument(document(int(state.range(0))));
    const int middle = int(state.range(0)) / 2;
    int round = 0;
    for (auto _ : state) {
        if (!store.editEntryAt(middle, QDateTime(QDate(2025, 1, 2), QTime(0, 0)), std::nullopt,
                               QStringLiteral("bearbeitet %1").arg(round++)))
            state.SkipWithError("not edited");
    }
}
BENCHMARK(BM_StoreEditEntry)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond)->Iterations(200);

void BM_StoreRemoveAndRestore(benchmark::State& state)
{
    NotesStore store(benchSettings());
    store.adoptDocument(document(int(state.range(0))));
    const int middle = int(state.range(0)) / 2;
    for (auto _ : state) {
        if (!store.removeEntryAt(middle) || store.restoreTrashedAt(0) != middle)
            state.SkipWithError("not removed and restored");
    }
}
BENCHMARK(BM_StoreRemoveAndRestore)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond)->Iterations(200);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
