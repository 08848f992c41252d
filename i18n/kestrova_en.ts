<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="de">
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
        <source>Löschen</source>
        <translation>Delete</translation>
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
        <source>die Umgebungsvariable %1 gibt %2 vor; ein hier gespeicherter Wert gilt erst ohne sie.</source>
        <translation>The environment variable %1 sets %2; a value saved here applies only without it.</translation>
    </message>
    <message>
        <source>die Befehlszeile %1 gibt %2 vor; ein hier gespeicherter Wert gilt erst ohne sie.</source>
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
</context>
</TS>
