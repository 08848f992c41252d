/*
 * Tests a sync folder in stages and stops at the first that fails, with that stage's message. The
 * address is checked before anything is sent, then one PROPFIND asks about the folder, and last
 * the server is probed through the same client.
 */
#include "core/sync/folder_check.h"

#include "core/sync/sync_messages.h"
#include "core/sync/webdav_client.h"

#include <QCoreApplication>
#include <QUrl>

#include <optional>

namespace kestrova {

FolderCheck checkSyncFolder(const QString& folderUrl, const QString& user, const QString& password, RequestLimits limits)
{
    FolderCheck c;
    if (const std::optional<QString> bad = checkFolderAddress(folderUrl)) {
        c.message = *bad;
        return c;
    }
    const QUrl url(normalisedFolderAddress(folderUrl));
    WebDavClient client(user, password, limits);
    const DavAnswer a = client.request(
        "PROPFIND", url, {{"Depth", "0"}, {"Content-Type", "application/xml; charset=utf-8"}},
        "<?xml version=\"1.0\" encoding=\"utf-8\"?><D:propfind xmlns:D=\"DAV:\"><D:prop><D:resourcetype/>"
        "</D:prop></D:propfind>");
    // Only a missing answer, here or in the probe, counts as unreachable; a refused login is an
    // answer and leaves the flag false.
    if (!a.answered) {
        c.unreachable = true;
        c.message = unreachableMessage(a);
        return c;
    }
    // A PROPFIND that succeeds answers 207 Multi-Status, so even a plain 200 is turned down.
    if (a.status != 207) {
        c.message = davFailureMessage(a, url);
        return c;
    }
    if (!a.body.contains("collection")) {
        c.message = QCoreApplication::translate("Sync", "Die Adresse ist eine Datei, kein Ordner.");
        return c;
    }
    const ProbeResult probed = probeServer(client, url);
    if (!probed.traits) {
        c.unreachable = probed.unreachable;
        c.message = probed.message;
        return c;
    }
    // ok does not vouch for safe writing: callers must look at traits for that, since the safety
    // verdict only shapes the message here.
    c.ok = true;
    c.traits = probed.traits;
    c.message = QCoreApplication::translate("Sync", "Verbindung in Ordnung: Anmeldung erfolgreich und der Ordner ist "
                                                    "erreichbar. Der Server ist %1")
                    .arg(serverSafetyText(*c.traits));
    return c;
}

} // namespace kestrova
