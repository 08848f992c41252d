/*
 * Turns whatever ends a sync into German text. An answer with a status goes to davFailureMessage,
 * which reads the status and, for a redirect, the location; a request without a usable answer goes
 * to unreachableMessage, which reads the kind of failure and its error text. Both give whole
 * sentences, as does lockedMessage, while fileErrorClause gives a clause without capital or full
 * stop for a caller's sentence. The functions share no state, and their fixed texts are looked up
 * in the translation context "Sync".
 */
#include "core/sync/sync_messages.h"

#include "core/notesfile/notes_file_errors.h"

#include <QCoreApplication>

namespace kestrova {

// Redirects are sorted out first, then single codes, then everything from 500 up, then the rest.
// 507 has to be named in the switch, or the general text for 500 and above would take it. The
// failure field is not looked at here.
QString davFailureMessage(const DavAnswer& a, const QUrl& url)
{
    const int s = a.status;
    if (s >= 300 && s < 400) {
        // Location may be relative: "/b/notes" keeps the scheme and host of url. A redirect from
        // https to http therefore shows only after resolving.
        const QUrl target = url.resolved(QUrl(a.location));
        if (url.scheme() == QLatin1String("https") && target.scheme() == QLatin1String("http"))
            return QCoreApplication::translate("Sync", "Der Server leitet auf eine unverschlüsselte http-Adresse um; dem wird nicht "
                                  "gefolgt (%1).").arg(s);
        // The user is to enter this as the folder address, so the file name is cut off: "/b/notes"
        // is shown as "/b/".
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
    // A WebDAV server answers a PUT with 409 when the parent folder is missing, which for the user
    // is the same as 404.
    case 409:
        return QCoreApplication::translate("Sync", "Den Ordner gibt es auf dem Server nicht (%1).").arg(s);
    case 405:
        return QCoreApplication::translate("Sync", "Die Adresse ist kein WebDAV-Ordner (405).");
    case 423:
        // What the server does with old locks is not known here, so no hint about it is added; a
        // caller that knows calls lockedMessage itself.
        return lockedMessage(std::nullopt);
    case 507:
        return QCoreApplication::translate("Sync", "Auf dem Server ist kein Speicherplatz mehr frei (507).");
    default:
        break;
    }
    if (s >= 500)
        return QCoreApplication::translate("Sync", "Der Server meldet einen Fehler (%1).").arg(s);
    return QCoreApplication::translate("Sync", "Der Server antwortet unerwartet (%1).").arg(s);
}

// The error text has already been through the credential mask where WebDavClient::answerOf took it
// from the reply or the limit. tooLarge also stands for running out of memory there.
QString unreachableMessage(const DavAnswer& a)
{
    // The limits' own texts are whole sentences.
    if (a.failure == DavAnswer::Failure::tooLarge)
        return QCoreApplication::translate("Sync", "Synchronisation abgebrochen: %1").arg(a.transportError);
    if (a.failure == DavAnswer::Failure::deadline)
        return QCoreApplication::translate("Sync", "Der Server antwortet nicht rechtzeitig: %1").arg(a.transportError);
    return QCoreApplication::translate("Sync", "Der Server ist nicht erreichbar (%1).").arg(a.transportError);
}

QString lockedMessage(std::optional<bool> locksExpire, bool freedByOthers)
{
    QString text = QCoreApplication::translate("Sync", "Die Datei ist auf dem Server gesperrt (423), von einem anderen "
                                                       "Rechner, der gerade abgleicht, oder von einem abgebrochenen "
                                                       "Abgleich; hier wurde nichts verändert. Bitte später erneut "
                                                       "synchronisieren.");
    // Compares the optional itself: an unknown value is not equal to false and adds nothing.
    // Writing !locksExpire instead would be true for unknown and false for a known "false".
    if (locksExpire == false && freedByOthers)
        text += QLatin1Char(' ')
            + QCoreApplication::translate("Sync", "Dieser Server hebt Sperren nicht von selbst auf: Der Rechner, "
                                                  "der sie hält, gibt sie bei seinem nächsten Abgleich frei, ein "
                                                  "anderer Rechner, wenn ihre Zeit abgelaufen ist.");
    else if (locksExpire == false)
        text += QLatin1Char(' ')
            + QCoreApplication::translate("Sync", "Dieser Server hebt Sperren nicht von selbst auf: Der Rechner, "
                                                  "der sie hält, gibt sie bei seinem nächsten Abgleich frei.");
    return text;
}

QString fileErrorClause(const std::exception& e)
{
    using namespace Qt::StringLiterals;
    // Told by type before the texts are compared, so that no prefix in the table can claim this
    // error first.
    if (dynamic_cast<const PassphraseRequiredError*>(&e))
        return QCoreApplication::translate("Sync", "die Datei ist mit einer Passphrase geschützt");
    const QString what = QString::fromUtf8(e.what());
    // The start of an English error text and the clause for it. QT_TRANSLATE_NOOP only marks the
    // clause for the translation tools; the lookup happens when an entry matches.
    struct Known {
        QLatin1StringView start;
        const char* clause;
    };
    // untranslated: the texts the file format and the store throw
    static const Known known[] = {
        {"wrong key"_L1, QT_TRANSLATE_NOOP("Sync", "falscher Schlüssel oder beschädigte Datei")},
        {"decrypted text is not valid UTF-8"_L1, QT_TRANSLATE_NOOP("Sync", "falscher Schlüssel oder beschädigte Datei")},
        {"wrong passphrase"_L1, QT_TRANSLATE_NOOP("Sync", "Passphrase falsch oder Datei verändert")},
        {"no passphrase"_L1, QT_TRANSLATE_NOOP("Sync", "keine Passphrase eingegeben")},
        {"damaged file"_L1, QT_TRANSLATE_NOOP("Sync", "die Datei ist beschädigt")},
        {"not valid JSON"_L1, QT_TRANSLATE_NOOP("Sync", "keine Notizdatei")},
        {"not a JSON object"_L1, QT_TRANSLATE_NOOP("Sync", "keine Notizdatei")},
        {"not a notes file"_L1, QT_TRANSLATE_NOOP("Sync", "keine Notizdatei")},
        {"the file is locked"_L1, QT_TRANSLATE_NOOP("Sync", "die Datei ist von einem anderen Programm gesperrt")},
        {"cannot read"_L1, QT_TRANSLATE_NOOP("Sync", "die Datei kann nicht gelesen werden")},
        {"cannot write"_L1, QT_TRANSLATE_NOOP("Sync", "die Datei kann nicht geschrieben werden")},
        {"cannot replace"_L1, QT_TRANSLATE_NOOP("Sync", "die Datei kann nicht geschrieben werden")},
        {"cannot create"_L1, QT_TRANSLATE_NOOP("Sync", "der Ordner kann nicht angelegt werden")},
    };
    // Compared by start because some texts go on with a path: "cannot write /x/a.base.new" from
    // the link store matches "cannot write". The first match wins. These texts are tied to the
    // places that throw them: one reworded there falls through to the general clause at the end.
    for (const Known& k : known)
        if (what.startsWith(k.start))
            return QCoreApplication::translate("Sync", k.clause);
    if (dynamic_cast<const std::bad_alloc*>(&e))
        return QCoreApplication::translate("Sync", "zu wenig Arbeitsspeicher");
    return QCoreApplication::translate("Sync", "die Datei ist beschädigt oder keine Notizdatei");
}

} // namespace kestrova
