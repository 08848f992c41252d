// Encrypted notes storage: key derivation against a bare OpenSSL call, and
// saving and loading notes documents without the key derivation (encryption,
// Base64, JSON and the atomic write; reading, JSON, Base64, decryption and the
// UTF-8 check). Rates are over wall-clock time, so the save includes the
// fdatasync of the atomic write (set TMPDIR to a tmpfs to leave the disk out).
#include "core/crypto_service.h"
#include "core/notes_file.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

using namespace kestrova;

namespace {

const QString kKeyText = QStringLiteral("k7kestrova.notelist.txt#Q");

QByteArray fixedSalt()
{
    return QByteArray::fromHex("00112233445566778899aabbccddeeff");
}

// A notes list document of count entries of about 300 bytes each.
QString notesDocument(int count)
{
    QString doc;
    doc.reserve(count * 310);
    for (int i = 0; i < count; ++i) {
        const QString url = QStringLiteral("https://kestrova.example/2024/05/notiz-%1/").arg(i);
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
    const QByteArray password = kKeyText.toUtf8();
    const QByteArray salt = fixedSalt();
    unsigned char key[32];
    for (auto _ : state) {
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
    const QByteArray key = CryptoService().deriveKey(kKeyText, salt);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("kestrova.notelist.txt"));
    for (auto _ : state)
        writeFileAtomically(path, encryptNotesDocument(document, salt, key));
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
    writeFileAtomically(path, encryptNotesDocument(document, salt, key));
    for (auto _ : state) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            state.SkipWithError("cannot open the file");
            break;
        }
        const QString loaded = decryptNotesFile(file.readAll(), [&](const QByteArray&) { return key; });
        benchmark::DoNotOptimize(loaded.constData());
        if (loaded.size() != document.size()) {
            state.SkipWithError("wrong document");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * document.toUtf8().size());
    state.counters["doc_bytes"] = double(document.toUtf8().size());
}
BENCHMARK(BM_LoadWithoutKeyDerivation)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
