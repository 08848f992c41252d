// Opening and saving a notes file end to end through the notes store, for
// 1k, 10k and 100k entries, in one run with the key derivation alone and
// the bare pipeline so the share beyond them can be read:
//   BM_KeyDerivation            PBKDF2 of one key
//   BM_OpenFloor/n              the floor of an open: the file's bytes read,
//                               the data member Base64-decoded, AES-256-CBC
//                               decrypted with OpenSSL's EVP functions, UTF-8
//                               to QString, nothing else (key at hand)
//   BM_SaveFloor/n              the floor of a save, the reverse into a
//                               QSaveFile on tmpfs (key and salt at hand)
//   BM_StoreOpen/n              open() until the loaded signal: read, key
//                               derivation, decryption, split, entries ready
//   BM_StoreOpenWithKept/n      open() of the same n entries with a large
//                               trash and history beside them: 10,000 notes
//                               in the trash and 10 earlier wordings on each
//                               of 1,000 notes; added = its time over
//                               BM_StoreOpen/n's minus one (both with and
//                               without the key derivation); "fixture" with
//                               the fixture's sentences, "varied" with text
//                               that repeats itself far less
//                               (doc_mb = the decrypted document's size)
//   BM_StoreSave/n/shm          save() of a list with one new entry until the
//                               saved signal, on tmpfs (the final fsync costs
//                               nothing there)
//   BM_StoreSave/n/disk         the same on the disk, with the final fsync
//   BM_StoreSaveWithKept/n      save() on tmpfs after one removal, of the
//                               file of BM_StoreOpenWithKept
//   BM_OpenPeakMemory/n         the peak resident memory that an open() adds,
//                               measured in a child process (its high-water
//                               mark after the open minus its resident memory
//                               before it), against the document's size as
//                               UTF-8 (the decrypted bytes) and as UTF-16 text
// Counters: beyond_kdf_ms = the median time of an iteration minus the key
// derivation (the median of a few, measured in the same benchmark's setup;
// an open and a save each derive one key); per_floor = beyond_kdf_ms over
// the floor of the same size measured earlier in the run. Medians, since
// the machine may be busy with other work now and then.
#include "bench_documents.h"

#include "core/crypto/crypto_service.h"
#include "core/notes/kept_notes.h"
#include "core/notes/notes_document_data.h"
#include "core/notesfile/notes_file.h"
#include "core/store/notes_store.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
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

bool writeNotesFileFor(const QString& path, const QString& document)
{
    return bench::writeNotesFileOf(path, keyTextOf(path), document);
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
    for (int i = 0; i < 9; ++i) {
        QElapsedTimer t;
        t.start();
        benchmark::DoNotOptimize(crypto.deriveKey(QStringLiteral("k7notes.ksvn#Q"), salt));
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

// The median time of the floors by name and size, in milliseconds.
std::map<std::pair<std::string, int>, double> floorMs;

// The counters of a store benchmark whose iterations took `medianMs`.
void setBeyondKdf(benchmark::State& state, double medianMs, double kdfMs, const char* floor)
{
    state.counters["kdf_ms"] = benchmark::Counter(kdfMs);
    state.counters["beyond_kdf_ms"] = benchmark::Counter(medianMs - kdfMs);
    const auto it = floorMs.find({floor, int(state.range(0))});
    if (it != floorMs.end())
        state.counters["per_floor"] = benchmark::Counter((medianMs - kdfMs) / it->second);
}

// The median of the times of one floor's iterations, kept for the store's
// benchmarks of the same size.
void keepFloor(benchmark::State& state, const char* name, std::vector<double> ms)
{
    if (ms.empty())
        return;
    std::sort(ms.begin(), ms.end());
    floorMs[{name, int(state.range(0))}] = ms[ms.size() / 2];
    state.counters["median_ms"] = benchmark::Counter(ms[ms.size() / 2]);
}

// AES-256-CBC with PKCS#7 padding through OpenSSL's EVP functions, in one call each.
QByteArray evpAes(bool encrypt, const QByteArray& in, const QByteArray& key, const QByteArray& iv)
{
    QByteArray out(in.size() + 16, Qt::Uninitialized);
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    int n = 0, last = 0;
    const bool ok = EVP_CipherInit_ex(ctx, EVP_aes_256_cbc(), nullptr,
                                      reinterpret_cast<const unsigned char*>(key.constData()),
                                      reinterpret_cast<const unsigned char*>(iv.constData()), encrypt ? 1 : 0)
            == 1
        && EVP_CipherUpdate(ctx, reinterpret_cast<unsigned char*>(out.data()), &n,
                            reinterpret_cast<const unsigned char*>(in.constData()), int(in.size()))
            == 1
        && EVP_CipherFinal_ex(ctx, reinterpret_cast<unsigned char*>(out.data()) + n, &last) == 1;
    EVP_CIPHER_CTX_free(ctx);
    if (!ok)
        return {};
    out.truncate(n + last);
    return out;
}

// The salt and IV of a version-1 file in the compact form, and its key.
struct FloorKey {
    QByteArray salt;
    QByteArray key;
};

// The Base64 text of a member of a file in the compact form, in place.
QByteArrayView memberOf(const QByteArray& text, const char* name)
{
    const QByteArray start = QByteArray("\"") + name + "\":\"";
    const qsizetype from = text.indexOf(start) + start.size();
    return QByteArrayView(text).sliced(from, text.indexOf('"', from) - from);
}

// Base64 decoding and encoding with OpenSSL's EVP functions.
QByteArray evpFromBase64(QByteArrayView text)
{
    QByteArray out(text.size() / 4 * 3, Qt::Uninitialized);
    const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                  reinterpret_cast<const unsigned char*>(text.data()), int(text.size()));
    if (n < 0)
        return {};
    out.truncate(n - (text.endsWith("==") ? 2 : text.endsWith('=') ? 1 : 0));
    return out;
}

QByteArray evpToBase64(QByteArrayView bytes)
{
    QByteArray out((bytes.size() + 2) / 3 * 4 + 1, Qt::Uninitialized);
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                  reinterpret_cast<const unsigned char*>(bytes.data()), int(bytes.size()));
    out.truncate(n);
    return out;
}

void BM_OpenFloor(benchmark::State& state)
{
    const int count = int(state.range(0));
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/kestrova-bench-XXXXXX"));
    const QString path = dir.filePath(QStringLiteral("notes.ksvn"));
    if (!writeNotesFileFor(path, document(count))) {
        state.SkipWithError("writing the file failed");
        return;
    }
    QFile head(path);
    if (!head.open(QIODevice::ReadOnly)) {
        state.SkipWithError("reading the file failed");
        return;
    }
    const QByteArray salt = evpFromBase64(memberOf(head.readAll(), "salt"));
    const QByteArray key = CryptoService().deriveKey(keyTextOf(path), salt);
    std::vector<double> ms;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            state.SkipWithError("reading the file failed");
            break;
        }
        const QByteArray text = file.readAll();
        const QByteArray plain = evpAes(false, evpFromBase64(memberOf(text, "data")), key,
                                        evpFromBase64(memberOf(text, "iv")));
        const QString opened = QString::fromUtf8(plain);
        benchmark::DoNotOptimize(opened.constData());
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
        if (opened.size() != document(count).size())
            state.SkipWithError("wrong document");
    }
    keepFloor(state, "open", std::move(ms));
}
BENCHMARK(BM_OpenFloor)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SaveFloor(benchmark::State& state)
{
    const int count = int(state.range(0));
    QTemporaryDir dir(QStringLiteral("/dev/shm/kestrova-bench-XXXXXX"));
    if (!dir.isValid()) {
        state.SkipWithError("no folder for the file");
        return;
    }
    const QString path = dir.filePath(QStringLiteral("notes.ksvn"));
    const CryptoService crypto;
    const QByteArray salt = crypto.generateSalt();
    const QByteArray key = crypto.deriveKey(keyTextOf(path), salt);
    std::vector<double> ms;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        const QByteArray iv = crypto.generateIv();
        const QByteArray cipher = evpAes(true, document(count).toUtf8(), key, iv);
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly)) {
            state.SkipWithError("writing the file failed");
            break;
        }
        file.write("{\"data\":\"");
        file.write(evpToBase64(cipher));
        file.write("\",\"iv\":\"" + evpToBase64(iv) + "\",\"salt\":\"" + evpToBase64(salt) + "\"}");
        if (!file.commit())
            state.SkipWithError("writing the file failed");
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    keepFloor(state, "save", std::move(ms));
}
BENCHMARK(BM_SaveFloor)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_KeyDerivation(benchmark::State& state)
{
    const CryptoService crypto;
    const QByteArray salt = crypto.generateSalt();
    for (auto _ : state)
        benchmark::DoNotOptimize(crypto.deriveKey(QStringLiteral("k7notes.ksvn#Q"), salt));
}
BENCHMARK(BM_KeyDerivation)->Unit(benchmark::kMillisecond)->UseRealTime();

// The median time of BM_StoreOpen by size, in milliseconds, with and
// without the key derivation, for BM_StoreOpenWithKept.
std::map<int, std::pair<double, double>> storeOpenMs;

// Opens the file at path once per iteration; the median time of one open in
// milliseconds, or a negative number when an open failed.
double medianOpenMs(benchmark::State& state, const QString& path, int count)
{
    std::vector<double> ms;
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
        ms.push_back(s * 1000);
        state.SetIterationTime(s); // the store's teardown is not part of the open
        if (int(store.entries().size()) != count) {
            state.SkipWithError("wrong number of entries");
            return -1;
        }
    }
    if (ms.empty())
        return -1;
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

void BM_StoreOpen(benchmark::State& state)
{
    const int count = int(state.range(0));
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/kestrova-bench-XXXXXX"));
    const QString path = dir.filePath(QStringLiteral("notes.ksvn"));
    if (!writeNotesFileFor(path, document(count))) {
        state.SkipWithError("writing the file failed");
        return;
    }
    const double kdfMs = keyDerivationMs();
    const double median = medianOpenMs(state, path, count);
    if (median < 0)
        return;
    setBeyondKdf(state, median, kdfMs, "open");
    storeOpenMs[count] = {median, median - kdfMs};
    state.SetBytesProcessed(int64_t(state.iterations()) * document(count).toUtf8().size());
}
BENCHMARK(BM_StoreOpen)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

// A text of `words` words drawn from a few thousand made-up ones, the same
// for the same seed: notes that do not repeat one another as the fixture's do.
QString variedText(QRandomGenerator& random, int words)
{
    static const QStringList syllables = {"ge", "le", "sen", "am", "mor", "gen", "quel", "le", "zi", "tat", "über",
                                          "dinge", "text", "sei", "te", "kap", "pel", "stra", "ße", "wind", "haus",
                                          "bau", "feld", "ber", "lin", "ha", "fen", "kunst", "zeit", "ung", "ver",
                                          "lag", "buch", "wort", "satz", "ä", "ö", "ü", "sch", "ei"};
    QString out;
    for (int w = 0; w < words; ++w) {
        if (w > 0)
            out += QLatin1Char(' ');
        const int parts = 1 + int(random.bounded(4));
        for (int p = 0; p < parts; ++p)
            out += syllables[int(random.bounded(qsizetype(syllables.size())))];
    }
    return out;
}

// The document of `count` entries with 10,000 notes in the trash and 10
// earlier wordings on each of the first 1,000 notes (which show an edit
// date). `varied`: the trashed notes and the wordings are varied text of
// 15 to 40 words (varied addresses too), which compresses far less than
// the fixture's sentences.
QString documentWithKept(int count, bool varied)
{
    NoteEntryList entries = splitNotesDocument(document(count));
    QRandomGenerator random(36);
    NoteEntryList removed;
    if (varied) {
        const QDateTime start(QDate(2024, 5, 1), QTime(8, 0));
        QString parts;
        for (int i = 0; i < 10000; ++i)
            parts += buildNoteEntry(start.addSecs(qint64(i) * 41),
                                    QStringLiteral("https://%1.example/%2").arg(variedText(random, 1).remove(' '),
                                                                             variedText(random, 2).replace(' ', '-')),
                                    variedText(random, 4), variedText(random, 15 + int(random.bounded(26))));
        removed = splitNotesDocument(parts);
    } else {
        removed = splitNotesDocument(bench::makeEntries(10000, count, QStringLiteral("im Papierkorb")));
    }
    KeptNotes kept;
    const QDateTime when(QDate(2025, 3, 1), QTime(12, 0), Qt::UTC);
    for (std::size_t i = 0; i < removed.size(); ++i) {
        TrashedNote t;
        t.html = removed[i].html().toString();
        t.id = removed[i].id;
        t.removed = when.addSecs(qint64(i));
        t.position = int(i % std::size_t(count));
        t.before = entries[i % entries.size()].id;
        t.after = entries[(i + 1) % entries.size()].id;
        kept.trash.push_back(std::move(t));
    }
    for (std::size_t i = 0; i < 1000 && i < entries.size(); ++i) {
        entries[i].edited = QStringLiteral("01.03.2025");
        std::vector<NoteWording>& wordings = kept.history[entries[i].id];
        for (int w = 0; w < kHistoryLimit; ++w) {
            const QString note = varied ? variedText(random, 15 + int(random.bounded(26)))
                                        : QStringLiteral("Fassung %1 der Notiz %2, mit einem Satz mehr.").arg(w).arg(i);
            wordings.push_back({QStringLiteral("01.02.2025"), QStringLiteral("Artikel %1").arg(i), note});
        }
    }
    return document(count) + notesDataTrailer(entries, encodeKeptNotes(kept));
}

// Arg 1: 0 = the fixture's notes in the trash and history, 1 = varied text.
void BM_StoreOpenWithKept(benchmark::State& state)
{
    const int count = int(state.range(0));
    state.SetLabel(state.range(1) != 0 ? "varied" : "fixture");
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/kestrova-bench-XXXXXX"));
    const QString path = dir.filePath(QStringLiteral("notes.ksvn"));
    const QString doc = documentWithKept(count, state.range(1) != 0);
    if (!writeNotesFileFor(path, doc)) {
        state.SkipWithError("writing the file failed");
        return;
    }
    const double kdfMs = keyDerivationMs();
    const double median = medianOpenMs(state, path, count);
    if (median < 0)
        return;
    setBeyondKdf(state, median, kdfMs, "open");
    state.counters["doc_mb"] = benchmark::Counter(double(doc.toUtf8().size()) / (1024.0 * 1024.0));
    const auto plain = storeOpenMs.find(count);
    if (plain != storeOpenMs.end()) {
        state.counters["added"] = benchmark::Counter(median / plain->second.first - 1);
        state.counters["added_beyond_kdf"] = benchmark::Counter((median - kdfMs) / plain->second.second - 1);
    }
}
BENCHMARK(BM_StoreOpenWithKept)->Args({10000, 0})->Args({10000, 1})->Unit(benchmark::kMillisecond)->UseManualTime();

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
    if (!writeNotesFileFor(path, document(count))) {
        state.SkipWithError("writing the file failed");
        return;
    }
    NotesStore store(benchSettings());
    if (!run([&](auto done) { store.open(path, done); }).ok) {
        state.SkipWithError("open failed");
        return;
    }
    const double kdfMs = keyDerivationMs();
    std::vector<double> ms;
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
        ms.push_back(s * 1000);
        state.SetIterationTime(s); // the add before it is not part of the save
    }
    if (ms.empty())
        return;
    std::sort(ms.begin(), ms.end());
    setBeyondKdf(state, ms[ms.size() / 2], kdfMs, onDisk ? "" : "save");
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

// save() on tmpfs of the file with the large trash and history beside n
// entries, after one more removal each time: the kept notes are written
// again (compressed) with every save. Arg 1 as BM_StoreOpenWithKept.
void BM_StoreSaveWithKept(benchmark::State& state)
{
    const int count = int(state.range(0));
    state.SetLabel(state.range(1) != 0 ? "varied" : "fixture");
    QTemporaryDir dir(QStringLiteral("/dev/shm/kestrova-bench-XXXXXX"));
    const QString path = dir.filePath(QStringLiteral("notes.ksvn"));
    NotesStore store(benchSettings());
    if (!dir.isValid() || !writeNotesFileFor(path, documentWithKept(count, state.range(1) != 0))
        || !run([&](auto done) { store.open(path, done); }).ok) {
        state.SkipWithError("no file to save");
        return;
    }
    const double kdfMs = keyDerivationMs();
    std::vector<double> ms;
    for (auto _ : state) {
        store.removeEntryAt(0);
        QElapsedTimer t;
        t.start();
        if (!run([&](auto done) { store.save(done); }).ok)
            state.SkipWithError("save failed");
        const double s = double(t.nsecsElapsed()) / 1e9;
        ms.push_back(s * 1000);
        state.SetIterationTime(s);
    }
    if (ms.empty())
        return;
    std::sort(ms.begin(), ms.end());
    state.counters["beyond_kdf_ms"] = benchmark::Counter(ms[ms.size() / 2] - kdfMs);
}
BENCHMARK(BM_StoreSaveWithKept)->Args({10000, 0})->Args({10000, 1})->Unit(benchmark::kMillisecond)->UseManualTime();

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
    if (!writeNotesFileFor(path, document(count))) {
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
