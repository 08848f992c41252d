// Encrypted notes storage: key derivation against a bare OpenSSL call, and
// saving and loading notes documents without the key derivation (encryption,
// Base64, JSON and the atomic write; reading, JSON, Base64, decryption and the
// UTF-8 check). Rates are over wall-clock time, so the save includes the
// fdatasync of the atomic write (set TMPDIR to a tmpfs to leave the disk out).
// The same for files with a passphrase, and the peak memory of opening a
// file, measured in a fresh child process of this program.
#include "core/crypto/crypto_service.h"
#include "core/notesfile/notes_file.h"
#include "core/store/notes_store.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <cstdio>
#include <cstring>

using namespace kestrova;

namespace {

// The settings' prefix and suffix around the file name. The child of BM_OpenPeakMemory sets the
// same "k7" and "#Q", and every benchmark here names its file kestrova.notelist.txt; change one of
// the three alone and a store no longer finds the key of the file.
const QString kKeyText = QStringLiteral("k7kestrova.notelist.txt#Q");
const QString kPassphrase = QStringLiteral("eine lange Passphrase");

// 32 hex digits, so 16 bytes. The same salt goes into each derivation and its bare counterpart,
// and a key derived once from it fits every file written with it.
QByteArray fixedSalt()
{
    return QByteArray::fromHex("00112233445566778899aabbccddeeff");
}

// A notes list document of count entries of about 300 bytes each.
QString notesDocument(int count)
{
    QString doc;
    // Counted in UTF-16 units, slightly above the length of an entry, so that appending does not
    // keep moving the growing text. The product is an int: 100000 entries give 31,000,000.
    doc.reserve(count * 310);
    for (int i = 0; i < count; ++i) {
        const QString url = QStringLiteral("https://kestrova.example/2024/05/notiz-%1/").arg(i);
        // Each arg() fills the lowest number still open, in both places for %4 and %5, so the
        // order of the calls is the order of the numbers. Entry 75 gets the id "2024-05-01
        // 10:01:15-42", 42 being the length of its address. The time repeats after 3600 entries,
        // but the address keeps entries distinct. The umlauts, the ß and the dash make an entry 8
        // bytes longer in UTF-8 than its count of UTF-16 units.
        doc += QStringLiteral("<div id=\"2024-05-01 10:%1:%2-%3\"><a href=\"%4\">%4</a> 01.05.2024"
                              "<div class=\"pgtit\">Seite %5 – Grüße aus Köln</div>"
                              "<div class=\"comment\">Bemerkung %5: Äpfel, Öl und Übel; more text to fill the entry."
                              "</div></div>")
                   .arg(i / 60 % 60, 2, 10, QLatin1Char('0'))
                   .arg(i % 60, 2, 10, QLatin1Char('0'))
                   .arg(url.size())
                   .arg(url)
                   .arg(i);
    }
    return doc;
}

// The key text goes in as a QString, so turning it into bytes is part of every call, unlike in
// BM_BarePbkdf2.
void BM_DeriveKey(benchmark::State& state)
{
    const CryptoService crypto;
    const QByteArray salt = fixedSalt();
    for (auto _ : state)
        benchmark::DoNotOptimize(crypto.deriveKey(kKeyText, salt));
}
BENCHMARK(BM_DeriveKey)->Unit(benchmark::kMillisecond);

void BM_BarePbkdf2(benchmark::State& state)
{
    // Converted before the loop, which leaves nothing but the OpenSSL call in the measured time.
    const QByteArray password = kKeyText.toUtf8();
    const QByteArray salt = fixedSalt();
    unsigned char key[32];
    for (auto _ : state) {
        // The ratio to BM_DeriveKey shows the wrapper's cost only as long as the iteration count,
        // hash and key length here equal those of deriveKey(). The length argument must also not
        // exceed the size of the key array.
        PKCS5_PBKDF2_HMAC(password.constData(), int(password.size()),
                          reinterpret_cast<const unsigned char*>(salt.constData()), int(salt.size()), 100000,
                          EVP_sha256(), 32, key);
        benchmark::DoNotOptimize(key);
    }
}
BENCHMARK(BM_BarePbkdf2)->Unit(benchmark::kMillisecond);

void BM_SaveWithoutKeyDerivation(benchmark::State& state)
{
    const QString document = notesDocument(int(state.range(0)));
    const QByteArray salt = fixedSalt();
    // Derived once, outside the loop; each iteration then encrypts the whole document again and
    // replaces the same file.
    const QByteArray key = CryptoService().deriveKey(kKeyText, salt);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("kestrova.notelist.txt"));
    for (auto _ : state)
        writeFileAtomically(path, encryptNotesDocument(document, {{1, salt, 0}, key}));
    // The rate counts the document's UTF-8 bytes, not those of the file, which Base64 makes at
    // least a third larger. The conversion for it runs after the loop and is not timed.
    state.SetBytesProcessed(state.iterations() * document.toUtf8().size());
    state.counters["doc_bytes"] = double(document.toUtf8().size());
}
BENCHMARK(BM_SaveWithoutKeyDerivation)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LoadWithoutKeyDerivation(benchmark::State& state)
{
    const QString document = notesDocument(int(state.range(0)));
    const QByteArray salt = fixedSalt();
    const QByteArray key = CryptoService().deriveKey(kKeyText, salt);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("kestrova.notelist.txt"));
    // Written once; the iterations only read it.
    writeFileAtomically(path, encryptNotesDocument(document, {{1, salt, 0}, key}));
    for (auto _ : state) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            state.SkipWithError("cannot open the file");
            break;
        }
        // The callback is asked for a key by the file's parameters and hands back the finished one
        // whatever they are. That works because the file was written with this very key.
        const QString loaded = decryptNotesFile(file.readAll(), [&](const NotesKeyParameters&) { return key; });
        benchmark::DoNotOptimize(loaded.constData());
        // A cheap check in UTF-16 units that the whole document came back; it compares lengths,
        // not contents.
        if (loaded.size() != document.size()) {
            state.SkipWithError("wrong document");
            // SkipWithError() does not end a range-based loop by itself, hence the break.
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * document.toUtf8().size());
    state.counters["doc_bytes"] = double(document.toUtf8().size());
}
BENCHMARK(BM_LoadWithoutKeyDerivation)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DeriveKeyV2(benchmark::State& state)
{
    const QByteArray salt = fixedSalt();
    for (auto _ : state)
        benchmark::DoNotOptimize(deriveNotesKeyV2(kKeyText, kPassphrase, salt, NotesFileV2::kIterations));
}
BENCHMARK(BM_DeriveKeyV2)->Unit(benchmark::kMillisecond);

// PBKDF2 runs all its iterations once per 32 bytes of SHA-256 output. The 64 bytes here thus take
// 2 x 600000 = 1200000 rounds against 100000 in BM_BarePbkdf2, about 12 times the work.
void BM_BarePbkdf2V2(benchmark::State& state)
{
    const QByteArray password = (kKeyText + kPassphrase).toUtf8();
    const QByteArray salt = fixedSalt();
    unsigned char key[64];
    for (auto _ : state) {
        PKCS5_PBKDF2_HMAC(password.constData(), int(password.size()),
                          reinterpret_cast<const unsigned char*>(salt.constData()), int(salt.size()), 600000,
                          EVP_sha256(), 64, key);
        benchmark::DoNotOptimize(key);
    }
}
BENCHMARK(BM_BarePbkdf2V2)->Unit(benchmark::kMillisecond);

void BM_SaveV2WithoutKeyDerivation(benchmark::State& state)
{
    const QString document = notesDocument(int(state.range(0)));
    const QByteArray salt = fixedSalt();
    // The salt and iteration count used here must be the ones handed to encryptNotesDocument()
    // below, since a reader of the file derives its key from them.
    const QByteArray material = deriveNotesKeyV2(kKeyText, kPassphrase, salt, NotesFileV2::kIterations);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("kestrova.notelist.txt"));
    for (auto _ : state)
        writeFileAtomically(path, encryptNotesDocument(document, {{NotesFileV2::kVersion, salt, NotesFileV2::kIterations}, material}));
    state.SetBytesProcessed(state.iterations() * document.toUtf8().size());
    state.counters["doc_bytes"] = double(document.toUtf8().size());
}
BENCHMARK(BM_SaveV2WithoutKeyDerivation)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

// Reading, JSON, Base64, the MAC check, decryption and the UTF-8 check.
void BM_LoadV2WithoutKeyDerivation(benchmark::State& state)
{
    const QString document = notesDocument(int(state.range(0)));
    const QByteArray salt = fixedSalt();
    const QByteArray material = deriveNotesKeyV2(kKeyText, kPassphrase, salt, NotesFileV2::kIterations);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("kestrova.notelist.txt"));
    writeFileAtomically(path, encryptNotesDocument(document, {{NotesFileV2::kVersion, salt, NotesFileV2::kIterations}, material}));
    for (auto _ : state) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            state.SkipWithError("cannot open the file");
            break;
        }
        // Returns the ready material, so the 600000-iteration derivation stays out of the loop.
        const QString loaded = decryptNotesFile(file.readAll(), [&](const NotesKeyParameters&) { return material; });
        benchmark::DoNotOptimize(loaded.constData());
        if (loaded.size() != document.size()) {
            state.SkipWithError("wrong document");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * document.toUtf8().size());
    state.counters["doc_bytes"] = double(document.toUtf8().size());
}
BENCHMARK(BM_LoadV2WithoutKeyDerivation)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- Peak memory of an open ---------------------------------------------------------

// A line of /proc/self/status in kB ("VmRSS", "VmHWM"), or -1.
long statusKilobytes(const char* name)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly | QIODevice::Text))
        return -1;
    // The colon keeps the name from matching a longer one that starts the same. From "VmRSS:
    // 1234 kB" the rest is trimmed to "1234 kB" and its first word gives 1234.
    const QByteArray prefix = QByteArray(name) + ':';
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

// In the child: opens the file at path (read, key derivation, MAC,
// decryption, UTF-8; with `throughStore` as the app opens it, through a notes
// store, which also splits the list into entries) and prints the growth of
// the peak resident size over the resident size before the open, and the
// document's UTF-8 size.
int peakOpenChild(const QString& path, bool withPassphrase, bool throughStore)
{
    // Reset the peak to the present resident size (Linux: "5" to clear_refs).
    if (FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", f);
        // Closing flushes the buffered "5" to the kernel, so the reset takes effect before
        // anything is measured.
        std::fclose(f);
    }
    Settings settings;
    settings.keyTextPrefix = QStringLiteral("k7");
    settings.keyTextSuffix = QStringLiteral("#Q");
    // Created before the first reading, so the store's own set-up does not count as growth, and
    // declared out here because its document is still needed after the open.
    std::optional<NotesStore> store;
    if (throughStore) {
        store.emplace(settings);
        store->setPassphrase(withPassphrase ? std::optional(kPassphrase) : std::nullopt);
    }
    const long before = statusKilobytes("VmRSS");
    QString error;
    qsizetype documentBytes = 0;
    if (throughStore) {
        QEventLoop loop;
        store->open(path, [&](const NotesStore::Outcome& o) {
            // The added space keeps the text non-empty even if the failure came without a message;
            // an empty text means success below.
            error = o.ok ? QString() : o.error + QStringLiteral(" ");
            loop.quit();
        });
        loop.exec();
    } else {
        try {
            // The file's bytes go once the document is read, as in a load.
            const QString loaded = decryptNotesFile(
                readFileBytes(path).value_or(QByteArray()),
                NotesFileKeys(kKeyText, withPassphrase ? std::optional(kPassphrase) : std::nullopt));
            documentBytes = loaded.toUtf8().size();
        } catch (const std::exception& e) {
            error = errorText(e) + QStringLiteral(" ");
        }
    }
    // Read before the store's document is converted for its size, which would otherwise add to the
    // peak.
    const long peak = statusKilobytes("VmHWM");
    if (!error.isEmpty()) {
        std::fprintf(stderr, "open failed: %s\n", qPrintable(error));
        return 1;
    }
    if (throughStore)
        documentBytes = store->savedDocument().toUtf8().size();
    // Growth in bytes, then document size, parted by one space as BM_OpenPeakMemory splits them.
    // Readings of 40000 and 100000 kB print 61440000. Failures go to stderr, so stdout holds
    // nothing but the figures.
    std::printf("%ld %lld\n", (peak - before) * 1024, static_cast<long long>(documentBytes));
    return 0;
}

// The result is in the counters; the time column covers the child's whole life, from its start to
// its exit.
void BM_OpenPeakMemory(benchmark::State& state)
{
    const bool withPassphrase = state.range(1) == 2;
    const bool throughStore = state.range(2) == 1;
    const QString document = notesDocument(int(state.range(0)));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("kestrova.notelist.txt"));
    try {
        // A view into the document, which must outlive the call.
        const QStringView parts[] = {document};
        writeNotesFile(path, parts,
                       NotesFileKeys(kKeyText, withPassphrase ? std::optional(kPassphrase) : std::nullopt).forNewFile());
    } catch (const std::exception&) {
        state.SkipWithError("cannot save the file");
        return;
    }
    double growth = 0, documentBytes = 0;
    for (auto _ : state) {
        QProcess child;
        // Four arguments plus the program name make the argc of 5 that main() checks for. A fresh
        // process starts without the memory this one used to build and encrypt the document.
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--peak-open"), path, withPassphrase ? QStringLiteral("2") : QStringLiteral("1"),
                     throughStore ? QStringLiteral("store") : QStringLiteral("file")});
        if (!child.waitForFinished(120000) || child.exitCode() != 0) {
            state.SkipWithError("the measuring child failed");
            return;
        }
        const QList<QByteArray> figures = child.readAllStandardOutput().trimmed().split(' ');
        // value() yields an empty array for a missing figure, which becomes 0. A document size of
        // 0 then gives a ratio of 0 below instead of a division by zero.
        growth = figures.value(0).toDouble();
        documentBytes = figures.value(1).toDouble();
    }
    state.counters["peak_growth_bytes"] = growth;
    state.counters["doc_bytes"] = documentBytes;
    state.counters["peak_per_doc"] = documentBytes > 0 ? growth / documentBytes : 0;
}
// Arguments: entries, file version, 0: the file alone, 1: through a notes store.
BENCHMARK(BM_OpenPeakMemory)
    ->Args({100000, 1, 0})
    ->Args({100000, 2, 0})
    ->Args({100000, 2, 1})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    // Needed in both roles: applicationFilePath() in the parent and the event loop in the child
    // rely on it.
    QCoreApplication app(argc, argv);
    // Checked before the benchmark library sees the arguments, because
    // ReportUnrecognizedArguments() would reject "--peak-open". Any version other than "2" opens
    // without a passphrase, and any mode other than "store" reads the file alone.
    if (argc == 5 && std::strcmp(argv[1], "--peak-open") == 0)
        return peakOpenChild(QString::fromLocal8Bit(argv[2]), std::strcmp(argv[3], "2") == 0,
                             std::strcmp(argv[4], "store") == 0);
    // Takes the library's own flags out of argv, so whatever remains is reported as unrecognized.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
