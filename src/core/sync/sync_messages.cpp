/*
 * Turns a server answer into one German sentence for the user. An answer with a status code is
 * tried as a redirect first, then against single known codes, and last against the 5xx range with
 * a catch-all behind it. An answer without a status code is worded from its transport error
 * instead. Both functions only build text and keep no state.
 */
#include "core/sync/sync_messages.h"

#include <QCoreApplication>

namespace kestrova {

QString davFailureMessage(const DavAnswer& a, const QUrl& url)
{
    const int s = a.status;
    if (s >= 300 && s < 400) {
        // Location may be relative: "/dav/" takes its scheme and host from url, so the scheme
        // comparison below needs the resolved address.
        const QUrl target = url.resolved(QUrl(a.location));
        if (url.scheme() == QLatin1String("https") && target.scheme() == QLatin1String("http"))
            return QCoreApplication::translate("Sync", "Der Server leitet auf eine unverschlüsselte http-Adresse um; dem wird nicht "
                                  "gefolgt (%1).").arg(s);
        // url may name a file, so RemoveFilename cuts "/notes/a.html" back to "/notes/". User info
        // and query go too, since checkFolderAddress would refuse both.
        return QCoreApplication::translate("Sync", "Der Server leitet die Adresse um nach %1 (%2); bitte diese Ordneradresse eintragen.")
            .arg(target.adjusted(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFilename).toString())
            .arg(s);
    }
    switch (s) {
    case 401:
        return QCoreApplication::translate("Sync", "Anmeldung abgelehnt: Benutzername oder Passwort ist falsch (401).");
    case 403:
        return QCoreApplication::translate("Sync", "Der Server verweigert den Zugriff auf den Ordner (403).");
    case 404:
    case 409:
        return QCoreApplication::translate("Sync", "Den Ordner gibt es auf dem Server nicht (%1).").arg(s);
    case 405:
        return QCoreApplication::translate("Sync", "Die Adresse ist kein WebDAV-Ordner (405).");
    case 423:
        return QCoreApplication::translate("Sync", "Die Datei ist auf dem Server von einem anderen Programm gesperrt (423).");
    case 507:
        return QCoreApplication::translate("Sync", "Auf dem Server ist kein Speicherplatz mehr frei (507).");
    default:
        break;
    }
    // Reached by 5xx codes without a case of their own, such as 500 or 503; 507 has already
    // returned.
    if (s >= 500)
        return QCoreApplication::translate("Sync", "Der Server meldet einen Fehler (%1).").arg(s);
    return QCoreApplication::translate("Sync", "Der Server antwortet unerwartet (%1).").arg(s);
}

QString unreachableMessage(const DavAnswer& a)
{
    return QCoreApplication::translate("Sync", "Der Server ist nicht erreichbar (%1).").arg(a.transportError);
}

} // namespace kestrova
