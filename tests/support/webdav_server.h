/*
 * Builds a server root on disk and the command line that runs Apache on it. The constructor makes
 * the folders and the password file, then settles which user the workers run as, and only then
 * writes the configuration, which depends on that user and on the options. Files put in later are
 * handed to the same user.
 */
#pragma once
// Debian's Apache 2.4 with mod_dav/mod_dav_fs and basic auth as the tests'
// WebDAV server (dav_server.h). As root Apache hands its workers to an
// unprivileged user ("nobody"), so the folder is made theirs; otherwise it
// runs as the user.
#include "dav_server.h"

#include <QCryptographicHash>

#include <optional>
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
        : DavServer(options.locking ? QStringLiteral("apache") : QStringLiteral("apache-nolocks"))
        , options_(options)
    {
        // Apache's workers must reach the folder when they run as another user.
        ::chmod(QFile::encodeName(root()).constData(), 0755);
        // The configuration puts the pid file, the error log and the lock database here, and
        // Apache does not create the folder itself.
        QDir(root()).mkpath(QStringLiteral("run"));
        // The {SHA} form holds the base64 of the raw 20-byte digest, not of its hex text.
        writeFile(QStringLiteral("users"),
                  kUser.toUtf8() + ":{SHA}"
                      + QCryptographicHash::hash(kPassword.toUtf8(), QCryptographicHash::Sha1).toBase64() + "\n");
        // This file stays with the user who wrote it, so workers running as another user need the
        // read bit for others.
        QFile::setPermissions(rootFile(QStringLiteral("users")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
        if (::geteuid() == 0) {
            if (const passwd* pw = ::getpwnam("nobody")) {
                workerUid_ = pw->pw_uid;
                workerGid_ = pw->pw_gid;
                // Ownership is changed one path at a time, not recursively, so each folder is
                // named. The workers write the lock database in "run".
                for (const char* d : {"dav", "dav/notes", "run"})
                    chownPath(rootFile(QString::fromLatin1(d)));
            }
        }
        writeConfig();
        setCommand(QStringLiteral("/usr/sbin/apache2"),
                   {QStringLiteral("-f"), rootFile(QStringLiteral("httpd.conf")), QStringLiteral("-DFOREGROUND")},
                   QStringLiteral("run/error.log"));
    }

    void putFile(const QString& name, const QByteArray& bytes) override
    {
        DavServer::putFile(name, bytes);
        // The file was just written by the test's own process, so as root it would otherwise
        // belong to root.
        if (workerUid_)
            chownPath(dataDir() + QLatin1Char('/') + name);
    }

private:
    // Call only when workerUid_ is set, since both ids are dereferenced here.
    void chownPath(const QString& path)
    {
        ::chown(QFile::encodeName(path).constData(), *workerUid_, *workerGid_);
    }
    void writeConfig()
    {
        const QString r = root();
        const QString m = QStringLiteral("/usr/lib/apache2/modules/");
        QString c;
        c += QStringLiteral("ServerRoot %1\nListen 127.0.0.1:%2\nServerName 127.0.0.1\n").arg(r).arg(port());
        // For "dav" this gives "LoadModule dav_module /usr/lib/apache2/modules/mod_dav.so".
        for (const char* mod : {"mpm_event", "authz_core", "authz_user", "authn_core", "authn_file", "auth_basic",
                                "dav", "dav_fs", "alias"})
            c += QStringLiteral("LoadModule %1_module %2mod_%1.so\n").arg(QLatin1String(mod), m);
        if (workerUid_) {
            const passwd* pw = ::getpwuid(*workerUid_);
            // The "#" makes Apache read the group as a number, so no group name has to be looked
            // up.
            c += QStringLiteral("User %1\nGroup #%2\n").arg(QString::fromLocal8Bit(pw->pw_name)).arg(*workerGid_);
        }
        c += QStringLiteral("PidFile %1/run/httpd.pid\nErrorLog %1/run/error.log\nLogLevel warn\n").arg(r);
        // One process with 8 threads, so at most 8 requests are served at once.
        c += QStringLiteral("StartServers 1\nServerLimit 1\nThreadsPerChild 8\nMaxRequestWorkers 8\n");
        c += QStringLiteral("KeepAlive On\n");
        c += QStringLiteral("DAVLockDB %1/run/davlock\n").arg(r);
        if (!options_.locking) {
            // A server that does not announce class 2: its clients do not lock.
            c += QStringLiteral("LoadModule headers_module %1mod_headers.so\n").arg(m);
            // The pattern is anchored, so only a DAV header that is exactly "1,2" becomes "1";
            // other values stay as they are.
            c += QStringLiteral("Header edit DAV \"^1,2$\" \"1\"\n");
        }
        // Redirect keeps the rest of the path: /moved/a.txt leads to /dav/notes/a.txt.
        c += QStringLiteral("Redirect 301 /moved %1/dav/notes\n").arg(QStringLiteral("http://127.0.0.1:%1").arg(port()));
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
    // Set together with workerGid_, or both empty when Apache runs as the current user.
    std::optional<uid_t> workerUid_;
    std::optional<gid_t> workerGid_;
};

} // namespace kestrova::test
