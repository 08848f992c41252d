#pragma once
#include <QString>

namespace kestrova {

// The verdict on a folder (PROPFIND with Depth: 0), in German: whether it
// can be reached, the login works, it is a WebDAV collection, and whether
// the server offers locking.
struct FolderCheck {
    bool ok = false;
    bool unreachable = false;
    QString message;
};
FolderCheck checkSyncFolder(const QString& folderUrl, const QString& user, const QString& password,
                            int timeoutMs = 15000);

} // namespace kestrova
