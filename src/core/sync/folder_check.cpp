/*
 * Probes a sync folder in steps, each failure returning at once with its own message: the address
 * is checked first, then a PROPFIND decides the verdict, and a final OPTIONS only picks the
 * wording of the success message.
 */
#include "core/sync/folder_check.h"

#include "core/sync/sync_messages.h"
#include "core/sync/webdav_client.h"

#include <QCoreApplication>
#include <QUrl>

#include <optional>

namespace kestrova {

FolderCheck checkSyncFolder(const QString& folderUrl, const QString& user, const QString& password, int timeoutMs)
{
    FolderCheck c;
    if (const std::optional<QString> bad = checkFolderAddress(folderUrl)) {
        c.message = *bad;
        return c;
    }
    const QUrl url(normalisedFolderAddress(folderUrl));
    WebDavClient client(user, password, timeoutMs);
    // Depth 0 asks about the folder itself and not its contents, so the answer stays small however
    // many files it holds.
    const DavAnswer a = client.request(
        "PROPFIND", url, {{"Depth", "0"}, {"Content-Type", "application/xml; charset=utf-8"}},
        "<?xml version=\"1.0\" encoding=\"utf-8\"?><D:propfind xmlns:D=\"DAV:\"><D:prop><D:resourcetype/>"
        "</D:prop></D:propfind>");
    // Only a missing answer sets unreachable; an HTTP error such as 401 leaves both flags false
    // and shows in the message alone.
    if (!a.answered) {
        c.unreachable = true;
        c.message = unreachableMessage(a);
        return c;
    }
    // PROPFIND succeeds with 207 (Multi-Status), so even a plain 200 counts as a failure here.
    if (a.status != 207) {
        c.message = davFailureMessage(a, url);
        return c;
    }
    if (!a.body.contains("collection")) {
        c.message = QCoreApplication::translate("Sync", "Die Adresse ist eine Datei, kein Ordner.");
        return c;
    }
    const DavAnswer o = client.request("OPTIONS", url);
    // An unanswered OPTIONS counts as no locking and leaves the verdict ok.
    const bool locking = o.answered && davAnnouncesLocking(o.dav);
    c.ok = true;
    c.message = locking ? QCoreApplication::translate("Sync", "Verbindung in Ordnung: Anmeldung erfolgreich, der Ordner ist erreichbar "
                                         "und der Server bietet Sperren an.")
                        : QCoreApplication::translate("Sync", "Verbindung in Ordnung: Anmeldung erfolgreich und der Ordner ist erreichbar "
                                         "(ohne Sperren; geschrieben wird trotzdem nur bedingt).");
    return c;
}

} // namespace kestrova
