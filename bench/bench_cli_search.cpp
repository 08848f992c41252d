// `kestrova-cli search` of a notes file of 100k entries against
// `kestrova-cli show` of the same file to /dev/null, in turns, and the key
// derivation alone, all in one run: a search reads the file once and
// matches at the core's speed, so beyond the key derivation it should cost
// about what listing every entry costs. Counters: search_ms, show_ms, kdf_ms
// (medians) and ratio = (search - kdf) / (show - kdf).
#include "bench_documents.h"

#include "core/crypto/crypto_service.h"
#include "core/store/notes_store.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

using namespace kestrova;

namespace {

const QString kPrefix = QStringLiteral("k7");
const QString kSuffix = QStringLiteral("#Q");

double median(std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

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
    return median(ms);
}

// Runs the CLI with `args`, its output to /dev/null; the time in ms, or a
// negative value when it failed.
double runCli(const QTemporaryDir& home, const QStringList& args, int okExit)
{
    QProcess cli;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KESTROVA_KEY_TEXT_PREFIX"), kPrefix);
    env.insert(QStringLiteral("KESTROVA_KEY_TEXT_SUFFIX"), kSuffix);
    env.insert(QStringLiteral("KESTROVA_CONFIG"), home.filePath(QStringLiteral("none.conf")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("KESTROVA_KEYRING"), QStringLiteral("off"));
    cli.setProcessEnvironment(env);
    cli.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer t;
    t.start();
    cli.start(QStringLiteral(KESTROVA_CLI_BIN), args);
    if (!cli.waitForFinished(600000) || cli.exitStatus() != QProcess::NormalExit || cli.exitCode() != okExit)
        return -1;
    return double(t.nsecsElapsed()) / 1e6;
}

void BM_CliSearchAgainstShow(benchmark::State& state)
{
    const int count = int(state.range(0));
    QTemporaryDir home;
    const QString path = home.filePath(QStringLiteral("notes.ksvn"));
    Settings settings;
    settings.keyTextPrefix = kPrefix;
    settings.keyTextSuffix = kSuffix;
    const QString document = bench::makeEntries(count, 0, QStringLiteral("Dritte Zeile mit Gr\u00fc\u00dfen aus K\u00f6ln."));
    if (!bench::writeNotesFileOf(path, keyText(settings, notesPasswordOf(path)), document)) {
        state.SkipWithError("writing the file failed");
        return;
    }
    QFile config(home.filePath(QStringLiteral("none.conf")));
    if (!config.open(QIODevice::WriteOnly)) {
        state.SkipWithError("writing the config file failed");
        return;
    }
    config.close();
    const double kdf = keyDerivationMs();
    std::vector<double> search, show;
    for (auto _ : state) {
        const double s = runCli(home, {QStringLiteral("search"), path, QString::fromUtf8("artikel 12 k\u00f6ln")}, 0);
        const double l = runCli(home, {QStringLiteral("show"), path}, 0);
        if (s < 0 || l < 0) {
            state.SkipWithError("the CLI failed");
            return;
        }
        search.push_back(s);
        show.push_back(l);
        state.SetIterationTime(s / 1000);
    }
    const double searchMs = median(search), showMs = median(show);
    state.counters["search_ms"] = searchMs;
    state.counters["show_ms"] = showMs;
    state.counters["kdf_ms"] = kdf;
    state.counters["ratio"] = (searchMs - kdf) / (showMs - kdf);
}

} // namespace

BENCHMARK(BM_CliSearchAgainstShow)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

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
