// Writes valid notes files, encrypted under the fuzz target's key function,
// into the folder given (the seeds of fuzz/corpus/notes_file).
//
//   kestrova_fuzz_notes_seeds fuzz/corpus/notes_file
#include "core/notes/notes_document.h"
#include "core/crypto/crypto_service.h"
#include "core/notesfile/notes_file.h"
#include "fuzz_notes_key.h"

#include <QDir>
#include <QFile>

#include <cstdio>

using namespace kestrova;

namespace {

// Truncates a file of the same name, so a new run replaces old seeds. A short write counts as a
// failure just like a file that does not open.
bool writeSeed(const QDir& dir, const char* name, const QByteArray& text)
{
    QFile f(dir.filePath(QString::fromLatin1(name)));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(text) != text.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(f.fileName()));
        return false;
    }
    return true;
}

// The salt is one byte repeated, so it is the same in each run. The key is made from the same salt
// that goes into the file, because a reader has only the stored salt to make it again.
QByteArray encrypt(const QString& document, char saltByte)
{
    const QByteArray salt(CryptoService::kSaltLength, saltByte);
    return encryptNotesDocument(document, {{1, salt, 0}, fuzz::cheapNotesKey(salt)});
}

// As encrypt(), but for the NotesFileV2 format. Here the iteration count goes both into the file
// and into the key function, and the two must agree or the seed cannot be decrypted.
QByteArray encryptV2(const QString& document, char saltByte)
{
    const QByteArray salt(CryptoService::kSaltLength, saltByte);
    return encryptNotesDocument(document, {{NotesFileV2::kVersion, salt, NotesFileV2::kIterations},
                                           fuzz::cheapNotesKeyMaterial(salt, NotesFileV2::kIterations)});
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: kestrova_fuzz_notes_seeds FOLDER\n");
        return 2;
    }
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    if (!dir.exists() && !QDir().mkpath(dir.path()))
        return 1;

    // Each entry is put in front, so the entry built last stands first and this space ends up
    // behind them all.
    QString notes = QStringLiteral(" ");
    // A fixed time keeps the entry text equal from run to run.
    const QDateTime now(QDate(2024, 3, 14), QTime(9, 5, 7));
    notes.prepend(buildNoteEntry(now, QStringLiteral("https://www.example.de/seite"), QStringLiteral("Startseite"),
                                 QStringLiteral("Gute Quelle\nsiehe unten")));
    notes.prepend(buildNoteEntry(now, QStringLiteral("https://example.org/?a=1&b=2"), std::nullopt,
                                 QString::fromUtf8("Grüße aus Köln \xf0\x9f\x98\x80")));

    // The same file with its members reordered, spaced out, and with a
    // further member: the reader's general JSON path.
    const QByteArray compact = encrypt(QStringLiteral("<div id=\"x\">kurz</div>"), 'b');
    // Works on a copy, since the compact form is a seed too. The replacements match exact text: if
    // the writer spelled its members differently, they would change nothing and report nothing.
    QByteArray spaced = compact;
    spaced.replace("{\"data\":", "{ \"extra\" : [1, null],\n  \"data\" : ").replace(",\"iv\":", ",\n  \"iv\" : ");

    // The chain stops at the first seed that fails; files written before it stay in the folder.
    bool ok = writeSeed(dir, "empty-document", encrypt(QString(), 'a'))
        && writeSeed(dir, "one-block", compact)
        && writeSeed(dir, "two-entries", encrypt(notes, 'c'))
        && writeSeed(dir, "spaced-members", spaced)
        && writeSeed(dir, "passphrase-two-entries", encryptV2(notes, 'd'))
        && writeSeed(dir, "passphrase-spaced", QByteArray(encryptV2(QStringLiteral("<div id=\"y\">z</div>"), 'e'))
                                                     .replace(",\"iv\":", ",\n  \"iv\" : "));
    return ok ? 0 : 1;
}
