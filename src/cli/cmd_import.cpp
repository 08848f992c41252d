/*
 * Adds annotations from a JSON source, a file or standard input, to a notes file as notes. The
 * source is read and parsed in full before the notes file is opened, so a source that cannot be
 * read or understood ends the command without touching the notes. The parsed notes are then merged
 * into the store, which reports how many were added and how many it already had. The store is
 * saved when at least one was added.
 */
#include "cli/cli.h"
#include "cli/notes_io.h"

#include "core/interchange/annotation_import.h"
#include "core/interchange/note_import.h"
#include "core/notesfile/file_bytes.h"
#include "core/notesfile/notes_file_errors.h"

#include <QFile>


namespace kestrova::cli {

namespace {
const char* kImportUsage =
    "Usage: kestrova-cli import FILE SOURCE\n"
    "\n"
    "Adds the annotations in SOURCE (\"-\" for standard input) to the notes file\n"
    "FILE as notes. SOURCE is JSON: W3C Web Annotations (an Annotation, an\n"
    "array of them, an AnnotationPage or an AnnotationCollection with its pages\n"
    "in it, as `export --format w3c` writes) or a Hypothesis export (its\n"
    "search API's {\"rows\": [...]}, its {\"annotations\": [...]} or an array of\n"
    "its annotations).\n"
    "\n"
    "Each annotation about an http or https page becomes a note of that page:\n"
    "its date and time, the page's title where the source gives it, a quote\n"
    "line (\"> \") for each quoted passage, the annotation's text, and its tags\n"
    "as hashtags. Texts are taken as plain text. The newest annotation is added\n"
    "last, so the list stays newest first. A note that the same page already\n"
    "has is not added again, so a second import of the same source adds\n"
    "nothing. Annotations of other resources (PDF files, books) are skipped\n"
    "and counted.\n"
    "\n"
    "SOURCE may be at most 64 MB and hold at most 1,000,000 annotations.\n"
    "FILE is created when it does not exist. The password is FILE's name.\n";

// Both branches keep to the limit kMaxImportBytes and report failures as CliError, so cmdImport
// needs no error handling of its own. A file that does not exist comes back as an empty optional,
// other file errors as NotesFileError, which gets the source's name put in front.
QByteArray readSource(const QString& source)
{
    if (source != QLatin1String("-")) {
        try {
            const std::optional<QByteArray> bytes = readFileBytes(source, kMaxImportBytes);
            if (!bytes)
                throw CliError(QStringLiteral("%1 does not exist").arg(source));
            return *bytes;
        } catch (const NotesFileError& e) {
            throw CliError(QStringLiteral("%1: %2").arg(source, QString::fromStdString(e.what())));
        }
    }
    QFile in;
    if (!in.open(stdin, QIODevice::ReadOnly))
        throw CliError(QStringLiteral("cannot read standard input: %1").arg(in.errorString()));
    // Asking for one byte more than the limit tells an input of exactly the limit, which is
    // accepted, from a longer one, without reading the rest. The shift by 20 in the message turns
    // bytes into MB: 67108864 gives 64.
    QByteArray data = in.read(kMaxImportBytes + 1);
    if (data.size() > kMaxImportBytes)
        throw CliError(QStringLiteral("the input is larger than %1 MB: not imported").arg(kMaxImportBytes >> 20));
    return data;
}
} // namespace

int cmdImport(CliContext& ctx, const QStringList& args)
{
    const QString command = QStringLiteral("import");
    const ParsedArgs parsed = parseArgs(command, args, {});
    if (parsed.help) {
        ctx.out << kImportUsage;
        return 0;
    }
    expectPositional(command, parsed, 2, QStringLiteral("a FILE and a SOURCE"));
    const QString path = parsed.positional.at(0);
    const QString source = parsed.positional.at(1);

    AnnotationImport read = readAnnotations(readSource(source));
    if (!read.error.isEmpty())
        throw CliError(QStringLiteral("%1: %2").arg(source, read.error));

    const std::unique_ptr<NotesStore> notes = openNotes(ctx, path, IfMissing::StartEmpty);
    // The notes are moved out of the parse result; its skipped count is a separate member and is
    // still read below.
    const ImportOutcome outcome = addImportedNotes(*notes, std::move(read.notes), QDateTime::currentDateTime());
    const int added = outcome.added;
    const int present = outcome.present;
    // When all notes were already there, added is 0 and the file is not written again.
    if (added > 0)
        saveNotes(*notes);
    // With 3 added, 1 present and 2 skipped this prints "Imported 3 notes into FILE. 1 already
    // there. 2 skipped (not about a web page, or empty)."; the counts that are 0 leave their
    // sentence out, except the first.
    ctx.out << "Imported " << added << (added == 1 ? " note" : " notes") << " into " << path << '.';
    if (present > 0)
        ctx.out << ' ' << present << " already there.";
    if (read.skipped > 0)
        ctx.out << ' ' << read.skipped << " skipped (not about a web page, or empty).";
    ctx.out << '\n';
    return 0;
}

} // namespace kestrova::cli
