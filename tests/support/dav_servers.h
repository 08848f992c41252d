/*
 * Writes the configuration of a lighttpd, nginx or rclone server into the temporary folder and
 * sets the command that runs it; DavServer does the starting, stopping and log reading.
 * makeDavServer picks the class from the kind, and the ProcessDavServer constructor picks the
 * configuration. The base constructor has chosen the root folder and port by then, so both can be
 * written into the files before start() runs the program.
 */
#pragma once
// The other WebDAV servers of Debian that the sync tests start beside
// Apache (webdav_server.h), each a DavServer (dav_server.h):
//   "lighttpd"     lighttpd mod_webdav (locks in its sqlite database)
//   "nginx"        nginx with dav-ext, as usually set up: no lock zone
//   "nginx-locks"  nginx with dav-ext and a lock zone (dav_ext_lock)
//   "rclone"       rclone serve webdav
// makeDavServer("apache") gives the Apache one, "apache-nolocks" Apache
// refusing LOCK (writes guarded by If-Match alone).
#include "dav_server.h"
#include "webdav_server.h"

#include <QCryptographicHash>

#include <memory>
#include <unistd.h>

namespace kestrova::test {

// Everything is written in the constructor and not again later, so a stop() followed by start()
// comes back with the same port, data and users.
class ProcessDavServer : public DavServer {
public:
    explicit ProcessDavServer(const QString& kind)
        : DavServer(kind)
    {
        // Holds lighttpd's lock database and nginx's pid file and request bodies. SQLite creates a
        // missing database file but not its folder.
        QDir(root()).mkpath(QStringLiteral("tmp"));
        // The last branch takes whatever is left, so a new kind needs its own test before it.
        if (kind == QLatin1String("lighttpd"))
            configureLighttpd();
        else if (kind.startsWith(QLatin1String("nginx")))
            configureNginx(kind == QLatin1String("nginx-locks"));
        else
            configureRclone();
    }

    QString folderUrl() const override
    {
        // rclone serves <root>/dav itself.
        if (name() == QLatin1String("rclone"))
            return QStringLiteral("http://127.0.0.1:%1/notes/").arg(port());
        return DavServer::folderUrl();
    }

private:
    void configureLighttpd()
    {
        const QString r = root();
        writeFile(QStringLiteral("users"), kUser.toUtf8() + ':' + kPassword.toUtf8() + '\n');
        // The document root is the temporary root, not its dav folder, so the URL path /dav/notes/
        // falls on dataDir().
        writeFile(QStringLiteral("lighttpd.conf"),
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
                      .arg(port())
                      .toUtf8());
        // -D keeps lighttpd in the foreground: a daemon would leave QProcess watching a process
        // that has already ended. The log name is relative to the root, as readFile() expects.
        setCommand(QStringLiteral("/usr/sbin/lighttpd"),
                   {QStringLiteral("-D"), QStringLiteral("-f"), rootFile(QStringLiteral("lighttpd.conf"))},
                   QStringLiteral("error.log"));
    }
    void configureNginx(bool locks)
    {
        const QString r = root();
        // {SHA} passwords, which nginx reads as well as Apache.
        writeFile(QStringLiteral("users"),
                  kUser.toUtf8() + ":{SHA}" + QCryptographicHash::hash(kPassword.toUtf8(), QCryptographicHash::Sha1).toBase64()
                      + '\n');
        // Each arg() fills the lowest marker left, so the calls must stay in the order %1 to %5.
        // As root, nginx would otherwise run its workers as an unprivileged user, who can't enter
        // the owner-only temporary folder. Without locks, %4 and %5 become empty.
        writeFile(QStringLiteral("nginx.conf"),
                  QStringLiteral("load_module /usr/lib/nginx/modules/ngx_http_dav_ext_module.so;\n%3"
                                 "daemon off;\npid %1/tmp/nginx.pid;\nerror_log %1/error.log;\nevents {}\n"
                                 "http {\n  access_log off;\n  client_body_temp_path %1/tmp;\n%4"
                                 "  server {\n    listen 127.0.0.1:%2;\n    location /dav/ {\n      root %1;\n"
                                 "      dav_methods PUT DELETE MKCOL COPY MOVE;\n"
                                 "      dav_ext_methods PROPFIND OPTIONS LOCK UNLOCK;\n%5"
                                 "      auth_basic \"notes\";\n      auth_basic_user_file %1/users;\n    }\n  }\n}\n")
                      .arg(r)
                      .arg(port())
                      .arg(::geteuid() == 0 ? QStringLiteral("user root;\n") : QString())
                      .arg(locks ? QStringLiteral("  dav_ext_lock_zone zone=notes:1m;\n") : QString())
                      .arg(locks ? QStringLiteral("      dav_ext_lock zone=notes;\n") : QString())
                      .toUtf8());
        // -e covers messages from before the configuration is read, which would otherwise go to
        // nginx's built-in log path.
        setCommand(QStringLiteral("/usr/sbin/nginx"),
                   {QStringLiteral("-c"), rootFile(QStringLiteral("nginx.conf")), QStringLiteral("-e"),
                    rootFile(QStringLiteral("error.log"))},
                   QStringLiteral("error.log"));
    }
    void configureRclone()
    {
        // An empty configuration of its own keeps the user's rclone settings out of the test.
        writeFile(QStringLiteral("rclone.conf"), QByteArray());
        // No log file is named, so errorLog() is empty and rclone's messages are found in
        // output().
        setCommand(QStringLiteral("/usr/bin/rclone"),
                   {QStringLiteral("serve"), QStringLiteral("webdav"), rootFile(QStringLiteral("dav")),
                    QStringLiteral("--addr"), QStringLiteral("127.0.0.1:%1").arg(port()), QStringLiteral("--user"),
                    kUser, QStringLiteral("--pass"), kPassword, QStringLiteral("--config"),
                    rootFile(QStringLiteral("rclone.conf"))},
                   QString());
    }
};

// The server is returned configured but not running; the caller owns it and calls start().
inline std::unique_ptr<DavServer> makeDavServer(const QString& kind)
{
    if (kind == QLatin1String("apache"))
        return std::make_unique<WebDavServer>();
    if (kind == QLatin1String("apache-nolocks"))
        return std::make_unique<WebDavServer>(WebDavServer::Options{false});
    return std::make_unique<ProcessDavServer>(kind);
}

} // namespace kestrova::test
