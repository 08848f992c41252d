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

#include <chrono>
#include <deque>
#include <functional>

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

// One change of one note in the middle of a list of n entries, as an edit,
// a removal, a restore and their undo steps do it in the core (the budget:
// below 1 ms at 100k). The floor is BM_CopyOneEntry: one entry copied and
// put back in place, which any change of one note costs at least;
// per_floor is the time over it. BM_DequeEraseInsert is the same list as a
// std::deque of entries, one taken out of its middle and put back: what a
// list that moves its entries pays (per_deque: the time over that).
double copyOneEntryUs = 0;
double dequeEraseInsertUs = 0;

void setPerFloor(benchmark::State& state, double totalSeconds)
{
    if (state.iterations() == 0)
        return;
    const double us = totalSeconds * 1e6 / double(state.iterations());
    if (copyOneEntryUs > 0)
        state.counters["per_floor"] = benchmark::Counter(us / copyOneEntryUs);
    if (dequeEraseInsertUs > 0 && state.range(0) == 100000)
        state.counters["per_deque"] = benchmark::Counter(us / dequeEraseInsertUs);
}

// Runs `step` on a store holding n entries, timing each call.
void timeSteps(benchmark::State& state, const std::function<bool(NotesStore&, int middle, int round)>& step)
{
    NotesStore store(benchSettings());
    store.adoptDocument(document(int(state.range(0))));
    const int middle = int(state.range(0)) / 2;
    int round = 0;
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const bool ok = step(store, middle, round++);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!ok)
            state.SkipWithError("the step failed");
    }
    setPerFloor(state, seconds);
}

void BM_CopyOneEntry(benchmark::State& state)
{
    NoteEntryList entries = splitNotesDocument(document(1000));
    const std::size_t middle = entries.size() / 2;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        NoteEntry copy = entries[middle];
        copy.edited = QStringLiteral("02.01.2025");
        entries[middle] = std::move(copy);
        benchmark::DoNotOptimize(entries[middle].html().data());
    }
    copyOneEntryUs =
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count() / double(state.iterations());
}
BENCHMARK(BM_CopyOneEntry)->Unit(benchmark::kMicrosecond);

void BM_DequeEraseInsert(benchmark::State& state)
{
    const NoteEntryList read = splitNotesDocument(document(int(state.range(0))));
    std::deque<NoteEntry> entries(read.begin(), read.end());
    const auto middle = std::ptrdiff_t(entries.size() / 2);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        NoteEntry e = std::move(entries[std::size_t(middle)]);
        entries.erase(entries.begin() + middle);
        entries.insert(entries.begin() + middle, std::move(e));
    }
    dequeEraseInsertUs =
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count() / double(state.iterations());
}
BENCHMARK(BM_DequeEraseInsert)->Arg(100000)->Unit(benchmark::kMicrosecond)->Iterations(50);

void BM_StoreEditEntry(benchmark::State& state)
{
    timeSteps(state, [](NotesStore& store, int middle, int round) {
        return store.editEntryAt(middle, QDateTime(QDate(2025, 1, 2), QTime(0, 0)), std::nullopt,
                                 QStringLiteral("bearbeitet %1").arg(round));
    });
}
BENCHMARK(BM_StoreEditEntry)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond)->Iterations(200);

// The undo steps: an entry put back as it was, taken out, put in again.
void BM_StoreReplaceEntry(benchmark::State& state)
{
    timeSteps(state, [](NotesStore& store, int middle, int) {
        NoteEntry e = store.entries()[std::size_t(middle)];
        e.edited = e.edited.isEmpty() ? QStringLiteral("02.01.2025") : QString();
        return store.replaceEntryAt(middle, e);
    });
}
BENCHMARK(BM_StoreReplaceEntry)->Arg(100000)->Unit(benchmark::kMicrosecond)->Iterations(200);

void BM_StoreTakeAndInsertEntry(benchmark::State& state)
{
    timeSteps(state, [](NotesStore& store, int middle, int) {
        const std::optional<NoteEntry> e = store.takeEntryAt(middle);
        if (!e)
            return false;
        store.insertEntryAt(middle, *e);
        return true;
    });
}
BENCHMARK(BM_StoreTakeAndInsertEntry)->Arg(100000)->Unit(benchmark::kMicrosecond)->Iterations(200);

// A removal to the trash and the restore of it; Arg 1 is the size of the
// trash beside it.
void BM_StoreRemoveAndRestore(benchmark::State& state)
{
    NotesStore store(benchSettings());
    store.adoptDocument(document(int(state.range(0))));
    const int middle = int(state.range(0)) / 2;
    for (int i = 0; i < int(state.range(1)); ++i)
        store.removeEntryAt(0);
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const bool ok = store.removeEntryAt(middle) && store.restoreTrashedAt(0) == middle;
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!ok)
            state.SkipWithError("not removed and restored");
    }
    setPerFloor(state, seconds);
}
BENCHMARK(BM_StoreRemoveAndRestore)
    ->Args({10000, 0})
    ->Args({100000, 0})
    ->Args({100000, 10000})
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(200);

// A removal and its undo as the window's undo steps make them: the entry
// taken out and its item put in the trash, then the item deleted from the
// trash and the entry put back at its place.
void BM_StoreRemovalAndUndo(benchmark::State& state)
{
    NotesStore store(benchSettings());
    store.adoptDocument(document(int(state.range(0))));
    const int middle = int(state.range(0)) / 2;
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const std::optional<NoteEntry> entry = store.takeEntryAt(middle);
        if (entry) {
            TrashedNote item;
            item.html = entry->html().toString();
            item.id = entry->id;
            item.edited = entry->edited;
            item.removed = QDateTime::currentDateTimeUtc();
            item.position = middle;
            item.tags = entry->tags;
            store.insertTrashed(0, item);
        }
        const bool ok = entry && store.deleteTrashedAt(0);
        if (entry)
            store.insertEntryAt(middle, *entry);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!ok)
            state.SkipWithError("the steps failed");
    }
    setPerFloor(state, seconds);
}
BENCHMARK(BM_StoreRemovalAndUndo)->Arg(100000)->Unit(benchmark::kMicrosecond)->Iterations(200);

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
