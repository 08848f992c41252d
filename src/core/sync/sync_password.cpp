/*
 * Finds, stores and deletes a password under a name derived from the folder address and the user.
 * Reading stops at the first source with a non-empty value; storing turns to the config file only
 * when the keyring does not take the password. Both sides build the name with syncPasswordName, so
 * changing its recipe would orphan the passwords already kept.
 */
#include "core/sync/sync_password.h"

#include "core/config/keyring.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

namespace kestrova {

QString syncPasswordName(const QString& folderUrl, const QString& user)
{
    // The line feed keeps the two parts apart: user "ab" with folder "c" hashes differently from
    // "a" with "bc". The address is hashed as given, so one with a trailing slash and one without
    // get different names. 16 hex digits are the first 8 bytes of the digest.
    const QByteArray id = QCryptographicHash::hash((user + QLatin1Char('\n') + folderUrl).toUtf8(),
                                                   QCryptographicHash::Sha256)
                              .toHex()
                              .left(16);
    // QSettings reads the slash as a group separator, so in the config file the entry stands in
    // the group "sync".
    return QStringLiteral("sync/password-") + QString::fromLatin1(id);
}

std::optional<QString> readSyncPassword(const QString& folderUrl, const QString& user,
                                        const QProcessEnvironment& env, Keyring* keyring,
                                        const QString& configFile)
{
    const QString fromEnv = env.value(QString::fromLatin1(kSyncPasswordVariable));
    if (!fromEnv.isEmpty())
        return fromEnv;
    const QString name = syncPasswordName(folderUrl, user);
    if (keyring) {
        const Keyring::Read r = keyring->read(name);
        // A missing entry, a failed read and an empty value all fall through to the config file.
        if (r.status == Keyring::Status::found && !r.value.isEmpty())
            return r.value;
    }
    if (!configFile.isEmpty() && QFileInfo(configFile).isFile()) {
        const QString value = QSettings(configFile, QSettings::IniFormat).value(name).toString();
        if (!value.isEmpty()) {
            if (keyring)
                noteKeyringFallback(configFile);
            return value;
        }
    }
    return std::nullopt;
}

SyncPasswordStored storeSyncPassword(const QString& folderUrl, const QString& user, const QString& password,
                                     Keyring* keyring, const QString& configFile)
{
    SyncPasswordStored out;
    const QString name = syncPasswordName(folderUrl, user);
    // The keyring is only written when there is a password and a keyring; a failed write makes
    // toFile true.
    const bool toFile = !password.isEmpty() && (!keyring || !keyring->write(name, password));
    if (password.isEmpty() && keyring)
        keyring->remove(name);
    const bool fileExists = QFileInfo(configFile).isFile();
    // Without a file there is no old copy to clear. With one, the code goes on even after a
    // successful keyring write, so that an earlier password in the file is removed.
    if (!toFile && !fileExists) {
        out.ok = true;
        return out;
    }
    if (toFile) {
        if (!QDir().mkpath(QFileInfo(configFile).absolutePath())) {
            out.error = QCoreApplication::translate("Sync", "Der Ordner von %1 kann nicht angelegt werden.").arg(configFile);
            return out;
        }
        // Owner-only before the secret goes in.
        QFile file(configFile);
        // ReadWrite creates a missing file but does not truncate an existing one, so its other
        // settings survive.
        if (!file.open(QIODevice::ReadWrite) || !file.setPermissions(QFile::ReadOwner | QFile::WriteOwner)) {
            out.error = QCoreApplication::translate("Sync", "Die Einstellungsdatei %1 kann nicht geschrieben werden.").arg(configFile);
            return out;
        }
    }
    QSettings file(configFile, QSettings::IniFormat);
    if (toFile)
        file.setValue(name, password);
    else
        file.remove(name);
    // QSettings delays its writes; sync() forces them now, so that status() can report a failure.
    file.sync();
    if (file.status() != QSettings::NoError) {
        out.error = QCoreApplication::translate("Sync", "Die Einstellungsdatei %1 kann nicht geschrieben werden.").arg(configFile);
        return out;
    }
    if (toFile)
        noteKeyringFallback(configFile);
    out.ok = true;
    out.inConfigFile = toFile;
    return out;
}

} // namespace kestrova
