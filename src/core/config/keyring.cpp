/*
 * Keeps secrets in the desktop's keyring through QtKeychain, behind calls that block until there
 * is an answer. Each operation creates a job that deletes itself, and runJob starts it and spins a
 * local event loop until it finishes or the time is up. With KESTROVA_KEYRING set to "off", a
 * keyring that refuses every write and removal is used instead.
 */
#include "core/config/keyring.h"

#include "core/config/debug_log.h"

#include <QEventLoop>
#include <QCoreApplication>
#include <QProcessEnvironment>
#include <QTimer>

#include <qt6keychain/keychain.h>

#include <atomic>

namespace kestrova {
namespace {

const QString kService = QStringLiteral("Kestrova");

// Runs a started job until it finishes or the time is up. False: no answer.
bool runJob(QKeychain::Job& job, int timeoutMs)
{
    QEventLoop loop;
    bool finished = false;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    job.start();
    // A job may finish inside start(). A quit() sent before exec() has no effect on it, so
    // entering the loop then would wait out the whole timeout.
    if (!finished)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    return finished;
}

class QtKeychainKeyring final : public Keyring {
public:
    explicit QtKeychainKeyring(int timeoutMs) : timeoutMs_(timeoutMs) {}

    Read read(const QString& name) override
    {
        // A job that has not answered may still finish later; it must
        // outlive this call, so it deletes itself.
        auto* job = new QKeychain::ReadPasswordJob(kService);
        job->setAutoDelete(true);
        job->setKey(name);
        QString value;
        QKeychain::Error error = QKeychain::OtherError;
        // Connected before runJob adds its own slot, so the result is copied out before the loop
        // is told to quit. The job is not read after that, as it deletes itself.
        QObject::connect(job, &QKeychain::Job::finished, job, [&value, &error, job] {
            error = job->error();
            value = job->textData();
        });
        const bool answered = runJob(*job, timeoutMs_);
        if (!answered) {
            // The slot writes to locals of this call by reference; a late answer must not reach it
            // once the call has returned.
            QObject::disconnect(job, nullptr, nullptr, nullptr);
            return {};
        }
        if (error == QKeychain::NoError)
            return {Status::found, value};
        if (error == QKeychain::EntryNotFound)
            return {Status::notFound, {}};
        return {};
    }

    bool write(const QString& name, const QString& value) override
    {
        auto* job = new QKeychain::WritePasswordJob(kService);
        job->setAutoDelete(true);
        job->setKey(name);
        job->setTextData(value);
        QKeychain::Error error = QKeychain::OtherError;
        QObject::connect(job, &QKeychain::Job::finished, job, [&error, job] { error = job->error(); });
        if (!runJob(*job, timeoutMs_)) {
            QObject::disconnect(job, nullptr, nullptr, nullptr);
            // The job may still complete later, so false does not prove that nothing was stored.
            return false;
        }
        return error == QKeychain::NoError;
    }

    bool remove(const QString& name) override
    {
        auto* job = new QKeychain::DeletePasswordJob(kService);
        job->setAutoDelete(true);
        job->setKey(name);
        QKeychain::Error error = QKeychain::OtherError;
        QObject::connect(job, &QKeychain::Job::finished, job, [&error, job] { error = job->error(); });
        if (!runJob(*job, timeoutMs_)) {
            QObject::disconnect(job, nullptr, nullptr, nullptr);
            return false;
        }
        // An entry that was not there counts as removed, so removing twice succeeds.
        return error == QKeychain::NoError || error == QKeychain::EntryNotFound;
    }

private:
    int timeoutMs_;
};

class OffKeyring final : public Keyring {
public:
    Read read(const QString&) override { return {}; }
    bool write(const QString&, const QString&) override { return false; }
    bool remove(const QString&) override { return false; }
};

std::atomic<bool> fallbackSaid{false};

} // namespace

std::unique_ptr<Keyring> makeDesktopKeyring(int timeoutMs)
{
    if (QProcessEnvironment::systemEnvironment().value(QStringLiteral("KESTROVA_KEYRING")) == QLatin1String("off"))
        return std::make_unique<OffKeyring>();
    return std::make_unique<QtKeychainKeyring>(timeoutMs);
}

void noteKeyringFallback(const QString& configFile)
{
    // exchange() tests and sets in one step, so of several threads arriving together one writes
    // the entry.
    if (fallbackSaid.exchange(true))
        return;
    debugLog(QCoreApplication::translate("Keyring", "Kein Schlüsselbund erreichbar: Geheimnisse stehen in der "
                                                    "Einstellungsdatei %1 (nur für den Eigentümer lesbar).")
                 .arg(configFile));
}

} // namespace kestrova
