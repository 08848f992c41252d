/*
 * Searches one notes file for entries that contain the words of a query and prints the matches as
 * text, JSON or Markdown. The arguments are checked before the file is opened; then the page and
 * tag options narrow a list of entry positions, and the word match runs over what remains. Matches
 * are kept in two parallel lists, the entries and their positions in the whole file, because the
 * text printer numbers blocks by file position. The exit code tells whether anything matched.
 */
#include "cli/cli.h"
#include "cli/notes_io.h"
#include "cli/tag_filter.h"

#include "core/notes/note_search.h"

namespace kestrova::cli {

namespace {
const char* kSearchUsage =
    "Usage: kestrova-cli search FILE QUERY [--format text|json|markdown] [--url URL]\n"
    "\n"
    "Prints the entries of the notes file FILE that match QUERY, in document\n"
    "order (newest first): as `show` does (text, the default) or as `export`\n"
    "does (json, markdown).\n"
    "\n"
    "An entry matches when every word of QUERY occurs in its title, address,\n"
    "comment or date, ignoring case and diacritics (\"koln\" finds \"Köln\",\n"
    "\"GRÜSSE\" finds \"Grüße\"), as the search of the notes tab does. With\n"
    "--url, only among the entries of that page (as `show --url` lists them).\n"
    "\n"
    "Exit status: 0 when at least one entry matches, 1 when none does (text and\n"
    "markdown print nothing then, json prints []), 2 for wrong usage (also a\n"
    "QUERY without a word) or a file that cannot be read or decrypted.\n"
    "The password is FILE's name.\n";
} // namespace

int cmdSearch(CliContext& ctx, const QStringList& args)
{
    const QString command = QStringLiteral("search");
    const ParsedArgs parsed = parseArgs(command, args, {"--format", "--url", "--tag"});
    if (parsed.help) {
        ctx.out << kSearchUsage;
        return 0;
    }
    expectPositional(command, parsed, 2, QStringLiteral("a FILE and a QUERY"));
    const QString format = parsed.value(QStringLiteral("--format")).value_or(QStringLiteral("text"));
    if (format != QLatin1String("text") && format != QLatin1String("json") && format != QLatin1String("markdown"))
        throw CliError(QStringLiteral("search takes --format text, json or markdown (see search --help)"), 2);

    // A query without a word would match every entry.
    const QStringList words = searchWords(parsed.positional.at(1));
    if (words.isEmpty())
        throw CliError(QStringLiteral("the query is empty: give at least one word to search for (see search --help)"), 2);

    // As grep: a file that cannot be read is 2, not "no match".
    std::unique_ptr<NotesStore> notes;
    try {
        notes = openNotes(ctx, parsed.positional.first(), IfMissing::Fail);
    } catch (const CliError& e) {
        throw CliError(e.message(), 2);
    }
    NoteEntryList found;
    std::vector<std::size_t> positions;
    const NoteEntryList& entries = notes->entries();
    // Both filters work on positions from 0 into entries, not on copies, so an entry's place in
    // the file survives the narrowing.
    std::vector<std::size_t> candidates = positionsOfPage(*notes, parsed.value(QStringLiteral("--url")));
    keepTagged(*notes, candidates, parsed.value(QStringLiteral("--tag")));
    for (std::size_t i : candidates) {
        if (noteMatches(entries[i], words)) {
            // The two lists must grow together: matches at positions 1 and 4 are printed with
            // index 2 and 5, the numbers that `--index` takes, and not as 1 and 2.
            found.push_back(entries[i]);
            positions.push_back(i);
        }
    }
    // Only the text blocks carry an index, so the other formats get no positions. The printer is
    // called for an empty result too, which is how json still prints its [].
    if (format == QLatin1String("text"))
        printEntryBlocks(ctx, found, positions);
    else
        printEntriesAs(ctx, format, found);
    return found.empty() ? 1 : 0;
}

} // namespace kestrova::cli
