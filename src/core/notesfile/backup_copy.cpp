/*
 * Picks a free dated name beside the file, then copies to it; failure is reported through the
 * return value and the optional error text, not by throwing.
 */
#include "core/notesfile/backup_copy.h"

#include <QFile>
#include <QFileInfo>

namespace kestrova {

QString backupCopyPath(const QString& path, const QDate& date)
{
    const QString base = path + QStringLiteral(".bak-") + date.toString(QStringLiteral("yyyy-MM-dd"));
    QString candidate = base;
    // With the plain name and "-2" both taken, the loop ends at "-3".
    for (int n = 2; QFileInfo::exists(candidate); ++n)
        candidate = base + QLatin1Char('-') + QString::number(n);
    return candidate;
}

std::optional<QString> keepBackupCopy(const QString& path, const QDate& date, QString* error)
{
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    const QString copy = backupCopyPath(path, date);
    QFile source(path);
    // QFile::copy never overwrites, so a name taken since the check fails here.
    if (!source.copy(copy)) {
        if (error)
            *error = source.errorString();
        return std::nullopt;
    }
    QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return copy;
}

} // namespace kestrova
