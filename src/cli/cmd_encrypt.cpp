/*
 * Makes an encrypted notes file from a document on standard input. The input is read whole and
 * decoded before a store is set up, so bad input ends the command before the target is written. A
 * passphrase of an existing target is carried over, and then the document is adopted and saved
 * under the given path.
 */
#include "cli/cli.h"
#include "cli/notes_io.h"

#include "core/notesfile/utf8.h"

#include <QFile>
#include <QFileInfo>

namespace kestrova::cli {

namespace {
const char* kEncryptUsage =
    "Usage: kestrova-cli encrypt FILE\n"
    "\n"
    "Reads a notes list document (UTF-8) on standard input and writes FILE as an\n"
    "encrypted notes file. The password is FILE's name (last path component with\n"
    "its extension), so the file opens only under that name. FILE is replaced\n"
    "atomically; on any failure it is left as it was. When FILE exists and has a\n"
    "passphrase, the new file gets it too (KESTROVA_NOTES_PASSPHRASE, or asked on\n"
    "the terminal); it must open the existing file.\n";
} // namespace

int cmdEncrypt(CliContext& ctx, const QStringList& args)
{
    if (args.contains(QLatin1String("--help")) || args.contains(QLatin1String("-h"))) {
        ctx.out << kEncryptUsage;
        return 0;
    }
    if (args.size() != 1)
        return fail(ctx, QStringLiteral("encrypt needs exactly one FILE (see encrypt --help)"), 2);
    const QString path = args.first();
    // The result is not needed here; a failure to derive the password would end the command before
    // standard input is read.
    passwordOf(path);

    QFile in;
    if (!in.open(stdin, QIODevice::ReadOnly))
        return fail(ctx, QStringLiteral("cannot read standard input"));
    const QByteArray bytes = in.readAll();
    if (in.error() != QFileDevice::NoError)
        return fail(ctx, QStringLiteral("cannot read standard input: %1").arg(in.errorString()));
    // Malformed bytes are refused, since replacing them would store a document that differs from
    // the input.
    std::optional<QString> document = decodeUtf8Strict(bytes);
    if (!document)
        return fail(ctx, QStringLiteral("standard input is not valid UTF-8"));

    NotesStore notes(ctx.settings());
    // An existing file with a passphrase keeps it: the passphrase must open it.
    if (needsPassphrase(ctx, path))
        notes.setPassphrase(openNotes(ctx, path, IfMissing::Fail)->passphrase());
    notes.adoptDocument(*document);
    saveNotesAs(notes, path);
    return 0;
}

} // namespace kestrova::cli
