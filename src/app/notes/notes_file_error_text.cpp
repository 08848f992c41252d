#include "app/notes/notes_file_error_text.h"

#include "core/notesfile/file_bytes.h"

#include <QCoreApplication>

namespace kestrova {

namespace {

QString renameHint()
{
    return QCoreApplication::translate(
        "NotesFileError", "Der Name der Datei ist Teil ihres Schlüssels: Unter einem neuen Namen lässt sie sich nicht "
                          "lesen. Geben Sie ihr den alten Namen zurück; zum Umbenennen dient „kestrova-cli rename ALT "
                          "NEU“.");
}

// The part after "prefix", or a null text when `error` does not start with it.
QString after(const QString& error, QLatin1StringView prefix)
{
    return error.startsWith(prefix) ? error.mid(prefix.size()) : QString();
}

} // namespace

QString notesFileErrorText(const QString& error)
{
    using namespace Qt::StringLiterals;
    // untranslated: the store's text
    if (error.startsWith("wrong key"_L1) || error == "decrypted text is not valid UTF-8"_L1)
        return QCoreApplication::translate(
            "NotesFileError", "Falscher Schlüssel oder beschädigte Datei.") + u' ' + renameHint();
    if (error.startsWith("wrong passphrase"_L1)) // untranslated: the store's text
        return QCoreApplication::translate("NotesFileError", "Passphrase falsch oder Datei verändert.");
    if (error.startsWith("damaged file"_L1)) // untranslated: the store's text
        return QCoreApplication::translate("NotesFileError", "Die Datei ist beschädigt.");
    if (error == "cannot read the file: it is a directory"_L1) // untranslated: the store's text
        return QCoreApplication::translate("NotesFileError", "Der Pfad ist ein Ordner, keine Datei.");
    // untranslated: the store's text
    if (error.startsWith("cannot read the file: it is not a regular file"_L1))
        return QCoreApplication::translate("NotesFileError", "Der Pfad nennt keine gewöhnliche Datei, sondern eine "
                                                             "Pipe, ein Gerät oder einen Socket.");
    // untranslated: the store's text
    if (error.startsWith("cannot read the file: it is larger than "_L1))
        return QCoreApplication::translate("NotesFileError", "Die Datei ist größer als %1 MB, die Grenze für eine "
                                                             "Notizdatei.")
            .arg(kMaxNotesFileBytes / (1024 * 1024));
    // untranslated: the store's text
    if (const QString why = after(error, "cannot read the file: "_L1); !why.isNull())
        return QCoreApplication::translate("NotesFileError", "Die Datei kann nicht gelesen werden (%1).").arg(why);
    if (error.startsWith("the file on disk cannot be read"_L1)) // untranslated: the store's text
        return QCoreApplication::translate("NotesFileError", "Die Datei auf dem Datenträger lässt sich nicht lesen; "
                                                             "sie wurde weder zusammengeführt noch überschrieben.");
    if (error.startsWith("the file is locked"_L1)) // untranslated: the store's text
        return QCoreApplication::translate("NotesFileError", "Die Datei ist von einem anderen Programm gesperrt.");
    // untranslated: the store's text
    if (const QString why = after(error, "cannot write the file: "_L1); !why.isNull())
        return QCoreApplication::translate(
            "NotesFileError", "Die Datei kann nicht geschrieben werden (%1).").arg(why);
    // untranslated: the store's text
    if (error.startsWith("not valid JSON"_L1) || error.startsWith("not a notes file"_L1)
        || error == "not a JSON object"_L1) // untranslated: the store's text
        return QCoreApplication::translate("NotesFileError", "Die Datei ist keine Notizdatei.");
    // untranslated: the store's text
    if (error.endsWith(" bytes"_L1) || error.startsWith("iteration count"_L1) || error == "data is empty"_L1)
        return QCoreApplication::translate("NotesFileError", "Die Datei ist beschädigt oder keine Notizdatei.");
    if (error == "no passphrase was given"_L1) // untranslated: the store's text
        return QCoreApplication::translate("NotesFileError", "Keine Passphrase eingegeben.");
    if (error == "the path names no file"_L1) // untranslated: the store's text
        return QCoreApplication::translate("NotesFileError", "Der Pfad nennt keine Datei.");
    return error;
}

} // namespace kestrova
