#pragma once
// A real WebDAV server for tests and benchmarks: Debian's Apache 2.4 with
// mod_dav/mod_dav_fs and basic auth, started in the foreground on a free
// loopback port with its configuration, data and logs in a temporary
// folder. As root Apache hands its workers to an unprivileged user
// ("nobody"), so the folder is made theirs; otherwise it runs as the user.
// Header only, so that benchmarks can use it without the test library.
#include "dav_server.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kestrova::test {

class WebDavServer : public DavServer {
public:
    struct Options {
        bool locking = true; // announces class 2 (locking) and grants locks
    };

    WebDavServer()
        : WebDavServer(Options{})
    {
    }
    explicit WebDavServer(Options options)
        : options_(options)
    {
        root_.setAutoRemove(true);
        // Apache's workers must reach the folder when they run as another user.
        ::chmod(QFile::encodeName(root_.path()).constData(), 0755);
        QDir(root_.path()).mkpath(QStringLiteral("dav/notes"));
        QDir(root_.path()).mkpath(QStringLiteral("run"));
        writeFile(QStringLiteral("users"),
                  kUser.toUtf8() + ":{SHA}"
                      + QCryptographicHash::hash(kPassword.toUtf8(), QCryptographicHash::Sha1).toBase64() + "\n");
        if (::geteuid() == 0) {
            if (const passwd* pw = ::getpwnam("nobody")) {
                workerUid_ = pw->pw_uid;
                workerGid_ = pw->pw_gid;
                for (const char* d : {"dav", "dav/notes", "run"})
                    chownPath(QString::fromLatin1(d));
            }
        }
        pickPort();
        writeConfig();
    }
    ~WebDavServer() { stop(); }
    WebDavServer(const WebDavServer&) = delete;
    WebDavServer& operator=(const WebDavServer&) = delete;

    bool start() override
    {
        if (process_.state() != QProcess::NotRunning)
            return true;
        process_.setProcessChannelMode(QProcess::MergedChannels);
        process_.start(QStringLiteral("/usr/sbin/apache2"),
                       {QStringLiteral("-f"), root_.filePath(QStringLiteral("httpd.conf")),
                        QStringLiteral("-DFOREGROUND")});
        if (!process_.waitForStarted(10000))
            return false;
        for (int i = 0; i < 200; ++i) {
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

    void stop() override
    {
        if (process_.state() == QProcess::NotRunning)
            return;
        process_.terminate();
        if (!process_.waitForFinished(10000)) {
            process_.kill();
            process_.waitForFinished();
        }
    }

    QString name() const override { return QStringLiteral("apache"); }
    quint16 port() const override { return port_; }
    // The WebDAV folder the notes go to.
    QString folderUrl() const override { return QStringLiteral("http://127.0.0.1:%1/dav/notes/").arg(port_); }
    // Where the server keeps the folder's files.
    QString dataDir() const override { return root_.filePath(QStringLiteral("dav/notes")); }
    QString errorLog() const { return readFile(QStringLiteral("run/error.log")); }
    QString output() { return QString::fromLocal8Bit(process_.readAll()); }

    // Puts a file into the folder directly, as another client would have.
    void putFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = dataDir() + QLatin1Char('/') + name;
        QFile f(path);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(bytes);
        f.close();
        if (workerUid_)
            ::chown(QFile::encodeName(path).constData(), *workerUid_, *workerGid_);
    }
    QString diagnostics() override { return output() + errorLog(); }

private:
    void pickPort()
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        port_ = probe.serverPort();
    }
    void writeFile(const QString& name, const QByteArray& bytes)
    {
        QFile f(root_.filePath(name));
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(bytes);
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    }
    QString readFile(const QString& name) const
    {
        QFile f(root_.filePath(name));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    void chownPath(const QString& name)
    {
        ::chown(QFile::encodeName(root_.filePath(name)).constData(), *workerUid_, *workerGid_);
    }
    void writeConfig()
    {
        const QString r = root_.path();
        const QString m = QStringLiteral("/usr/lib/apache2/modules/");
        QString c;
        c += QStringLiteral("ServerRoot %1\nListen 127.0.0.1:%2\nServerName 127.0.0.1\n").arg(r).arg(port_);
        for (const char* mod : {"mpm_event", "authz_core", "authz_user", "authn_core", "authn_file", "auth_basic",
                                "dav", "dav_fs", "alias"})
            c += QStringLiteral("LoadModule %1_module %2mod_%1.so\n").arg(QLatin1String(mod), m);
        if (workerUid_) {
            const passwd* pw = ::getpwuid(*workerUid_);
            c += QStringLiteral("User %1\nGroup #%2\n").arg(QString::fromLocal8Bit(pw->pw_name)).arg(*workerGid_);
        }
        c += QStringLiteral("PidFile %1/run/httpd.pid\nErrorLog %1/run/error.log\nLogLevel warn\n").arg(r);
        c += QStringLiteral("StartServers 1\nServerLimit 1\nThreadsPerChild 8\nMaxRequestWorkers 8\n");
        c += QStringLiteral("KeepAlive On\n");
        c += QStringLiteral("DAVLockDB %1/run/davlock\n").arg(r);
        if (!options_.locking) {
            // A server that does not announce class 2: its clients do not lock.
            c += QStringLiteral("LoadModule headers_module %1mod_headers.so\n").arg(m);
            c += QStringLiteral("Header edit DAV \"^1,2$\" \"1\"\n");
        }
        c += QStringLiteral("Redirect 301 /moved %1/dav/notes\n").arg(QStringLiteral("http://127.0.0.1:%1").arg(port_));
        // Without locking, LOCK and UNLOCK are refused as well.
        const QString require = options_.locking
            ? QStringLiteral("  Require valid-user\n")
            : QStringLiteral("  <RequireAll>\n    Require valid-user\n    Require not method LOCK UNLOCK\n  </RequireAll>\n");
        c += QStringLiteral("Alias /dav %1/dav\n<Directory %1/dav>\n  Dav On\n  AuthType Basic\n  AuthName \"notes\"\n"
                            "  AuthUserFile %1/users\n%2</Directory>\n")
                 .arg(r, require);
        writeFile(QStringLiteral("httpd.conf"), c.toUtf8());
    }

    Options options_;
    QTemporaryDir root_;
    QProcess process_;
    quint16 port_ = 0;
    std::optional<uid_t> workerUid_;
    std::optional<gid_t> workerGid_;
};

} // namespace kestrova::test
