#pragma once
// A WebDAV server that a test or benchmark starts: a server program of the
// machine, in the foreground on a free loopback port, with its
// configuration, data and logs in a temporary folder. The folder the notes
// go to is <root>/dav/notes. Each kind of server (webdav_server.h for
// Apache, dav_servers.h for the others) only writes its configuration and
// names its command. Header only, so that benchmarks can use it without the
// test library.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

namespace kestrova::test {

class DavServer {
public:
    inline static const QString kUser = QStringLiteral("reader");
    inline static const QString kPassword = QStringLiteral("dav-Pass-7q!");

    explicit DavServer(QString name)
        : name_(std::move(name))
    {
        root_.setAutoRemove(true);
        QDir(root_.path()).mkpath(QStringLiteral("dav/notes"));
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        port_ = probe.serverPort();
    }
    virtual ~DavServer() { stop(); }
    DavServer(const DavServer&) = delete;
    DavServer& operator=(const DavServer&) = delete;

    // Starts the server and waits until it takes connections.
    bool start()
    {
        if (process_.state() != QProcess::NotRunning)
            return true;
        process_.setProcessChannelMode(QProcess::MergedChannels);
        process_.start(program_, arguments_);
        if (!process_.waitForStarted(10000))
            return false;
        for (int i = 0; i < 400; ++i) {
            QTcpSocket s;
            s.connectToHost(QStringLiteral("127.0.0.1"), port_);
            if (s.waitForConnected(100))
                return true;
            if (process_.state() == QProcess::NotRunning)
                return false;
            QThread::msleep(25);
        }
        return false;
    }
    void stop()
    {
        if (process_.state() == QProcess::NotRunning)
            return;
        process_.terminate();
        if (!process_.waitForFinished(10000)) {
            process_.kill();
            process_.waitForFinished();
        }
    }

    QString name() const { return name_; }
    quint16 port() const { return port_; }
    // The WebDAV folder the notes go to (ends in "/").
    virtual QString folderUrl() const { return QStringLiteral("http://127.0.0.1:%1/dav/notes/").arg(port_); }
    // Where the server keeps the folder's files.
    QString dataDir() const { return root_.filePath(QStringLiteral("dav/notes")); }

    // What the server printed, and its error log.
    QString output() { return QString::fromLocal8Bit(process_.readAll()); }
    QString errorLog() const { return readFile(logFile_); }
    // Both, for a failed start.
    QString diagnostics() { return output() + errorLog(); }

    QByteArray fileBytes(const QString& name) const
    {
        QFile f(dataDir() + QLatin1Char('/') + name);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Puts a file into the folder directly, as another client would have.
    virtual void putFile(const QString& name, const QByteArray& bytes)
    {
        QFile f(dataDir() + QLatin1Char('/') + name);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(bytes);
    }

protected:
    QString root() const { return root_.path(); }
    QString rootFile(const QString& name) const { return root_.filePath(name); }
    void writeFile(const QString& name, const QByteArray& bytes)
    {
        QFile f(root_.filePath(name));
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(bytes);
    }
    QString readFile(const QString& name) const
    {
        QFile f(root_.filePath(name));
        return !name.isEmpty() && f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    // The server's command, and its error log under the root.
    void setCommand(QString program, QStringList arguments, QString logFile)
    {
        program_ = std::move(program);
        arguments_ = std::move(arguments);
        logFile_ = std::move(logFile);
    }

private:
    QString name_;
    QTemporaryDir root_;
    QProcess process_;
    quint16 port_ = 0;
    QString program_;
    QStringList arguments_;
    QString logFile_;
};

} // namespace kestrova::test
