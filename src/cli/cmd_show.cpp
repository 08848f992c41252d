#include "cli/cli.h"
#include "cli/notes_io.h"

namespace kestrova::cli {

namespace {
const char* kShowUsage =
    "Usage: kestrova-cli show FILE [--url URL]\n"
    "\n"
    "Lists the entries of the notes file FILE in document order (newest first),\n"
    "one block each, a blank line between blocks:\n"
    "\n"
    "  id:      14.03.2024.09.05.07.27\n"
    "  date:    14.03.2024\n"
    "  address: https://example.org/seite\n"
    "  title:   \"Startseite\"\n"
    "  comment: Gute Quelle siehe unten\n"
    "\n"
    "The title keeps the quotation marks it is stored with; line breaks in a\n"
    "text are shown as blanks. A list without entries prints\n"
    "\"Liste der Notizen ist leer.\". The password is FILE's name.\n"
    "\n"
    "With --url, only the entries of the page URL, newest first, as the app's\n"
    "browser tab counts them: scheme and host in any case, the fragment and a\n"
    "trailing slash ignored, the query kept. A page without entries prints\n"
    "\"Keine Notizen zu dieser Seite.\".\n";
} // namespace

void printEntryBlocks(CliContext& ctx, const NoteEntryList& entries)
{
    bool first = true;
    for (const NoteEntry& entry : entries) {
        const EntryView v = viewOf(entry);
        if (!first)
            ctx.out << '\n';
        first = false;
        ctx.out << "id:      " << oneLine(v.id) << '\n'
                << "date:    " << oneLine(v.date) << '\n'
                << "address: " << oneLine(v.address) << '\n'
                << "title:   " << oneLine(v.title) << '\n'
                << "comment: " << oneLine(v.comment) << '\n';
    }
}

int cmdShow(CliContext& ctx, const QStringList& args)
{
    const QString command = QStringLiteral("show");
    const ParsedArgs parsed = parseArgs(command, args, {"--url"});
    if (parsed.help) {
        ctx.out << kShowUsage;
        return 0;
    }
    expectPositional(command, parsed, 1, QStringLiteral("exactly one FILE"));

    const std::unique_ptr<NotesStore> notes = openNotes(ctx, parsed.positional.first(), IfMissing::Fail);
    const std::optional<QString> url = parsed.value(QStringLiteral("--url"));
    const NoteEntryList entries = entriesOfPage(*notes, url);
    if (entries.empty()) {
        ctx.out << (url ? "Keine Notizen zu dieser Seite.\n" : "Liste der Notizen ist leer.\n");
        return 0;
    }
    printEntryBlocks(ctx, entries);
    return 0;
}

} // namespace kestrova::cli
