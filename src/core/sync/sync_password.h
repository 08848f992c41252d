#pragma once
// Where the password of a sync link comes from and where it is kept, with
// the rules of the other secrets: the environment (KESTROVA_SYNC_PASSWORD)
// first, then the desktop keyring, then the config file (which is then made
// readable by its owner only). One password per folder address and user, so
// notes files linked to the same folder share it. Never logged.
#include <QProcessEnvironment>
#include <QString>

#include <optional>

namespace kestrova {

class Keyring;

inline constexpr const char* kSyncPasswordVariable = "KESTROVA_SYNC_PASSWORD";

// The keyring entry and config file key of the password for this folder and user.
QString syncPasswordName(const QString& folderUrl, const QString& user);

// The password, or nullopt when none is kept anywhere. `keyring` may be nullptr.
std::optional<QString> readSyncPassword(const QString& folderUrl, const QString& user,
                                        const QProcessEnvironment& env, Keyring* keyring,
                                        const QString& configFile);

struct SyncPasswordStored {
    bool ok = false;
    bool inConfigFile = false; // no keyring answered
    QString error;             // German, never holds the password
};

// Keeps the password in the keyring, or in the config file when none
// answers; an empty password removes it from both.
SyncPasswordStored storeSyncPassword(const QString& folderUrl, const QString& user, const QString& password,
                                     Keyring* keyring, const QString& configFile);

} // namespace kestrova
