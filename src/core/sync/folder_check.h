#pragma once
#include "core/sync/server_probe.h"
#include "core/sync/webdav_client.h"

#include <QString>

#include <optional>

namespace kestrova {

// The verdict on a folder, in German: whether it can be reached, the login
// works and it is a WebDAV collection (PROPFIND with Depth: 0), and what the
// server does for safe writing (probed on a scratch file, server_probe.h),
// in words: "sicher (Sperren)", "sicher (bedingtes Schreiben)" or
// "nicht sicher: dieser Server …".
struct FolderCheck {
    bool ok = false;
    bool unreachable = false;
    QString message;
    std::optional<ServerTraits> traits; // when the probe ran
};
FolderCheck checkSyncFolder(const QString& folderUrl, const QString& user, const QString& password,
                            RequestLimits limits = checkRequestLimits());

} // namespace kestrova
