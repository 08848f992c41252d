/*
 * Prints the entries of a notes file in one of several text formats. The arguments are checked
 * before the notes file is opened, so a wrong format name costs no file access. Entries are then
 * picked by position: the page filter yields a list of positions, the tag filter narrows it in
 * place, and the entries left are copied into a new list. That list is rendered as a whole in
 * memory and written in one go. The store is read here and never saved.
 */
#include "cli/cli.h"
#include "cli/notes_io.h"
#include "cli/tag_filter.h"

#include "core/interchange/note_export.h"

#include <optional>

namespace kestrova::cli {

namespace {
const char* kExportUsage =
    "Usage: kestrova-cli export FILE --format html|json|markdown|csv|w3c [--url URL]\n"
    "                           [--tag TAG]\n"
    "\n"
    "Prints the entries of the notes file FILE on standard output, newest first:\n"
    "\n"
    "  html      the notes list document written back from its entries: the\n"
    "            outer HTML of each entry, joined with line feeds, as the app\n"
    "            stores the list after a removal (no line end is added)\n"
    "  json      a pretty-printed UTF-8 JSON array (two-space indent, ending in a\n"
    "            line feed) of objects with the members id, date, address,\n"
    "            title and comment, in this order, texts exactly as read\n"
    "  markdown  a list with one item per entry: [title](address) (date), then\n"
    "            the comment and the id; Markdown characters in the texts are\n"
    "            escaped, and only http and https addresses become links; the\n"
    "            comment's quote lines (\"> \" taken from the page) are Markdown\n"
    "            quotes, its other lines lines of text\n"
    "  csv       comma-separated values (RFC 4180, lines ended by CR LF): a\n"
    "            header line, then per entry id, created (ISO 8601), date,\n"
    "            address, title, note, quotes and tags; a field that starts\n"
    "            like a spreadsheet formula (= + - @) gets a leading '\n"
    "  w3c       a W3C Web Annotation AnnotationCollection (JSON-LD): each\n"
    "            entry an Annotation with the note as its commenting body, its\n"
    "            tags as tagging bodies, and its page as target, with a\n"
    "            TextQuoteSelector per quote; `import` reads it back\n"
    "\n"
    "With --url, only the entries of that page (as `show --url` lists them);\n"
    "with --tag, only those that carry the tag.\n"
    "\n"
    "An export is plain text: the notes are no longer encrypted in it.\n"
    "\n"
    "The password is FILE's name.\n";

} // namespace

// Renders first and writes after, decoding the exporter's bytes as UTF-8 for the text stream. A
// format name that is not known falls back to Markdown; cmdExport never gets that far with one,
// because it rejects such names itself.
void printEntriesAs(CliContext& ctx, const QString& format, const NoteEntryList& entries)
{
    const std::optional<ExportFormat> f = exportFormatNamed(format);
    ctx.out << QString::fromUtf8(exportNotes(entries, f.value_or(ExportFormat::Markdown)));
}

int cmdExport(CliContext& ctx, const QStringList& args)
{
    const QString command = QStringLiteral("export");
    const ParsedArgs parsed = parseArgs(command, args, {"--format", "--url", "--tag"});
    if (parsed.help) {
        ctx.out << kExportUsage;
        return 0;
    }
    expectPositional(command, parsed, 1, QStringLiteral("exactly one FILE"));
    const QString format = parsed.value(QStringLiteral("--format")).value_or(QString());
    // A missing --format becomes an empty string and goes through the same check as a misspelt
    // one, so both end in the same usage error.
    if (!exportFormatNamed(format))
        throw CliError(QStringLiteral("export needs --format html, json, markdown, csv or w3c (see export --help)"), 2);

    const std::unique_ptr<NotesStore> notes = openNotes(ctx, parsed.positional.first(), IfMissing::Fail);
    // These positions index notes->entries(), so the store must stay unchanged until the entries
    // are copied below.
    std::vector<std::size_t> positions = positionsOfPage(*notes, parsed.value(QStringLiteral("--url")));
    keepTagged(*notes, positions, parsed.value(QStringLiteral("--tag")));
    NoteEntryList entries;
    // Copying in the order of the positions keeps the order the filters left, which the exporter
    // then receives.
    for (std::size_t i : positions)
        entries.push_back(notes->entries()[i]);
    printEntriesAs(ctx, format, entries);
    return 0;
}

} // namespace kestrova::cli
