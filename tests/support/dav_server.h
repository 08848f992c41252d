#pragma once
// What the sync tests need of a WebDAV server they start: its folder
// address, its files on disk, and stopping and starting it again.
#include <QFile>
#include <QString>

namespace kestrova::test {

class DavServer {
public:
    inline static const QString kUser = QStringLiteral("reader");
    inline static const QString kPassword = QStringLiteral("dav-Pass-7q!");

    virtual ~DavServer() = default;
    virtual bool start() = 0;
    virtual void stop() = 0;
    virtual QString name() const = 0;
    virtual quint16 port() const = 0;
    // The WebDAV folder the notes go to (ends in "/").
    virtual QString folderUrl() const = 0;
    // Where the server keeps the folder's files.
    virtual QString dataDir() const = 0;
    // Startup or error output, for a failed start.
    virtual QString diagnostics() { return QString(); }

    QByteArray fileBytes(const QString& name) const
    {
        QFile f(dataDir() + QLatin1Char('/') + name);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

} // namespace kestrova::test
