/*
 * Prints the stored document of one notes file. Help wins wherever it stands among the arguments,
 * and otherwise a count other than one ends with code 2. Opening and decrypting are left to
 * openNotes().
 */
#include "cli/cli.h"
#include "cli/notes_io.h"

#include <QFileInfo>

namespace kestrova::cli {

namespace {
const char* kDecryptUsage =
    "Usage: kestrova-cli decrypt FILE\n"
    "\n"
    "Prints the notes list document of the encrypted notes file FILE on standard\n"
    "output, exactly as stored (no line end is added). The password is FILE's\n"
    "name (last path component with its extension); a file with a passphrase\n"
    "also needs the passphrase (KESTROVA_NOTES_PASSPHRASE, or asked on the\n"
    "terminal).\n";
} // namespace

int cmdDecrypt(CliContext& ctx, const QStringList& args)
{
    if (args.contains(QLatin1String("--help")) || args.contains(QLatin1String("-h"))) {
        ctx.out << kDecryptUsage;
        return 0;
    }
    if (args.size() != 1)
        return fail(ctx, QStringLiteral("decrypt needs exactly one FILE (see decrypt --help)"), 2);
    const QString path = args.first();
    const std::unique_ptr<NotesStore> notes = openNotes(ctx, path, IfMissing::Fail);
    // No line end is added, so the output can go back through the encrypt command unchanged.
    ctx.out << notes->document();
    return 0;
}

} // namespace kestrova::cli
