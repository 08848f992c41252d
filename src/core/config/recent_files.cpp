/*
 * Keeps the recent paths in one text file and holds no copy in memory. Adding a path reads the
 * list, puts the path in front, trims the list and replaces the file, so a change another window
 * saved earlier is carried along.
 */
#include "core/config/recent_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace kestrova {

RecentFiles::RecentFiles(QString listFile)
    : listFile_(std::move(listFile))
{
}

QStringList RecentFiles::paths() const
{
    QFile file(listFile_);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList out;
    // Reading stops after 64 KiB, however large the file is.
    for (const QByteArray& line : file.read(64 * 1024).split('\n')) {
        const QString path = QString::fromUtf8(line).trimmed();
        // The first of two equal lines wins, which keeps the newest position.
        if (!path.isEmpty() && QFileInfo(path).isAbsolute() && !out.contains(path) && out.size() < kMaxFiles)
            out << path;
    }
    return out;
}

QString RecentFiles::lastExisting() const
{
    for (const QString& path : paths())
        if (QFileInfo(path).isFile())
            return path;
    return {};
}

bool RecentFiles::add(const QString& path)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    // A line break inside a path would come back as two entries.
    if (path.isEmpty() || absolute.contains(QLatin1Char('\n')))
        return false;
    QStringList list = paths();
    list.removeAll(absolute);
    list.prepend(absolute);
    while (list.size() > kMaxFiles)
        list.removeLast();
    if (!QDir().mkpath(QFileInfo(listFile_).absolutePath()))
        return false;
    QSaveFile file(listFile_);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write((list.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    return file.commit();
}

QString defaultRecentFilesList()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/kestrova/recent-files");
}

} // namespace kestrova
