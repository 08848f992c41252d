#pragma once
// The other WebDAV servers of Debian that the sync tests start beside
// Apache (webdav_server.h), each in the foreground on a free loopback port
// with its configuration and data in a temporary folder:
//   "lighttpd"     lighttpd mod_webdav (locks in its sqlite database)
//   "nginx"        nginx with dav-ext, as usually set up: no lock zone
//   "nginx-locks"  nginx with dav-ext and a lock zone (dav_ext_lock)
//   "rclone"       rclone serve webdav
// makeDavServer("apache") gives the Apache one, "apache-nolocks" Apache
// refusing LOCK (writes guarded by If-Match alone).
#include "dav_server.h"
#include "webdav_server.h"

#include <QCryptographicHash>
#include <QDir>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <memory>
#include <unistd.h>

namespace kestrova::test {

class ProcessDavServer : public DavServer {
public:
    explicit ProcessDavServer(QString kind)
        : kind_(std::move(kind))
    {
        root_.setAutoRemove(true);
        QDir(root_.path()).mkpath(QStringLiteral("dav/notes"));
        QDir(root_.path()).mkpath(QStringLiteral("tmp"));
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        port_ = probe.serverPort();
        configure();
    }
    ~ProcessDavServer() override { stop(); }

    bool start() override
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
    QString name() const override { return kind_; }
    quint16 port() const override { return port_; }
    QString folderUrl() const override
    {
        const QString path = kind_ == QLatin1String("rclone") ? QStringLiteral("/notes/") : QStringLiteral("/dav/notes/");
        return QStringLiteral("http://127.0.0.1:%1%2").arg(port_).arg(path);
    }
    QString dataDir() const override { return root_.filePath(QStringLiteral("dav/notes")); }
    QString diagnostics() override
    {
        QFile log(root_.filePath(QStringLiteral("error.log")));
        return QString::fromLocal8Bit(process_.readAll())
            + (log.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(log.readAll()) : QString());
    }

private:
    void write(const QString& name, const QByteArray& bytes)
    {
        QFile f(root_.filePath(name));
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(bytes);
    }
    void configure()
    {
        const QString r = root_.path();
        const QByteArray user = kUser.toUtf8();
        const QByteArray password = kPassword.toUtf8();
        if (kind_ == QLatin1String("lighttpd")) {
            write(QStringLiteral("users"), user + ':' + password + '\n');
            write(QStringLiteral("lighttpd.conf"),
                  QStringLiteral("server.document-root = \"%1\"\nserver.port = %2\nserver.bind = \"127.0.0.1\"\n"
                                 "server.modules = (\"mod_auth\", \"mod_authn_file\", \"mod_webdav\")\n"
                                 "server.errorlog = \"%1/error.log\"\n"
                                 "$HTTP[\"url\"] =~ \"^/dav($|/)\" {\n"
                                 "  webdav.activate = \"enable\"\n"
                                 "  webdav.sqlite-db-name = \"%1/tmp/webdav.db\"\n"
                                 "  auth.backend = \"plain\"\n  auth.backend.plain.userfile = \"%1/users\"\n"
                                 "  auth.require = (\"\" => (\"method\" => \"basic\", \"realm\" => \"notes\", "
                                 "\"require\" => \"valid-user\"))\n}\n")
                      .arg(r)
                      .arg(port_)
                      .toUtf8());
            program_ = QStringLiteral("/usr/sbin/lighttpd");
            arguments_ = {QStringLiteral("-D"), QStringLiteral("-f"), root_.filePath(QStringLiteral("lighttpd.conf"))};
        } else if (kind_.startsWith(QLatin1String("nginx"))) {
            // {SHA} passwords, which nginx reads as well as Apache.
            write(QStringLiteral("users"),
                  user + ":{SHA}" + QCryptographicHash::hash(password, QCryptographicHash::Sha1).toBase64() + '\n');
            const bool locks = kind_ == QLatin1String("nginx-locks");
            write(QStringLiteral("nginx.conf"),
                  QStringLiteral("load_module /usr/lib/nginx/modules/ngx_http_dav_ext_module.so;\n%3"
                                 "daemon off;\npid %1/tmp/nginx.pid;\nerror_log %1/error.log;\nevents {}\n"
                                 "http {\n  access_log off;\n  client_body_temp_path %1/tmp;\n%4"
                                 "  server {\n    listen 127.0.0.1:%2;\n    location /dav/ {\n      root %1;\n"
                                 "      dav_methods PUT DELETE MKCOL COPY MOVE;\n"
                                 "      dav_ext_methods PROPFIND OPTIONS LOCK UNLOCK;\n%5"
                                 "      auth_basic \"notes\";\n      auth_basic_user_file %1/users;\n    }\n  }\n}\n")
                      .arg(r)
                      .arg(port_)
                      .arg(::geteuid() == 0 ? QStringLiteral("user root;\n") : QString())
                      .arg(locks ? QStringLiteral("  dav_ext_lock_zone zone=notes:1m;\n") : QString())
                      .arg(locks ? QStringLiteral("      dav_ext_lock zone=notes;\n") : QString())
                      .toUtf8());
            program_ = QStringLiteral("/usr/sbin/nginx");
            arguments_ = {QStringLiteral("-c"), root_.filePath(QStringLiteral("nginx.conf")), QStringLiteral("-e"),
                          root_.filePath(QStringLiteral("error.log"))};
        } else {
            write(QStringLiteral("rclone.conf"), QByteArray());
            program_ = QStringLiteral("/usr/bin/rclone");
            arguments_ = {QStringLiteral("serve"), QStringLiteral("webdav"), root_.filePath(QStringLiteral("dav")),
                          QStringLiteral("--addr"), QStringLiteral("127.0.0.1:%1").arg(port_),
                          QStringLiteral("--user"), kUser, QStringLiteral("--pass"), kPassword,
                          QStringLiteral("--config"), root_.filePath(QStringLiteral("rclone.conf"))};
        }
    }

    QString kind_;
    QTemporaryDir root_;
    QProcess process_;
    quint16 port_ = 0;
    QString program_;
    QStringList arguments_;
};

inline std::unique_ptr<DavServer> makeDavServer(const QString& kind)
{
    if (kind == QLatin1String("apache"))
        return std::make_unique<WebDavServer>();
    if (kind == QLatin1String("apache-nolocks"))
        return std::make_unique<WebDavServer>(WebDavServer::Options{false});
    return std::make_unique<ProcessDavServer>(kind);
}

} // namespace kestrova::test
