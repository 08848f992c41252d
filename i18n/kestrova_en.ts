<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="de">
<context>
    <name>Keyring</name>
    <message>
        <source>Kein Schlüsselbund erreichbar: Geheimnisse stehen in der Einstellungsdatei %1 (nur für den Eigentümer lesbar).</source>
        <translation>No keyring answers: the secrets are kept in the config file %1 (readable by its owner only).</translation>
    </message>
</context>
<context>
    <name>Net</name>
    <message>
        <source>Keine vollständige Antwort innerhalb von %1 s.</source>
        <translation>No complete answer within %1 s.</translation>
    </message>
    <message>
        <source>Der Server hat %1 s lang nichts gesendet.</source>
        <translation>The server sent nothing for %1 s.</translation>
    </message>
    <message>
        <source>Die Antwort ist größer als %1 MB und wurde abgebrochen.</source>
        <translation>The answer is larger than %1 MB and was cut off.</translation>
    </message>
    <message>
        <source>Für die Antwort reicht der Speicher nicht; sie wurde abgebrochen.</source>
        <translation>There is not enough memory for the answer; it was cut off.</translation>
    </message>
    <message>
        <source>Die Antwort der Seite ließ sich nicht lesen.</source>
        <translation>The site&apos;s answer could not be read.</translation>
    </message>
</context>
<context>
    <name>NoteCardQuoteStrip</name>
    <message>
        <source>Auf der Seite: „%1“</source>
        <translation>On the page: “%1”</translation>
    </message>
    <message>
        <source>Zitat geändert</source>
        <translation>Quote changed</translation>
    </message>
    <message>
        <source>Zitat übernehmen</source>
        <translation>Use page&apos;s wording</translation>
    </message>
</context>
<context>
    <name>NotesFileError</name>
    <message>
        <source>Der Name der Datei ist Teil ihres Schlüssels: Unter einem neuen Namen lässt sie sich nicht lesen. Geben Sie ihr den alten Namen zurück; zum Umbenennen dient „kestrova-cli rename ALT NEU“.</source>
        <translation>The file’s name is part of its key: under a new name it cannot be read. Give it back its old name; to rename a notes file, use “kestrova-cli rename OLD NEW”.</translation>
    </message>
    <message>
        <source>Falscher Schlüssel oder beschädigte Datei.</source>
        <translation>Wrong key or damaged file.</translation>
    </message>
    <message>
        <source>Passphrase falsch oder Datei verändert.</source>
        <translation>Wrong passphrase, or the file was changed.</translation>
    </message>
    <message>
        <source>Die Datei ist beschädigt.</source>
        <translation>The file is damaged.</translation>
    </message>
    <message>
        <source>Der Pfad ist ein Ordner, keine Datei.</source>
        <translation>The path is a folder, not a file.</translation>
    </message>
    <message>
        <source>Die Datei kann nicht gelesen werden (%1).</source>
        <translation>The file cannot be read (%1).</translation>
    </message>
    <message>
        <source>Die Datei auf dem Datenträger lässt sich nicht lesen; sie wurde weder zusammengeführt noch überschrieben.</source>
        <translation>The file on disk cannot be read; it was neither merged nor overwritten.</translation>
    </message>
    <message>
        <source>Die Datei ist von einem anderen Programm gesperrt.</source>
        <translation>The file is locked by another program.</translation>
    </message>
    <message>
        <source>Die Datei kann nicht geschrieben werden (%1).</source>
        <translation>The file cannot be written (%1).</translation>
    </message>
    <message>
        <source>Die Datei ist keine Notizdatei.</source>
        <translation>The file is not a notes file.</translation>
    </message>
    <message>
        <source>Die Datei ist beschädigt oder keine Notizdatei.</source>
        <translation>The file is damaged or not a notes file.</translation>
    </message>
    <message>
        <source>Keine Passphrase eingegeben.</source>
        <translation>No passphrase was entered.</translation>
    </message>
    <message>
        <source>Der Pfad nennt keine Datei.</source>
        <translation>The path names no file.</translation>
    </message>
    <message>
        <source>Der Pfad nennt keine gewöhnliche Datei, sondern eine Pipe, ein Gerät oder einen Socket.</source>
        <translation>The path names no regular file but a pipe, a device or a socket.</translation>
    </message>
    <message>
        <source>Die Datei ist größer als %1 MB, die Grenze für eine Notizdatei.</source>
        <translation>The file is larger than %1 MB, the limit for a notes file.</translation>
    </message>
</context>
<context>
    <name>Publishing</name>
    <message>
        <source>Benutzername oder Anwendungspasswort sind falsch, oder der Server entfernt den Authorization-Header.</source>
        <translation>The user name or application password is wrong, or the server strips the Authorization header.</translation>
    </message>
    <message>
        <source>Dieser Benutzer darf keine Beiträge veröffentlichen.</source>
        <translation>This user may not publish posts.</translation>
    </message>
    <message>
        <source>Schlüssel abgelehnt.</source>
        <translation>Key refused.</translation>
    </message>
    <message>
        <source>Für die WordPress-REST-API fehlen der Benutzername oder das Anwendungspasswort (Einstellungen …).</source>
        <translation>The WordPress REST API needs a user name and an application password (Settings …).</translation>
    </message>
    <message>
        <source>Benutzername oder Anwendungspasswort enthalten Zeichen, die nicht gesendet werden können (Doppelpunkt im Namen, Steuerzeichen).</source>
        <translation>The user name or application password contains characters that cannot be sent (a colon in the name, control characters).</translation>
    </message>
    <message>
        <source>Der Übermittlungsschlüssel enthält Steuerzeichen und kann nicht gesendet werden.</source>
        <translation>The submission key contains control characters and cannot be sent.</translation>
    </message>
</context>
<context>
    <name>QtFileDialogs</name>
    <message>
        <source>Notes (%1)</source>
        <translation>Notes (%1)</translation>
    </message>
</context>
<context>
    <name>QtPassphrasePrompt</name>
    <message>
        <source>Passphrase</source>
        <translation>Passphrase</translation>
    </message>
    <message>
        <source>Im Schlüsselbund merken</source>
        <translation>Remember in the keyring</translation>
    </message>
    <message>
        <source>Passphrase für %1:</source>
        <translation>Passphrase for %1:</translation>
    </message>
    <message>
        <source>Neue Passphrase für %1:</source>
        <translation>New passphrase for %1:</translation>
    </message>
    <message>
        <source>Passphrase wiederholen:</source>
        <translation>Repeat the passphrase:</translation>
    </message>
    <message>
        <source>Passphrase entfernen</source>
        <translation>Remove Passphrase</translation>
    </message>
    <message>
        <source>Die Passphrase von %1 entfernen? Die Datei ist danach wieder nur mit ihrem Namen verschlüsselt.</source>
        <translation>Remove the passphrase of %1? The file will then be encrypted with its name only, as before.</translation>
    </message>
</context>
<context>
    <name>Settings</name>
    <message>
        <source>Der Ordner %1 kann nicht angelegt werden.</source>
        <translation>The folder %1 cannot be created.</translation>
    </message>
    <message>
        <source>Die Einstellungsdatei %1 kann nicht geschrieben werden.</source>
        <translation>The settings file %1 cannot be written.</translation>
    </message>
    <message>
        <source>Die Rechte der Einstellungsdatei %1 können nicht auf 600 gesetzt werden.</source>
        <translation>The permissions of the settings file %1 cannot be set to 600.</translation>
    </message>
</context>
<context>
    <name>Sync</name>
    <message>
        <source>Der Server leitet auf eine unverschlüsselte http-Adresse um; dem wird nicht gefolgt (%1).</source>
        <translation>The server redirects to an unencrypted http address; the redirect is not followed (%1).</translation>
    </message>
    <message>
        <source>Der Server leitet die Adresse um nach %1 (%2); bitte diese Ordneradresse eintragen.</source>
        <translation>The server redirects the address to %1 (%2); please enter that folder address.</translation>
    </message>
    <message>
        <source>Anmeldung abgelehnt: Benutzername oder Passwort ist falsch (401).</source>
        <translation>Login refused: the user name or password is wrong (401).</translation>
    </message>
    <message>
        <source>Der Server verweigert den Zugriff auf den Ordner (403).</source>
        <translation>The server refuses access to the folder (403).</translation>
    </message>
    <message>
        <source>Den Ordner gibt es auf dem Server nicht (%1).</source>
        <translation>The folder does not exist on the server (%1).</translation>
    </message>
    <message>
        <source>Die Adresse ist kein WebDAV-Ordner (405).</source>
        <translation>The address is not a WebDAV folder (405).</translation>
    </message>
    <message>
        <source>Auf dem Server ist kein Speicherplatz mehr frei (507).</source>
        <translation>The server has no storage space left (507).</translation>
    </message>
    <message>
        <source>Der Server meldet einen Fehler (%1).</source>
        <translation>The server reports an error (%1).</translation>
    </message>
    <message>
        <source>Der Server antwortet unerwartet (%1).</source>
        <translation>The server gives an unexpected answer (%1).</translation>
    </message>
    <message>
        <source>Der Server ist nicht erreichbar (%1).</source>
        <translation>The server cannot be reached (%1).</translation>
    </message>
    <message>
        <source>Die Notizdatei %1 kann nicht gelesen werden: %2</source>
        <translation>The notes file %1 cannot be read: %2</translation>
    </message>
    <message>
        <source>Die Datei wurde auf dem Server währenddessen immer wieder geändert; bitte später erneut synchronisieren.</source>
        <translation>The file kept being changed on the server meanwhile; please sync again later.</translation>
    </message>
    <message>
        <source>Die Kopie auf dem Server lässt sich mit diesem Schlüssel nicht lesen (%1); sie wird weder zusammengeführt noch überschrieben.</source>
        <translation>The copy on the server cannot be read with this key (%1); it is neither merged nor overwritten.</translation>
    </message>
    <message>
        <source>Die lokale Notizdatei lässt sich nicht lesen (%1); sie wird nicht synchronisiert.</source>
        <translation>The local notes file cannot be read (%1); it is not synced.</translation>
    </message>
    <message>
        <source>Die Notizdatei gibt es weder hier noch auf dem Server.</source>
        <translation>The notes file exists neither here nor on the server.</translation>
    </message>
    <message>
        <source>Der Server nennt für die Datei nur schwache ETags und bietet keine Sperren an; so kann nicht sicher geschrieben werden.</source>
        <translation>The server gives only weak ETags for the file and offers no locks; it cannot be written safely.</translation>
    </message>
    <message>
        <source>Nach dem Hochladen fehlt die Datei auf dem Server (%1).</source>
        <translation>After the upload the file is missing on the server (%1).</translation>
    </message>
    <message>
        <source>Der Server hält nach dem Hochladen nicht die gesendeten Daten; die Datei auf dem Server ist beschädigt.</source>
        <translation>After the upload the server does not hold the data sent; the file on the server is damaged.</translation>
    </message>
    <message>
        <source>Die Adresse ist eine Datei, kein Ordner.</source>
        <translation>The address is a file, not a folder.</translation>
    </message>
    <message>
        <source>Der Ordner von %1 kann nicht angelegt werden.</source>
        <translation>The folder of %1 cannot be created.</translation>
    </message>
    <message>
        <source>Die Einstellungsdatei %1 kann nicht geschrieben werden.</source>
        <translation>The settings file %1 cannot be written.</translation>
    </message>
    <message>
        <source>Die Ordneradresse ist keine gültige http(s)-Adresse.</source>
        <translation>The folder address is not a valid http(s) address.</translation>
    </message>
    <message>
        <source>Die Ordneradresse darf keinen Benutzer und kein Passwort enthalten.</source>
        <translation>The folder address must not contain a user or a password.</translation>
    </message>
    <message>
        <source>Die Ordneradresse darf keine Abfrage (?…) und keinen Anker (#…) enthalten.</source>
        <translation>The folder address must not contain a query (?…) or a fragment (#…).</translation>
    </message>
    <message>
        <source>Unverschlüsseltes http wird nur für diesen Rechner (localhost) verwendet; bitte eine https-Adresse angeben, damit Zugangsdaten nicht im Klartext übertragen werden.</source>
        <translation>Unencrypted http is only used for this machine (localhost); please give an https address so that credentials are not sent in the clear.</translation>
    </message>
    <message>
        <source>Verbindung in Ordnung: Anmeldung erfolgreich und der Ordner ist erreichbar. Der Server ist %1</source>
        <translation>Connection fine: the login works and the folder can be reached. The server is %1</translation>
    </message>
    <message>
        <source>Die Notizdatei kann nicht gesperrt werden: %1.</source>
        <translation>The notes file cannot be locked: %1.</translation>
    </message>
    <message>
        <source>Synchronisation abgelehnt, der Server ist %1 Hier und auf dem Server wurde nichts verändert.</source>
        <translation>Sync refused: the server is %1 Nothing was changed here or on the server.</translation>
    </message>
    <message>
        <source>Synchronisation fehlgeschlagen: %1.</source>
        <translation>Sync failed: %1.</translation>
    </message>
    <message>
        <source>Die Verknüpfung kann nicht gespeichert werden: %1.</source>
        <translation>The link cannot be saved: %1.</translation>
    </message>
    <message>
        <source>Die Sperre auf dem Server ist abgelaufen (%1); es wurde nichts geschrieben.</source>
        <translation>The lock on the server has run out (%1); nothing was written.</translation>
    </message>
    <message>
        <source>noch nicht geprüft</source>
        <translation>not checked yet</translation>
    </message>
    <message>
        <source>sicher (Sperren). Die Sperren dieses Servers laufen nicht von selbst ab: bricht ein Abgleich ab, gibt erst der nächste Abgleich desselben Rechners die Datei wieder frei.</source>
        <translation>safe (locks). This server’s locks never run out by themselves: when a sync breaks off, only the next sync of the same machine frees the file again.</translation>
    </message>
    <message>
        <source>sicher (Sperren).</source>
        <translation>safe (locks).</translation>
    </message>
    <message>
        <source>sicher (bedingtes Schreiben).</source>
        <translation>safe (conditional writes).</translation>
    </message>
    <message>
        <source>dieser Server beachtet weder If-Match noch Sperren</source>
        <translation>this server honours neither If-Match nor locks</translation>
    </message>
    <message>
        <source>dieser Server nennt beim Lesen keine starken ETags und bietet keine Sperren an</source>
        <translation>this server gives no strong ETags when a file is read and offers no locks</translation>
    </message>
    <message>
        <source>dieser Server gibt zwei Fassungen gleicher Größe aus derselben Sekunde dasselbe ETag und bietet keine Sperren an</source>
        <translation>this server gives two versions of equal size from the same second the same ETag and offers no locks</translation>
    </message>
    <message>
        <source>nicht sicher: %1. Es wird nicht synchronisiert, damit keine Notiz verloren geht.</source>
        <translation>not safe: %1. Nothing is synced, so that no note is lost.</translation>
    </message>
    <message>
        <source>Die Datei ist auf dem Server gesperrt (423), von einem anderen Rechner, der gerade abgleicht, oder von einem abgebrochenen Abgleich; hier wurde nichts verändert. Bitte später erneut synchronisieren.</source>
        <translation>The file is locked on the server (423), by another machine that is syncing, or by a sync that broke off; nothing was changed here. Please sync again later.</translation>
    </message>
    <message>
        <source>Dieser Server hebt Sperren nicht von selbst auf: Der Rechner, der sie hält, gibt sie bei seinem nächsten Abgleich frei.</source>
        <translation>This server never lifts locks by itself: the machine that holds one frees it at its next sync.</translation>
    </message>
    <message>
        <source>die Datei ist mit einer Passphrase geschützt</source>
        <translation>the file is protected by a passphrase</translation>
    </message>
    <message>
        <source>falscher Schlüssel oder beschädigte Datei</source>
        <translation>wrong key or damaged file</translation>
    </message>
    <message>
        <source>Passphrase falsch oder Datei verändert</source>
        <translation>wrong passphrase, or the file was changed</translation>
    </message>
    <message>
        <source>keine Passphrase eingegeben</source>
        <translation>no passphrase was entered</translation>
    </message>
    <message>
        <source>die Datei ist beschädigt</source>
        <translation>the file is damaged</translation>
    </message>
    <message>
        <source>keine Notizdatei</source>
        <translation>not a notes file</translation>
    </message>
    <message>
        <source>die Datei ist von einem anderen Programm gesperrt</source>
        <translation>the file is locked by another program</translation>
    </message>
    <message>
        <source>die Datei kann nicht gelesen werden</source>
        <translation>the file cannot be read</translation>
    </message>
    <message>
        <source>die Datei kann nicht geschrieben werden</source>
        <translation>the file cannot be written</translation>
    </message>
    <message>
        <source>der Ordner kann nicht angelegt werden</source>
        <translation>the folder cannot be made</translation>
    </message>
    <message>
        <source>zu wenig Arbeitsspeicher</source>
        <translation>not enough memory</translation>
    </message>
    <message>
        <source>die Datei ist beschädigt oder keine Notizdatei</source>
        <translation>the file is damaged or not a notes file</translation>
    </message>
    <message>
        <source>die Verbindung brach vor dem Ende der Antwort ab</source>
        <translation>the connection broke off before the end of the answer</translation>
    </message>
    <message>
        <source>Synchronisation abgebrochen: %1</source>
        <translation>Sync stopped: %1</translation>
    </message>
    <message>
        <source>Der Server antwortet nicht rechtzeitig: %1</source>
        <translation>The server does not answer in time: %1</translation>
    </message>
    <message>
        <source>nicht sicher: %1.</source>
        <translation>not safe: %1.</translation>
    </message>
    <message>
        <source>sicher (Sperren). Die Sperren dieses Servers laufen nicht von selbst ab: bricht ein Abgleich ab, gibt der nächste Abgleich desselben Rechners die Datei wieder frei, ein anderer Rechner, wenn die Zeit der Sperre abgelaufen ist.</source>
        <translation>safe (locks). This server’s locks never run out by themselves: when a sync breaks off, the next sync of the same machine frees the file again, another machine once the lock’s time is over.</translation>
    </message>
    <message>
        <source>Dieser Server hebt Sperren nicht von selbst auf: Der Rechner, der sie hält, gibt sie bei seinem nächsten Abgleich frei, ein anderer Rechner, wenn ihre Zeit abgelaufen ist.</source>
        <translation>This server never lifts locks by itself: the machine that holds one frees it at its next sync, another machine once its time is over.</translation>
    </message>
    <message>
        <source>dieser Server nimmt zwei gleichzeitige Schreibvorgänge auf dieselbe Fassung beide an und bietet keine Sperren an</source>
        <translation>this server accepts two simultaneous writes onto the same version and offers no locks</translation>
    </message>
</context>
<context>
    <name>TagColors</name>
    <message>
        <source>Rot</source>
        <translation>Red</translation>
    </message>
    <message>
        <source>Orange</source>
        <translation>Orange</translation>
    </message>
    <message>
        <source>Gelb</source>
        <translation>Yellow</translation>
    </message>
    <message>
        <source>Grün</source>
        <translation>Green</translation>
    </message>
    <message>
        <source>Türkis</source>
        <translation>Teal</translation>
    </message>
    <message>
        <source>Blau</source>
        <translation>Blue</translation>
    </message>
    <message>
        <source>Violett</source>
        <translation>Violet</translation>
    </message>
    <message>
        <source>Grau</source>
        <translation>Grey</translation>
    </message>
</context>
<context>
    <name>UnsavedChanges</name>
    <message>
        <source>Kestrova-App</source>
        <translation>Kestrova-App</translation>
    </message>
    <message>
        <source>Änderungen an %1 speichern?</source>
        <translation>Save changes to %1?</translation>
    </message>
    <message>
        <source>Ohne Speichern gehen die Änderungen seit dem letzten Speichern verloren.</source>
        <translation>Without saving, the changes since the last save are lost.</translation>
    </message>
    <message>
        <source>Speichern</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>Verwerfen</source>
        <translation>Discard</translation>
    </message>
    <message>
        <source>Abbrechen</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Notiz speichern?</source>
        <translation>Save the note?</translation>
    </message>
    <message>
        <source>Das Notizfeld enthält Text, der in keiner gespeicherten Notiz steht.</source>
        <translation>The note field holds text that is in no saved note.</translation>
    </message>
    <message>
        <source>%1 ersetzen?</source>
        <translation>Replace %1?</translation>
    </message>
    <message>
        <source>Die Notizen in dieser Datei konnten nicht gelesen werden. Wird sie ersetzt, sind sie zerstört; eine Kopie der Datei bleibt daneben liegen.</source>
        <translation>The notes in this file could not be read. Replacing it destroys them; a copy of the file is kept beside it.</translation>
    </message>
    <message>
        <source>Ersetzen</source>
        <translation>Replace</translation>
    </message>
</context>
<context>
    <name>WpRest</name>
    <message>
        <source>Die Antwort ist kein Beitrag.</source>
        <translation>The answer is not a post.</translation>
    </message>
    <message>
        <source>Die Antwort nennt keine Rechte.</source>
        <translation>The answer names no rights.</translation>
    </message>
    <message>
        <source>Dieser Benutzer darf keine Beiträge veröffentlichen.</source>
        <translation>This user may not publish posts.</translation>
    </message>
    <message>
        <source>Dieser Benutzer darf hier nichts anlegen.</source>
        <translation>This user may not create anything here.</translation>
    </message>
    <message>
        <source>Dieser Benutzer darf diesen Beitrag nicht bearbeiten.</source>
        <translation>This user may not edit this post.</translation>
    </message>
    <message>
        <source>Dieser Benutzer darf den Beitrag nicht zum Bearbeiten öffnen.</source>
        <translation>This user may not open the post for editing.</translation>
    </message>
    <message>
        <source>Dieser Benutzer darf diese Kategorien oder Schlagwörter nicht zuweisen.</source>
        <translation>This user may not assign these categories or tags.</translation>
    </message>
    <message>
        <source>Dieser Benutzer darf das nicht sehen.</source>
        <translation>This user may not see that.</translation>
    </message>
    <message>
        <source>Dieser Benutzer darf das nicht.</source>
        <translation>This user may not do that.</translation>
    </message>
    <message>
        <source>Das Anwendungspasswort ist falsch.</source>
        <translation>The application password is wrong.</translation>
    </message>
    <message>
        <source>Diesen Benutzernamen kennt die Seite nicht.</source>
        <translation>The site does not know this user name.</translation>
    </message>
    <message>
        <source>Die Anmeldung kam nicht an (der Server entfernt womöglich den Authorization-Header).</source>
        <translation>The sign-in did not arrive (the server may strip the Authorization header).</translation>
    </message>
    <message>
        <source>Anwendungspasswörter sind auf der Seite abgeschaltet.</source>
        <translation>Application passwords are switched off on the site.</translation>
    </message>
    <message>
        <source>Eine Angabe ist ungültig.</source>
        <translation>A value is invalid.</translation>
    </message>
    <message>
        <source>Eine nötige Angabe fehlt.</source>
        <translation>A required value is missing.</translation>
    </message>
    <message>
        <source>Die Anfrage war kein gültiges JSON.</source>
        <translation>The request was no valid JSON.</translation>
    </message>
    <message>
        <source>Diesen Beitrag gibt es auf der Seite nicht (mehr).</source>
        <translation>The site does not have this post (any more).</translation>
    </message>
    <message>
        <source>Diesen Begriff gibt es auf der Seite nicht.</source>
        <translation>The site does not have this term.</translation>
    </message>
    <message>
        <source>Diesen Begriff gibt es schon.</source>
        <translation>This term exists already.</translation>
    </message>
    <message>
        <source>Die Seite kennt diesen Teil der REST-API nicht.</source>
        <translation>The site does not know this part of the REST API.</translation>
    </message>
    <message>
        <source>Diese Seite der Liste gibt es nicht.</source>
        <translation>This page of the list does not exist.</translation>
    </message>
    <message>
        <source>Benutzername oder Anwendungspasswort sind falsch, oder der Server entfernt den Authorization-Header.</source>
        <translation>The user name or application password is wrong, or the server strips the Authorization header.</translation>
    </message>
    <message>
        <source>Nicht gefunden.</source>
        <translation>Not found.</translation>
    </message>
    <message>
        <source>Die Seite meldet einen Fehler.</source>
        <translation>The site reports an error.</translation>
    </message>
    <message>
        <source>Die Seite hat die Anfrage abgelehnt.</source>
        <translation>The site refused the request.</translation>
    </message>
    <message>
        <source>Keine Antwort von der Seite: %1</source>
        <translation>No answer from the site: %1</translation>
    </message>
    <message>
        <source>Eine Angabe ist ungültig: %1.</source>
        <translation>A value is invalid: %1.</translation>
    </message>
    <message>
        <source> Die Seite sagt: „%1“</source>
        <translation> The site says: “%1”</translation>
    </message>
    <message>
        <source>Fehler %1: %2</source>
        <translation>Error %1: %2</translation>
    </message>
    <message>
        <source>Die Liste der Seite ist kein JSON-Array.</source>
        <translation>The site&apos;s list is no JSON array.</translation>
    </message>
    <message>
        <source>Die Antwort nennt keine Nummer des Begriffs.</source>
        <translation>The answer names no term id.</translation>
    </message>
</context>
<context>
    <name>kestrova::BrowserState</name>
    <message>
        <source>Ungültige URL!</source>
        <translation>Invalid address!</translation>
    </message>
    <message>
        <source>Keine weitere Seite in der Historie zurück.</source>
        <translation>No earlier page in the history.</translation>
    </message>
</context>
<context>
    <name>kestrova::BusyIndicator</name>
    <message>
        <source>Wird geladen</source>
        <translation>Loading</translation>
    </message>
</context>
<context>
    <name>kestrova::DemoSiteLauncher</name>
    <message>
        <source>Das Programm kestrova-demo-site wurde nicht gefunden.</source>
        <translation>The program kestrova-demo-site was not found.</translation>
    </message>
    <message>
        <source>Der Ordner %1 kann nicht angelegt werden.</source>
        <translation>The folder %1 cannot be created.</translation>
    </message>
    <message>
        <source>Schlüssel und Benutzer der Demo-Seite können in %1 nicht angelegt werden.</source>
        <translation>The demo site’s key and user cannot be created in %1.</translation>
    </message>
    <message>
        <source>Die Demo-Seite ließ sich nicht starten (%1).</source>
        <translation>The demo site could not be started (%1).</translation>
    </message>
    <message>
        <source>Die Demo-Seite hat sich beim Start beendet.</source>
        <translation>The demo site ended while starting.</translation>
    </message>
    <message>
        <source>Die Demo-Seite antwortet nicht.</source>
        <translation>The demo site does not answer.</translation>
    </message>
    <message>
        <source>Die Demo-Seite meldet keine Adresse.</source>
        <translation>The demo site reports no address.</translation>
    </message>
</context>
<context>
    <name>kestrova::ExportDialog</name>
    <message>
        <source>Notizen exportieren</source>
        <translation>Export notes</translation>
    </message>
    <message>
        <source>Alle Notizen (%1)</source>
        <translation>All notes (%1)</translation>
    </message>
    <message>
        <source>Die angezeigten Notizen (%1)</source>
        <translation>The notes shown (%1)</translation>
    </message>
    <message>
        <source>Markdown</source>
        <translation>Markdown</translation>
    </message>
    <message>
        <source>HTML</source>
        <translation>HTML</translation>
    </message>
    <message>
        <source>CSV (Tabelle)</source>
        <translation>CSV (spreadsheet)</translation>
    </message>
    <message>
        <source>JSON</source>
        <translation>JSON</translation>
    </message>
    <message>
        <source>W3C Web Annotation (JSON-LD)</source>
        <translation>W3C Web Annotation (JSON-LD)</translation>
    </message>
    <message>
        <source>Format:</source>
        <translation>Format:</translation>
    </message>
    <message>
        <source>Eine Ausfuhr ist nicht verschlüsselt: wer die Datei lesen kann, liest die Notizen.</source>
        <translation>An export is not encrypted: whoever can read the file can read the notes.</translation>
    </message>
    <message>
        <source>Exportieren …</source>
        <translation>Export …</translation>
    </message>
</context>
<context>
    <name>kestrova::FindBar</name>
    <message>
        <source>In der Seite suchen</source>
        <translation>Find in page</translation>
    </message>
    <message>
        <source>Kein Treffer</source>
        <translation>No match</translation>
    </message>
    <message>
        <source>Voriger Treffer</source>
        <translation>Previous match</translation>
    </message>
    <message>
        <source>Voriger Treffer (Umschalt+F3)</source>
        <translation>Previous match (Shift+F3)</translation>
    </message>
    <message>
        <source>Nächster Treffer</source>
        <translation>Next match</translation>
    </message>
    <message>
        <source>Nächster Treffer (F3)</source>
        <translation>Next match (F3)</translation>
    </message>
    <message>
        <source>Suche schließen</source>
        <translation>Close search</translation>
    </message>
    <message>
        <source>Suche schließen (Esc)</source>
        <translation>Close search (Esc)</translation>
    </message>
    <message>
        <source>%1 von %2</source>
        <translation>%1 of %2</translation>
    </message>
</context>
<context>
    <name>kestrova::MainWindow</name>
    <message>
        <source>Die Notizen werden vor dem Beenden synchronisiert (höchstens %1 Sekunden) …</source>
        <translation>Syncing the notes before quitting (at most %1 seconds) …</translation>
    </message>
</context>
<context>
    <name>kestrova::MyHomePage</name>
    <message>
        <source>Browser ..</source>
        <translation>Browser ..</translation>
    </message>
    <message>
        <source>.. my Notes (local file)</source>
        <translation>.. my Notes (local file)</translation>
    </message>
    <message>
        <source>.. published, on Web.</source>
        <translation>.. published, on the Web.</translation>
    </message>
    <message>
        <source>Notes + Comments</source>
        <translation>Notes + Comments</translation>
    </message>
    <message>
        <source>Öffnen</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>Text speichern / aktualisieren</source>
        <translation>Save / Update Text</translation>
    </message>
    <message>
        <source>Speichern unter</source>
        <translation>Save As</translation>
    </message>
    <message>
        <source>Anzeige aktualisieren</source>
        <translation>Refresh View</translation>
    </message>
    <message>
        <source>Passphrase festlegen …</source>
        <translation>Set Passphrase …</translation>
    </message>
    <message>
        <source>Passphrase entfernen</source>
        <translation>Remove Passphrase</translation>
    </message>
    <message>
        <source>Einstellungen …</source>
        <translation>Settings …</translation>
    </message>
    <message>
        <source>Laden</source>
        <translation>Load</translation>
    </message>
    <message>
        <source>Zurück</source>
        <translation>Back</translation>
    </message>
    <message>
        <source>Web-Adresse eingeben</source>
        <translation>Enter a web address</translation>
    </message>
    <message>
        <source>Save to my Notes</source>
        <translation>Save to my Notes</translation>
    </message>
    <message>
        <source>Show menu</source>
        <translation>Show menu</translation>
    </message>
    <message>
        <source>Menü</source>
        <translation>Menu</translation>
    </message>
    <message>
        <source>Web-Adresse</source>
        <translation>Web address</translation>
    </message>
    <message>
        <source>Zurück (Alt+Links)</source>
        <translation>Back (Alt+Left)</translation>
    </message>
    <message>
        <source>Gib hier deinen Text ein</source>
        <translation>Type your text here</translation>
    </message>
    <message>
        <source>Notiz</source>
        <translation>Note</translation>
    </message>
    <message>
        <source>Save to my Notes (Strg+Eingabe)</source>
        <translation>Save to my Notes (Ctrl+Return)</translation>
    </message>
    <message>
        <source>Jetzt synchronisieren</source>
        <translation>Sync now</translation>
    </message>
    <message>
        <source>Demo-Seite dieses Laufs</source>
        <translation>demo site of this run</translation>
    </message>
    <message>
        <source>Die Demo-Seite startet …</source>
        <translation>The demo site is starting …</translation>
    </message>
    <message>
        <source>Exportieren …</source>
        <translation>Export …</translation>
    </message>
    <message>
        <source>Importieren …</source>
        <translation>Import …</translation>
    </message>
    <message>
        <source>Vor</source>
        <translation>Forward</translation>
    </message>
    <message>
        <source>Seite neu laden</source>
        <translation>Reload page</translation>
    </message>
    <message>
        <source>Zur Notiz</source>
        <translation>To the note</translation>
    </message>
    <message>
        <source>Adresse, Seite, Notiz</source>
        <translation>Address, page, note</translation>
    </message>
    <message>
        <source>Nächster Tab</source>
        <translation>Next tab</translation>
    </message>
    <message>
        <source>Voriger Tab</source>
        <translation>Previous tab</translation>
    </message>
    <message>
        <source>Vor (Alt+Rechts)</source>
        <translation>Forward (Alt+Right)</translation>
    </message>
    <message>
        <source>Zuletzt geöffnet</source>
        <translation>Recently opened</translation>
    </message>
    <message>
        <source>Schlagwörter:</source>
        <translation>Tags:</translation>
    </message>
    <message>
        <source>z. B. reise, arbeit</source>
        <translation>e.g. travel, work</translation>
    </message>
    <message>
        <source>Schlagwörter der Notiz, durch Leerzeichen oder Kommas getrennt</source>
        <translation>The note&apos;s tags, separated by blanks or commas</translation>
    </message>
    <message>
        <source>Schlagwörter</source>
        <translation>Tags</translation>
    </message>
    <message>
        <source>Papierkorb …</source>
        <translation>Trash …</translation>
    </message>
</context>
<context>
    <name>kestrova::NoteCard</name>
    <message>
        <source>bearbeitet am %1</source>
        <translation>edited on %1</translation>
    </message>
    <message>
        <source>Zwei Fassungen – die andere (%1): %2</source>
        <translation>Two versions – the other (%1): %2</translation>
    </message>
</context>
<context>
    <name>kestrova::NoteCardActions</name>
    <message>
        <source>Löschen</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>Zitat übernommen.</source>
        <translation>Quote updated to the page&apos;s wording.</translation>
    </message>
    <message>
        <source>Bearbeiten</source>
        <translation>Edit</translation>
    </message>
    <message>
        <source>Text kopieren</source>
        <translation>Copy text</translation>
    </message>
    <message>
        <source>Verlauf …</source>
        <translation>History …</translation>
    </message>
    <message>
        <source>Zwei Fassungen …</source>
        <translation>Two versions …</translation>
    </message>
</context>
<context>
    <name>kestrova::NoteCardDelegate</name>
    <message>
        <source>Entfernen</source>
        <translation>Remove</translation>
    </message>
    <message>
        <source>Publish</source>
        <translation>Publish</translation>
    </message>
    <message>
        <source>un-Publish</source>
        <translation>un-Publish</translation>
    </message>
    <message>
        <source>Veröffentlichen …</source>
        <translation>Publish …</translation>
    </message>
</context>
<context>
    <name>kestrova::NoteCardEditor</name>
    <message>
        <source>Fertig</source>
        <translation>Done</translation>
    </message>
    <message>
        <source>Abbrechen</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Notiz bearbeiten</source>
        <translation>Edit note</translation>
    </message>
    <message>
        <source>Seitentitel</source>
        <translation>Page title</translation>
    </message>
    <message>
        <source>Notiz</source>
        <translation>Note</translation>
    </message>
    <message>
        <source>Fertig (Strg+Eingabe)</source>
        <translation>Done (Ctrl+Return)</translation>
    </message>
    <message>
        <source>Abbrechen (Esc)</source>
        <translation>Cancel (Esc)</translation>
    </message>
    <message>
        <source>Schlagwörter</source>
        <translation>Tags</translation>
    </message>
    <message>
        <source>z. B. reise, arbeit</source>
        <translation>e.g. travel, work</translation>
    </message>
</context>
<context>
    <name>kestrova::NoteChanges</name>
    <message>
        <source>Notiz hinzufügen</source>
        <translation>Add note</translation>
    </message>
    <message>
        <source>Notiz bearbeiten</source>
        <translation>Edit note</translation>
    </message>
    <message>
        <source>Fassung wiederherstellen</source>
        <translation>Restore version</translation>
    </message>
    <message>
        <source>Fassung behalten</source>
        <translation>Keep version</translation>
    </message>
    <message>
        <source>Notiz entfernen</source>
        <translation>Remove note</translation>
    </message>
    <message>
        <source>Notiz wiederherstellen</source>
        <translation>Restore note</translation>
    </message>
    <message>
        <source>Schlagwörter ändern</source>
        <translation>Change tags</translation>
    </message>
    <message>
        <source>Schlagwort umbenennen</source>
        <translation>Rename tag</translation>
    </message>
    <message>
        <source>Schlagwort entfernen</source>
        <translation>Remove tag</translation>
    </message>
    <message>
        <source>Zitat übernehmen</source>
        <translation>Use the page&apos;s wording</translation>
    </message>
</context>
<context>
    <name>kestrova::NoteHistoryDialog</name>
    <message>
        <source>Diese Notiz hat keine früheren Fassungen.</source>
        <translation>This note has no earlier versions.</translation>
    </message>
    <message>
        <source>Wiederherstellen</source>
        <translation>Restore</translation>
    </message>
    <message>
        <source>Verlauf</source>
        <translation>History</translation>
    </message>
    <message>
        <source>Frühere Fassungen</source>
        <translation>Earlier versions</translation>
    </message>
    <message>
        <source>Schließen</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Jetzt</source>
        <translation>Now</translation>
    </message>
    <message>
        <source>Diese Notiz ist nicht mehr in der Liste.</source>
        <translation>This note is no longer in the list.</translation>
    </message>
</context>
<context>
    <name>kestrova::NotesExchange</name>
    <message>
        <source>Notizen exportieren</source>
        <translation>Export notes</translation>
    </message>
    <message>
        <source>notizen</source>
        <translation>notes</translation>
    </message>
    <message>
        <source>Export fehlgeschlagen: %1</source>
        <translation>Export failed: %1</translation>
    </message>
    <message>
        <source>1 Notiz exportiert nach %1</source>
        <translation>1 note exported to %1</translation>
    </message>
    <message>
        <source>%1 Notizen exportiert nach %2</source>
        <translation>%1 notes exported to %2</translation>
    </message>
    <message>
        <source>Import fehlgeschlagen: die Datei ist nicht lesbar oder größer als 64 MB.</source>
        <translation>Import failed: the file cannot be read or is larger than 64 MB.</translation>
    </message>
    <message>
        <source>Import fehlgeschlagen: die Datei enthält keine Anmerkungen (W3C Web Annotation oder Hypothesis-JSON).</source>
        <translation>Import failed: the file holds no annotations (W3C Web Annotation or Hypothesis JSON).</translation>
    </message>
    <message>
        <source>1 Notiz importiert.</source>
        <translation>1 note imported.</translation>
    </message>
    <message>
        <source>%1 Notizen importiert.</source>
        <translation>%1 notes imported.</translation>
    </message>
    <message>
        <source>Schon vorhanden: %1.</source>
        <translation>Already there: %1.</translation>
    </message>
    <message>
        <source>Übersprungen (keine Webseite oder leer): %1.</source>
        <translation>Skipped (not a web page, or empty): %1.</translation>
    </message>
</context>
<context>
    <name>kestrova::NotesListView</name>
    <message>
        <source>Notizen</source>
        <translation>Notes</translation>
    </message>
</context>
<context>
    <name>kestrova::NotesSession</name>
    <message>
        <source>Save File As</source>
        <translation>Save File As</translation>
    </message>
    <message>
        <source>Text erfolgreich gespeichert in: %1</source>
        <translation>Text saved to: %1</translation>
    </message>
    <message>
        <source>nicht gespeichert / Speichern abgebrochen.</source>
        <translation>Not saved / saving cancelled.</translation>
    </message>
    <message>
        <source>Fehler beim Speichern der Datei: %1</source>
        <translation>Error while saving the file: %1</translation>
    </message>
    <message>
        <source>Datei konnte nicht gelesen werden: %1</source>
        <translation>The file could not be read: %1</translation>
    </message>
    <message>
        <source>Passphrase falsch oder Datei verändert.</source>
        <translation>Wrong passphrase, or the file was changed.</translation>
    </message>
    <message numerus="yes">
        <source>Notizen aus der Datei übernommen: %n</source>
        <translation>
            <numerusform>Took over %n new note from the file.</numerusform>
            <numerusform>Took over %n new notes from the file.</numerusform>
        </translation>
    </message>
    <message>
        <source>Link: %1 (Eltern-Container nicht gefunden)</source>
        <translation>Link: %1 (enclosing container not found)</translation>
    </message>
    <message>
        <source>Link: %1
Kein Comment-Div gefunden.</source>
        <translation>Link: %1
No comment div found.</translation>
    </message>
    <message>
        <source>Link: %1
Commentwert: %2</source>
        <translation>Link: %1
Comment: %2</translation>
    </message>
    <message>
        <source>Notiz entfernt.</source>
        <translation>Note removed.</translation>
    </message>
    <message>
        <source>Keine lesbare Notizdatei geöffnet.</source>
        <translation>No readable notes file is open.</translation>
    </message>
    <message>
        <source>Passphrase nicht geändert.</source>
        <translation>Passphrase not changed.</translation>
    </message>
    <message>
        <source>Die Passphrase darf nicht leer sein.</source>
        <translation>The passphrase must not be empty.</translation>
    </message>
    <message>
        <source>Die Passphrasen stimmen nicht überein.</source>
        <translation>The passphrases do not match.</translation>
    </message>
    <message>
        <source>Passphrase festgelegt.</source>
        <translation>Passphrase set.</translation>
    </message>
    <message>
        <source>Diese Notizdatei hat keine Passphrase.</source>
        <translation>This notes file has no passphrase.</translation>
    </message>
    <message>
        <source>Passphrase entfernt.</source>
        <translation>Passphrase removed.</translation>
    </message>
    <message>
        <source>Datei nicht lesbar – neu speichern unter</source>
        <translation>File not readable – save anew as</translation>
    </message>
    <message>
        <source>Keine Seite angezeigt: Die Notiz wurde nicht gespeichert.</source>
        <translation>No page shown: the note was not saved.</translation>
    </message>
    <message>
        <source>Keine Kopie von %1 möglich (%2); die Datei bleibt, wie sie ist.</source>
        <translation>%1 cannot be copied (%2); the file stays as it is.</translation>
    </message>
    <message>
        <source>Diese Notiz gibt es schon.</source>
        <translation>This note exists already.</translation>
    </message>
    <message>
        <source>Die alte Datei ist aufbewahrt als %1.</source>
        <translation>The old file is kept as %1.</translation>
    </message>
    <message>
        <source>Rückgängig</source>
        <translation>Undo</translation>
    </message>
</context>
<context>
    <name>kestrova::NotesSyncSession</name>
    <message>
        <source>Kein Passwort für die Synchronisation hinterlegt (Einstellungen).</source>
        <translation>No password kept for syncing (Settings).</translation>
    </message>
    <message>
        <source>Synchronisiert um %1</source>
        <translation>Synced at %1</translation>
    </message>
    <message>
        <source>Offline – Änderungen werden später übertragen</source>
        <translation>Offline – changes will be sent later</translation>
    </message>
</context>
<context>
    <name>kestrova::NotesTab</name>
    <message>
        <source>Liste der Notizen ist leer.</source>
        <translation>The list of notes is empty.</translation>
    </message>
    <message>
        <source>Notizen durchsuchen …</source>
        <translation>Search notes …</translation>
    </message>
    <message>
        <source>Notizen durchsuchen</source>
        <translation>Search notes</translation>
    </message>
    <message numerus="yes">
        <source>%1 von %n Notizen</source>
        <translation>
            <numerusform>%1 of %n note</numerusform>
            <numerusform>%1 of %n notes</numerusform>
        </translation>
    </message>
    <message>
        <source>Passphrase erneut eingeben</source>
        <translation>Enter the passphrase again</translation>
    </message>
</context>
<context>
    <name>kestrova::NotesTagList</name>
    <message>
        <source>Noch keine Schlagwörter.</source>
        <translation>No tags yet.</translation>
    </message>
    <message>
        <source>Schlagwörter</source>
        <translation>Tags</translation>
    </message>
    <message>
        <source>Umbenennen …</source>
        <translation>Rename …</translation>
    </message>
    <message>
        <source>Entfernen …</source>
        <translation>Remove …</translation>
    </message>
    <message>
        <source>Farbe</source>
        <translation>Colour</translation>
    </message>
    <message>
        <source>Keine Farbe</source>
        <translation>No colour</translation>
    </message>
    <message>
        <source>Schlagwort umbenennen</source>
        <translation>Rename tag</translation>
    </message>
    <message>
        <source>Neuer Name für #%1 (auf allen Notizen):</source>
        <translation>New name for #%1 (on every note):</translation>
    </message>
    <message>
        <source>„%1“ ist kein Schlagwort: Buchstaben, Ziffern, - und _, mit mindestens einem Buchstaben.</source>
        <translation>“%1” is no tag: letters, digits, - and _, with at least one letter.</translation>
    </message>
    <message>
        <source>Schlagwort entfernen</source>
        <translation>Remove tag</translation>
    </message>
    <message numerus="yes">
        <source>#%1 von %n Notizen entfernen? Im Text bleibt das Wort ohne „#“ stehen.</source>
        <translation>
            <numerusform>Remove #%1 from %n note? In the text the word stays, without “#”.</numerusform>
            <numerusform>Remove #%1 from %n notes? In the text the word stays, without “#”.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>kestrova::PageNotesArea</name>
    <message>
        <source>Notizen zu dieser Seite zeigen</source>
        <translation>Show the notes on this page</translation>
    </message>
    <message>
        <source>Als Zitat übernehmen</source>
        <translation>Take as quote</translation>
    </message>
    <message>
        <source>1 Notiz zu dieser Seite</source>
        <translation>1 note on this page</translation>
    </message>
    <message numerus="yes">
        <source>%n Notizen zu dieser Seite</source>
        <translation>
            <numerusform>%n note on this page</numerusform>
            <numerusform>%n notes on this page</numerusform>
        </translation>
    </message>
    <message>
        <source>Nächste Markierung</source>
        <translation>Next mark</translation>
    </message>
    <message>
        <source>Vorige Markierung</source>
        <translation>Previous mark</translation>
    </message>
</context>
<context>
    <name>kestrova::PageNotesPanel</name>
    <message>
        <source>Notizen zu dieser Seite</source>
        <translation>Notes on this page</translation>
    </message>
    <message>
        <source>Seitennotizen schließen</source>
        <translation>Close the page notes</translation>
    </message>
    <message>
        <source>Nicht mehr auf der Seite gefunden</source>
        <translation>No longer found on the page</translation>
    </message>
    <message>
        <source>„%1“</source>
        <translation>“%1”</translation>
    </message>
    <message>
        <source>Zitat geändert</source>
        <translation>Quote changed</translation>
    </message>
    <message>
        <source>Notiz: %1</source>
        <translation>Note: %1</translation>
    </message>
    <message>
        <source>In der Notiz: „%1“
Auf der Seite: „%2“</source>
        <translation>In the note: “%1”
On the page: “%2”</translation>
    </message>
    <message>
        <source>Markierte Stellen</source>
        <translation>Marked passages</translation>
    </message>
    <message>
        <source>F8: nächste Markierung, Umschalt+F8: vorige</source>
        <translation>F8: next mark, Shift+F8: previous</translation>
    </message>
    <message>
        <source>Markierung %1 von %2: %3</source>
        <translation>Mark %1 of %2: %3</translation>
    </message>
</context>
<context>
    <name>kestrova::PostCard</name>
    <message>
        <source>Entwurf</source>
        <translation>Draft</translation>
    </message>
    <message>
        <source>Zur Prüfung</source>
        <translation>For review</translation>
    </message>
    <message>
        <source>Geplant</source>
        <translation>Scheduled</translation>
    </message>
    <message>
        <source>Geplant für %1</source>
        <translation>Scheduled for %1</translation>
    </message>
    <message>
        <source>Veröffentlicht</source>
        <translation>Published</translation>
    </message>
    <message>
        <source>Privat</source>
        <translation>Private</translation>
    </message>
</context>
<context>
    <name>kestrova::PostComposer</name>
    <message>
        <source>Kein Netzzugang.</source>
        <translation>No network access.</translation>
    </message>
    <message>
        <source>Die Rechte des Benutzers sind nicht bekannt: %1</source>
        <translation>The user&apos;s rights are not known: %1</translation>
    </message>
    <message>
        <source>Die Kategorien können nicht gelesen werden: %1</source>
        <translation>The categories cannot be read: %1</translation>
    </message>
    <message>
        <source>Der Beitrag wurde am %1 auf der Seite geändert, nach dem letzten Senden von hier (%2). Hier steht der Stand der Seite; „Senden“ ersetzt ihn.</source>
        <translation>The post was changed on the site on %1, after the last send from here (%2). This shows the site&apos;s version; “Send” replaces it.</translation>
    </message>
    <message>
        <source>Die Schlagwörter des Beitrags können nicht gelesen werden: %1</source>
        <translation>The post&apos;s tags cannot be read: %1</translation>
    </message>
    <message>
        <source>Den Beitrag gibt es auf der Seite nicht mehr; „Senden“ legt einen neuen an.</source>
        <translation>The post is gone from the site; “Send” makes a new one.</translation>
    </message>
    <message>
        <source>Der Beitrag kann nicht von der Seite gelesen werden: %1</source>
        <translation>The post cannot be read from the site: %1</translation>
    </message>
    <message>
        <source>Die Kategorie kann nicht angelegt werden: %1</source>
        <translation>The category cannot be created: %1</translation>
    </message>
    <message>
        <source>Die Schlagwörter können nicht gelesen werden: %1</source>
        <translation>The tags cannot be read: %1</translation>
    </message>
    <message>
        <source>Das Schlagwort „%1“ gibt es auf der Seite nicht, und dieser Benutzer darf keine neuen anlegen.</source>
        <translation>The site has no tag “%1”, and this user may not create new ones.</translation>
    </message>
    <message>
        <source>Das Schlagwort kann nicht angelegt werden: %1</source>
        <translation>The tag cannot be created: %1</translation>
    </message>
    <message>
        <source>Der geplante Zeitpunkt liegt in der Vergangenheit.</source>
        <translation>The scheduled time lies in the past.</translation>
    </message>
    <message>
        <source>Beitrag veröffentlicht</source>
        <translation>Post published</translation>
    </message>
    <message>
        <source>Im Browser öffnen</source>
        <translation>Open in the browser</translation>
    </message>
    <message>
        <source>Geplant für %1</source>
        <translation>Scheduled for %1</translation>
    </message>
    <message>
        <source>Zur Prüfung eingereicht</source>
        <translation>Submitted for review</translation>
    </message>
    <message>
        <source>Entwurf gespeichert</source>
        <translation>Draft saved</translation>
    </message>
    <message>
        <source>Senden fehlgeschlagen: %1</source>
        <translation>Sending failed: %1</translation>
    </message>
</context>
<context>
    <name>kestrova::PublishDialog</name>
    <message>
        <source>Veröffentlichen</source>
        <translation>Publish</translation>
    </message>
    <message>
        <source>Titel</source>
        <translation>Title</translation>
    </message>
    <message>
        <source>Leerzeilen trennen Absätze, Zeilen mit „&gt; “ werden Zitate.</source>
        <translation>Blank lines separate paragraphs, lines starting with “&gt; ” become quotes.</translation>
    </message>
    <message>
        <source>Der Text wurde auf der Seite mit Auszeichnungen versehen und wird hier als HTML bearbeitet.</source>
        <translation>The text was given markup on the site and is edited here as HTML.</translation>
    </message>
    <message>
        <source>Text</source>
        <translation>Text</translation>
    </message>
    <message>
        <source>Kategorien</source>
        <translation>Categories</translation>
    </message>
    <message>
        <source>Neue Kategorie</source>
        <translation>New category</translation>
    </message>
    <message>
        <source>Anlegen</source>
        <translation>Create</translation>
    </message>
    <message>
        <source>Schlagwort eingeben, Eingabetaste fügt es hinzu</source>
        <translation>Type a tag, Return adds it</translation>
    </message>
    <message>
        <source>Hinzufügen</source>
        <translation>Add</translation>
    </message>
    <message>
        <source>Schlagwörter</source>
        <translation>Tags</translation>
    </message>
    <message>
        <source>Entfernen</source>
        <translation>Remove</translation>
    </message>
    <message>
        <source>Entwurf</source>
        <translation>Draft</translation>
    </message>
    <message>
        <source>Zur Prüfung</source>
        <translation>For review</translation>
    </message>
    <message>
        <source>Planen</source>
        <translation>Schedule</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>Vorschau</source>
        <translation>Preview</translation>
    </message>
    <message>
        <source>Senden</source>
        <translation>Send</translation>
    </message>
    <message>
        <source>Abbrechen</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Bearbeiten</source>
        <translation>Edit</translation>
    </message>
    <message>
        <source>Lädt von der Seite …</source>
        <translation>Loading from the site …</translation>
    </message>
    <message>
        <source>Sendet …</source>
        <translation>Sending …</translation>
    </message>
    <message>
        <source>Quelle verlinken: %1</source>
        <translation>Link the source: %1</translation>
    </message>
    <message>
        <source>Schlagwörter der Notiz übernehmen: %1</source>
        <translation>Take the note&apos;s tags: %1</translation>
    </message>
</context>
<context>
    <name>kestrova::Publisher</name>
    <message>
        <source>Senden fehlgeschlagen: %1</source>
        <translation>Sending failed: %1</translation>
    </message>
</context>
<context>
    <name>kestrova::SettingsDialog</name>
    <message>
        <source>Einstellungen</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>Site-Adresse</source>
        <translation>Site address</translation>
    </message>
    <message>
        <source>WordPress-REST-API (Anwendungspasswort)</source>
        <translation>WordPress REST API (application password)</translation>
    </message>
    <message>
        <source>Eigener Übermittlungs-Endpunkt (Schlüssel)</source>
        <translation>The site’s own submission endpoint (key)</translation>
    </message>
    <message>
        <source>Veröffentlichen über</source>
        <translation>Publish through</translation>
    </message>
    <message>
        <source>Benutzername</source>
        <translation>User name</translation>
    </message>
    <message>
        <source>Zeigen</source>
        <translation>Show</translation>
    </message>
    <message>
        <source>Das Geheimnis im Klartext zeigen</source>
        <translation>Show the secret in plain text</translation>
    </message>
    <message>
        <source>Deutsch</source>
        <translation>Deutsch (German)</translation>
    </message>
    <message>
        <source>English</source>
        <translation>English</translation>
    </message>
    <message>
        <source>Systemsprache</source>
        <translation>System language</translation>
    </message>
    <message>
        <source>Gilt nach einem Neustart.</source>
        <translation>Applies after a restart.</translation>
    </message>
    <message>
        <source>Sprache</source>
        <translation>Language</translation>
    </message>
    <message>
        <source>Prüfen</source>
        <translation>Check</translation>
    </message>
    <message>
        <source>Speichern</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>Schließen</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Verbergen</source>
        <translation>Hide</translation>
    </message>
    <message>
        <source>Prüfe …</source>
        <translation>Checking …</translation>
    </message>
    <message>
        <source>Anwendungspasswort</source>
        <translation>Application password</translation>
    </message>
    <message>
        <source>Übermittlungsschlüssel</source>
        <translation>Submission key</translation>
    </message>
    <message>
        <source>Kestrova</source>
        <translation>Kestrova</translation>
    </message>
    <message>
        <source>Dunkel</source>
        <translation>Dark</translation>
    </message>
    <message>
        <source>Hoher Kontrast</source>
        <translation>High contrast</translation>
    </message>
    <message>
        <source>Erscheinungsbild</source>
        <translation>Appearance</translation>
    </message>
    <message>
        <source>Leer: /welcome der Seite, sonst ihre Startseite. Ein Pfad oder eine Adresse.</source>
        <translation>Empty: the site&apos;s /welcome, else its home page. A path or an address.</translation>
    </message>
    <message>
        <source>Startseite</source>
        <translation>Start page</translation>
    </message>
    <message>
        <source>Leer: /list/ der Seite, sonst ihre Beitragsübersicht. Ein Pfad oder eine Adresse.</source>
        <translation>Empty: the site&apos;s /list/, else its post index. A path or an address.</translation>
    </message>
    <message>
        <source>Listenseite</source>
        <translation>List page</translation>
    </message>
    <message>
        <source>Tage im Papierkorb</source>
        <translation>Days in the trash</translation>
    </message>
    <message>
        <source>So lange bleibt eine entfernte Notiz im Papierkorb, bevor ein Speichern sie löscht.</source>
        <translation>How long a removed note stays in the trash before a save deletes it.</translation>
    </message>
</context>
<context>
    <name>kestrova::SettingsDialogState</name>
    <message>
        <source>die Site-Adresse</source>
        <translation>the site address</translation>
    </message>
    <message>
        <source>die Veröffentlichungsart</source>
        <translation>the publishing method</translation>
    </message>
    <message>
        <source>den Benutzernamen</source>
        <translation>the user name</translation>
    </message>
    <message>
        <source>das Anwendungspasswort</source>
        <translation>the application password</translation>
    </message>
    <message>
        <source>den Übermittlungsschlüssel</source>
        <translation>the submission key</translation>
    </message>
    <message>
        <source>die Sprache</source>
        <translation>the language</translation>
    </message>
    <message>
        <source>Die Umgebungsvariable %1 gibt %2 vor; ein hier gespeicherter Wert gilt erst ohne sie.</source>
        <translation>The environment variable %1 sets %2; a value saved here applies only without it.</translation>
    </message>
    <message>
        <source>Die Befehlszeile %1 gibt %2 vor; ein hier gespeicherter Wert gilt erst ohne sie.</source>
        <translation>The command line option %1 sets %2; a value saved here applies only without it.</translation>
    </message>
    <message>
        <source>Die Site-Adresse ist keine vollständige http- oder https-Adresse.</source>
        <translation>The site address is not a complete http or https address.</translation>
    </message>
    <message>
        <source>Die Seite ist nicht erreichbar: %1</source>
        <translation>The site cannot be reached: %1</translation>
    </message>
    <message>
        <source>Die Seite antwortet (Status %1), bietet unter /wp-json/ aber keine WordPress-REST-API an.</source>
        <translation>The site answers (status %1) but offers no WordPress REST API under /wp-json/.</translation>
    </message>
    <message>
        <source>Die Seite antwortet und bietet die WordPress-REST-API an.</source>
        <translation>The site answers and offers the WordPress REST API.</translation>
    </message>
    <message>
        <source>Die Seite „%1“ antwortet und bietet die WordPress-REST-API an.</source>
        <translation>The site “%1” answers and offers the WordPress REST API.</translation>
    </message>
    <message>
        <source>Anwendungspasswörter sind auf der Seite eingeschaltet.</source>
        <translation>Application passwords are enabled on the site.</translation>
    </message>
    <message>
        <source>Die Seite nennt keine Anwendungspasswörter; sie sind dort vielleicht ausgeschaltet.</source>
        <translation>The site does not mention application passwords; they may be disabled there.</translation>
    </message>
    <message>
        <source>Es ist kein Übermittlungsschlüssel eingetragen.</source>
        <translation>No submission key has been entered.</translation>
    </message>
    <message>
        <source>Den Übermittlungsschlüssel prüft die Seite erst beim Veröffentlichen.</source>
        <translation>The site checks the submission key only when publishing.</translation>
    </message>
    <message>
        <source>Für die Anmeldung fehlen der Benutzername oder das Anwendungspasswort.</source>
        <translation>Signing in needs a user name and an application password.</translation>
    </message>
    <message>
        <source>Ein Benutzername darf keinen Doppelpunkt enthalten.</source>
        <translation>A user name must not contain a colon.</translation>
    </message>
    <message>
        <source>Die Anmeldung ließ sich nicht prüfen: %1</source>
        <translation>Signing in could not be checked: %1</translation>
    </message>
    <message>
        <source>Die Anmeldung als „%1“ funktioniert.</source>
        <translation>Signing in as “%1” works.</translation>
    </message>
    <message>
        <source>Dieser Benutzer darf Beiträge veröffentlichen.</source>
        <translation>This user may publish posts.</translation>
    </message>
    <message>
        <source>Die Anmeldung wurde abgelehnt (Status %1). %2</source>
        <translation>Signing in was refused (status %1). %2</translation>
    </message>
    <message>
        <source>Die Anmeldung ließ sich nicht prüfen (Status %1).</source>
        <translation>Signing in could not be checked (status %1).</translation>
    </message>
    <message>
        <source>Die Site-Adresse muss eine vollständige http- oder https-Adresse sein.</source>
        <translation>The site address must be a complete http or https address.</translation>
    </message>
    <message>
        <source>Gespeichert, aber die Einstellungen lassen sich nicht lesen: %1</source>
        <translation>Saved, but the settings cannot be read: %1</translation>
    </message>
    <message>
        <source>Gespeichert.</source>
        <translation>Saved.</translation>
    </message>
    <message>
        <source>Kein Schlüsselbund erreichbar: Die Geheimnisse stehen in der Einstellungsdatei %1, nur für Sie lesbar.</source>
        <translation>No keyring available: the secrets are kept in the settings file %1, readable by you only.</translation>
    </message>
    <message>
        <source>Die Beiträge, die Liste und das Veröffentlichen nutzen die neue Adresse sofort; die Startseite im Browser-Tab erst nach einem Neustart.</source>
        <translation>The posts, the list and publishing use the new address at once; the start page in the browser tab only after a restart.</translation>
    </message>
    <message>
        <source>Die Sprache wechselt beim nächsten Start.</source>
        <translation>The language changes at the next start.</translation>
    </message>
    <message>
        <source>das Erscheinungsbild</source>
        <translation>the appearance</translation>
    </message>
    <message>
        <source>Das Erscheinungsbild wechselt beim nächsten Start.</source>
        <translation>The appearance changes at the next start.</translation>
    </message>
    <message>
        <source>die Startseite</source>
        <translation>the start page</translation>
    </message>
    <message>
        <source>die Listenseite</source>
        <translation>the list page</translation>
    </message>
    <message>
        <source>Start- und Listenseite müssen leer sein, ein Pfad wie „/liste/“ oder eine vollständige http- oder https-Adresse.</source>
        <translation>The start and list pages must be empty, a path such as “/list/” or a full http or https address.</translation>
    </message>
    <message>
        <source>die Tage im Papierkorb</source>
        <translation>the days in the trash</translation>
    </message>
</context>
<context>
    <name>kestrova::StartPage</name>
    <message>
        <source>Willkommen bei Kestrova</source>
        <translation>Welcome to Kestrova</translation>
    </message>
    <message>
        <source>Kestrova zeigt eine Web-Seite in diesem Browser-Tab. Zu jeder Seite schreibst du unten eine Notiz und speicherst sie mit „Save to my Notes“ in deiner Notizliste – eine verschlüsselte Datei, die nur auf deinem Rechner liegt. Der Tab „.. published, on Web.“ listet die Beiträge der Seite, und jede Notiz lässt sich dort als Beitrag oder Entwurf veröffentlichen.

Noch ist keine Seite eingestellt. Trage die Adresse deiner Seite in den Einstellungen ein, oder probiere alles mit der mitgelieferten Demo-Seite aus, die nur auf diesem Rechner läuft.</source>
        <translation>Kestrova shows a web site in this browser tab. For any page you write a note below and keep it with “Save to my Notes” in your notes list – an encrypted file that stays on your computer. The tab “.. published, on the Web.” lists the site’s posts, and any note can be published there as a post or a draft.

No site is set yet. Enter your site’s address in the settings, or try everything with the demo site that comes with the app and runs only on this computer.</translation>
    </message>
    <message>
        <source>Einstellungen öffnen</source>
        <translation>Open Settings</translation>
    </message>
    <message>
        <source>Demo-Seite verwenden</source>
        <translation>Use the Demo Site</translation>
    </message>
</context>
<context>
    <name>kestrova::SyncSettingsSection</name>
    <message>
        <source>Synchronisation</source>
        <translation>Sync</translation>
    </message>
    <message>
        <source>Notizdatei %1 mit einem WebDAV-Ordner (z. B. Nextcloud) abgleichen.</source>
        <translation>Sync the notes file %1 with a WebDAV folder (e.g. Nextcloud).</translation>
    </message>
    <message>
        <source>Keine Notizdatei geöffnet.</source>
        <translation>No notes file is open.</translation>
    </message>
    <message>
        <source>Ordneradresse</source>
        <translation>Folder address</translation>
    </message>
    <message>
        <source>Benutzername</source>
        <translation>User name</translation>
    </message>
    <message>
        <source>Zeigen</source>
        <translation>Show</translation>
    </message>
    <message>
        <source>Das Passwort im Klartext zeigen</source>
        <translation>Show the password in plain text</translation>
    </message>
    <message>
        <source>Passwort</source>
        <translation>Password</translation>
    </message>
    <message>
        <source> min</source>
        <translation> min</translation>
    </message>
    <message>
        <source>Abgleich alle</source>
        <translation>Sync every</translation>
    </message>
    <message>
        <source>Verbindung prüfen</source>
        <translation>Check connection</translation>
    </message>
    <message>
        <source>Verknüpfen</source>
        <translation>Link</translation>
    </message>
    <message>
        <source>Verknüpfung lösen</source>
        <translation>Unlink</translation>
    </message>
    <message>
        <source>Verbergen</source>
        <translation>Hide</translation>
    </message>
    <message>
        <source>Prüfe …</source>
        <translation>Checking …</translation>
    </message>
    <message>
        <source>Bitte einen Benutzernamen angeben.</source>
        <translation>Please give a user name.</translation>
    </message>
    <message>
        <source>Die Verknüpfung kann nicht gespeichert werden: %1</source>
        <translation>The link cannot be saved: %1</translation>
    </message>
    <message>
        <source>Verknüpft. Kein Schlüsselbund erreichbar: das Passwort steht in der Einstellungsdatei (nur für Sie lesbar).</source>
        <translation>Linked. No keyring answered: the password is kept in the settings file (readable by you only).</translation>
    </message>
    <message>
        <source>Verknüpft; die Notizen werden jetzt abgeglichen.</source>
        <translation>Linked; the notes are being synced now.</translation>
    </message>
    <message>
        <source>Die Verknüpfung kann nicht gelöst werden.</source>
        <translation>The link cannot be removed.</translation>
    </message>
    <message>
        <source>Verknüpfung gelöst. Die Notizdatei und ihre Kopie auf dem Server bleiben erhalten.</source>
        <translation>Unlinked. The notes file and its copy on the server stay as they are.</translation>
    </message>
    <message>
        <source>Server</source>
        <translation>Server</translation>
    </message>
</context>
<context>
    <name>kestrova::TagCountsModel</name>
    <message numerus="yes">
        <source>Schlagwort %1, %n Notizen</source>
        <translation>
            <numerusform>Tag %1, %n note</numerusform>
            <numerusform>Tag %1, %n notes</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>kestrova::TrashDialog</name>
    <message>
        <source>Der Papierkorb ist leer.</source>
        <translation>The trash is empty.</translation>
    </message>
    <message>
        <source>Wiederherstellen</source>
        <translation>Restore</translation>
    </message>
    <message>
        <source>Endgültig löschen</source>
        <translation>Delete for good</translation>
    </message>
    <message>
        <source>Papierkorb leeren</source>
        <translation>Empty trash</translation>
    </message>
    <message>
        <source>Papierkorb</source>
        <translation>Trash</translation>
    </message>
    <message>
        <source>Schließen</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Entfernte Notizen bleiben %1 Tage im Papierkorb.</source>
        <translation>Removed notes stay in the trash for %1 days.</translation>
    </message>
    <message>
        <source>Diese Notiz endgültig löschen?</source>
        <translation>Delete this note for good?</translation>
    </message>
    <message>
        <source>Die Notiz im Papierkorb endgültig löschen?</source>
        <translation>Delete the note in the trash for good?</translation>
    </message>
    <message>
        <source>Alle %1 Notizen im Papierkorb endgültig löschen?</source>
        <translation>Delete all %1 notes in the trash for good?</translation>
    </message>
</context>
<context>
    <name>kestrova::TrashModel</name>
    <message>
        <source>Notiz</source>
        <translation>Note</translation>
    </message>
    <message>
        <source>Entfernt am</source>
        <translation>Removed on</translation>
    </message>
</context>
<context>
    <name>kestrova::TwoWordingsDialog</name>
    <message>
        <source>Diese Fassung behalten</source>
        <translation>Keep this version</translation>
    </message>
    <message>
        <source>Die andere behalten</source>
        <translation>Keep the other</translation>
    </message>
    <message>
        <source>Zwei Fassungen</source>
        <translation>Two versions</translation>
    </message>
    <message>
        <source>Diese Fassung (%1)</source>
        <translation>This version (%1)</translation>
    </message>
    <message>
        <source>Die andere Fassung (%1)</source>
        <translation>The other version (%1)</translation>
    </message>
    <message>
        <source>Die nicht behaltene Fassung kommt in den Verlauf der Notiz.</source>
        <translation>The version not kept goes to the note&apos;s history.</translation>
    </message>
    <message>
        <source>Abbrechen</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>kestrova::UndoActions</name>
    <message>
        <source>Rückgängig</source>
        <translation>Undo</translation>
    </message>
    <message>
        <source>Rückgängig: %1</source>
        <translation>Undo: %1</translation>
    </message>
    <message>
        <source>Wiederholen</source>
        <translation>Redo</translation>
    </message>
    <message>
        <source>Wiederholen: %1</source>
        <translation>Redo: %1</translation>
    </message>
</context>
<context>
    <name>kestrova::WpPostsTab</name>
    <message>
        <source>Fehler beim Abruf der Daten</source>
        <translation>Error while fetching the data</translation>
    </message>
    <message>
        <source>Erneut versuchen</source>
        <translation>Try again</translation>
    </message>
    <message>
        <source>Keine Beiträge gefunden.</source>
        <translation>No posts found.</translation>
    </message>
    <message>
        <source>Die Liste zeigt die ersten %1 Beiträge; %2 weitere der Seite sind ausgelassen.</source>
        <translation>The list shows the first %1 posts; %2 more from the site are left out.</translation>
    </message>
</context>
<context>
    <name>kestrova::ZoomButton</name>
    <message>
        <source>Zoom auf 100 % zurücksetzen (Strg+0)</source>
        <translation>Reset zoom to 100 % (Ctrl+0)</translation>
    </message>
    <message>
        <source>Vergrößern</source>
        <translation>Zoom in</translation>
    </message>
    <message>
        <source>Verkleinern</source>
        <translation>Zoom out</translation>
    </message>
    <message>
        <source>Originalgröße</source>
        <translation>Actual size</translation>
    </message>
    <message>
        <source>Zoom %1 %</source>
        <translation>Zoom %1 %</translation>
    </message>
</context>
</TS>
