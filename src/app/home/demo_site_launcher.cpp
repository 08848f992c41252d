/*
 * Starts the demo site as a child process and passes its address and login on by signal. start()
 * prepares the key and user files, launches the program and returns at once; the outcome follows
 * as started() or failed(). readAddress() takes the address from the program's first line of
 * output. Until then baseUrl_ is empty, which is how the handlers tell a failed start from a later
 * exit. Failures go through fail(), which clears the process so that start() can be tried again.
 */
#include "app/home/demo_site_launcher.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTimer>

#include <functional>

namespace kestrova {

namespace {

const QString kDemoUser = QStringLiteral("demo");
constexpr int kStartTimeoutMs = 15000;

QString randomAlphanumeric(int length)
{
    static const QString chars = // untranslated: an alphabet
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789");
    QString out;
    // Draws each index from 0 to 61 from the operating system's random source.
    for (int i = 0; i < length; ++i)
        out += chars.at(int(QRandomGenerator::system()->bounded(quint32(chars.size()))));
    return out;
}

// The first line of an owner-only file, made with `make()` when it is
// missing or empty. Empty when it cannot be read or written.
QString ownerOnlyLine(const QString& path, const std::function<QString()>& make)
{
    QFile existing(path);
    if (existing.open(QIODevice::ReadOnly)) {
        // Only the first line counts, without its line feed. If it is blank, the file is treated
        // as missing and written anew.
        const QString line = QString::fromUtf8(existing.readLine()).trimmed();
        if (!line.isEmpty()) {
            // Narrows the permissions of a file that was already there.
            existing.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            return line;
        }
    }
    const QString line = make();
    // QSaveFile writes to a temporary file and swaps it in on commit(), so a failed write leaves
    // the old file as it was. A write error also makes commit() return false, which is why write()
    // is not checked.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    // Set before the text is written, so the secret does not first lie in a file with wider
    // permissions.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(line.toUtf8() + '\n');
    return file.commit() ? line : QString();
}

} // namespace

DemoSiteLauncher::DemoSiteLauncher(QObject* parent)
    : QObject(parent)
{
}

DemoSiteLauncher::~DemoSiteLauncher()
{
    // Asks the program to end, then kills it after two seconds. Closing can therefore block for
    // about three seconds.
    if (process_ && process_->state() != QProcess::NotRunning) {
        process_->terminate();
        if (!process_->waitForFinished(2000))
            process_->kill();
        process_->waitForFinished(1000);
    }
}

QString DemoSiteLauncher::findProgram()
{
    const QString name = QStringLiteral("kestrova-demo-site");
    const QString fromEnvironment = qEnvironmentVariable("KESTROVA_DEMO_SITE_BIN"); // untranslated: a name
    // A set variable decides alone: if it names no executable, the result is empty and no other
    // place is searched.
    if (!fromEnvironment.isEmpty())
        return QFileInfo(fromEnvironment).isExecutable() ? fromEnvironment : QString();
    const QString here = QCoreApplication::applicationDirPath();
    for (const QString& candidate : {here + u'/' + name, here + QStringLiteral("/../demo-site/") + name}) {
        if (QFileInfo(candidate).isExecutable())
            return QFileInfo(candidate).canonicalFilePath();
    }
    return QStandardPaths::findExecutable(name);
}

QString DemoSiteLauncher::defaultDataDir()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/kestrova/demo-site");
}

bool DemoSiteLauncher::running() const
{
    // A process that has not yet reported its address does not count as running.
    return process_ && process_->state() == QProcess::Running && !baseUrl_.isEmpty();
}

void DemoSiteLauncher::start(const QString& program, const QString& dataDir)
{
    if (running()) {
        Q_EMIT started(baseUrl_, key_, kDemoUser, password_);
        return;
    }
    if (process_)
        return; // starting
    if (program.isEmpty())
        return fail(tr("Das Programm kestrova-demo-site wurde nicht gefunden."));
    if (!QDir().mkpath(dataDir))
        return fail(tr("Der Ordner %1 kann nicht angelegt werden.").arg(dataDir));
    QFile::setPermissions(dataDir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    // Made once per machine, like the key and user of scripts/run.
    const QString keyFile = dataDir + QStringLiteral("/submission.key");
    const QString usersFile = dataDir + QStringLiteral("/wp-users");
    key_ = ownerOnlyLine(keyFile, [] { return randomAlphanumeric(22); });
    const QString user = ownerOnlyLine(usersFile, [] {
        QString password = randomAlphanumeric(24);
        // Inserts from the back, so the positions still to come do not shift. The 24 characters
        // become six groups of four, 29 characters with the spaces.
        for (int at = 20; at > 0; at -= 4)
            password.insert(at, u' ');
        return QStringLiteral("demo:author:") + password;
    });
    // Takes all from the third field on: "demo:author:abcd efgh" gives "abcd efgh".
    password_ = user.section(u':', 2);
    // Also catches a user file from before whose first line belongs to another user.
    if (key_.isEmpty() || !user.startsWith(kDemoUser + u':') || password_.isEmpty())
        return fail(tr("Schlüssel und Benutzer der Demo-Seite können in %1 nicht angelegt werden.").arg(dataDir));

    process_ = new QProcess(this);
    // The program's error output goes to the app's own; standard output stays readable for
    // readAddress().
    process_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    connect(process_, &QProcess::readyReadStandardOutput, this, &DemoSiteLauncher::readAddress);
    connect(process_, &QProcess::errorOccurred, this, [this](QProcess::ProcessError) {
        if (baseUrl_.isEmpty())
            fail(tr("Die Demo-Seite ließ sich nicht starten (%1).").arg(process_->errorString()));
    });
    connect(process_, &QProcess::finished, this, [this]() {
        if (baseUrl_.isEmpty())
            fail(tr("Die Demo-Seite hat sich beim Start beendet."));
    });
    timeout_ = new QTimer(this);
    timeout_->setSingleShot(true);
    connect(timeout_, &QTimer::timeout, this, [this]() { fail(tr("Die Demo-Seite antwortet nicht.")); });
    timeout_->start(kStartTimeoutMs);
    // Port 0 by convention lets the system pick a free port, so the real one must be read from the
    // output. The secrets are passed as file paths, which keeps them out of the process list.
    const QStringList arguments{QStringLiteral("--port"), QStringLiteral("0"), // untranslated: options
                                QStringLiteral("--data"), dataDir, // untranslated: options
                                QStringLiteral("--key-file"), keyFile, // untranslated: options
                                QStringLiteral("--users-file"), usersFile}; // untranslated: options
    process_->start(program, arguments);
}

void DemoSiteLauncher::readAddress()
{
    // Part of a line may arrive first; the next signal tries again. Output after the address is
    // ignored.
    if (!baseUrl_.isEmpty() || !process_->canReadLine())
        return;
    // The first line is the base address, once the site listens.
    const QString line = QString::fromUtf8(process_->readLine()).trimmed();
    if (!line.startsWith(QLatin1String("http://127.0.0.1:")))
        return fail(tr("Die Demo-Seite meldet keine Adresse."));
    timeout_->stop();
    baseUrl_ = line;
    Q_EMIT started(baseUrl_, key_, kDemoUser, password_);
}

void DemoSiteLauncher::fail(const QString& reason)
{
    if (timeout_)
        timeout_->stop();
    if (process_) {
        // Must come before kill(): the process ending would otherwise call fail() again and send a
        // second failed().
        process_->disconnect(this);
        process_->kill();
        process_->waitForFinished(1000);
        // Not deleted at once, because fail() may be running inside a signal of this very process.
        process_->deleteLater();
        process_ = nullptr;
    }
    baseUrl_.clear();
    Q_EMIT failed(reason);
}

} // namespace kestrova
