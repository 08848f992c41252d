/*
 * Prints entries of a notes file as labelled text blocks, either the whole list or those of one
 * page or tag. cmdShow reduces the list to positions, copies the chosen entries and hands both to
 * printEntryBlocks, which search uses for its text output as well. The file is only read, so
 * nothing is saved. An empty selection is a normal result with a message of its own and exit code
 * 0, where search would return 1.
 */
#include "cli/cli.h"
#include "cli/notes_io.h"
#include "cli/tag_filter.h"

#include "core/notes/note_tags.h"

namespace kestrova::cli {

namespace {
const char* kShowUsage =
    "Usage: kestrova-cli show FILE [--url URL]\n"
    "\n"
    "Lists the entries of the notes file FILE in document order (newest first),\n"
    "one block each, a blank line between blocks:\n"
    "\n"
    "  index:   1\n"
    "  id:      14.03.2024.09.05.07.27\n"
    "  date:    14.03.2024\n"
    "  address: https://example.org/seite\n"
    "  title:   \"Startseite\"\n"
    "  comment: Gute Quelle siehe unten\n"
    "\n"
    "An entry that was given tags shows \"tags: #a #b\" after its comment\n"
    "(those and the words its comment marks with \"#\"). An edited entry\n"
    "shows \"edited: DATE\" after them; one that two\n"
    "machines edited differently also shows the other wording (\"other:\"; keep\n"
    "one with edit --keep).\n"
    "\n"
    "The index is the entry's position in the list (1 is the newest), as\n"
    "`remove --index` takes it; ids are not always unique. The title keeps the quotation marks it is stored with; line breaks in a\n"
    "text are shown as blanks. A list without entries prints\n"
    "\"Liste der Notizen ist leer.\". The password is FILE's name.\n"
    "\n"
    "With --url, only the entries of the page URL, newest first, as the app's\n"
    "browser tab counts them: scheme and host in any case, the fragment and a\n"
    "trailing slash ignored, the query kept. A page without entries prints\n"
    "\"Keine Notizen zu dieser Seite.\".\n";
} // namespace

// Prints entries[i] under the number positions[i] + 1. The positions count from 0 in the full list
// and run parallel to entries; where they are too few, the place within entries is used instead,
// so an empty vector numbers the blocks 1, 2, 3.
void printEntryBlocks(CliContext& ctx, const NoteEntryList& entries, const std::vector<std::size_t>& positions)
{
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const EntryView v = viewOf(entries[i]);
        // The separator goes before each block but the first, so the output neither starts nor
        // ends with a blank line.
        if (i > 0)
            ctx.out << '\n';
        // The addition binds tighter than <<, so position 0 prints as 1. oneLine keeps a line
        // break inside a note from looking like the start of another field.
        ctx.out << "index:   " << (i < positions.size() ? positions[i] : i) + 1 << '\n'
                << "id:      " << oneLine(v.id) << '\n'
                << "date:    " << oneLine(v.date) << '\n'
                << "address: " << oneLine(v.address) << '\n'
                << "title:   " << oneLine(v.title) << '\n'
                << "comment: " << oneLine(v.comment) << '\n';
        // The test looks at the stored tags while the list comes from tagsOf: an entry whose only
        // tags are hashtags in its comment gets no tags line.
        if (!entries[i].tags.isEmpty()) {
            // Every tag of a note that was given tags: those and its hashtags.
            QStringList tags;
            for (const QString& t : tagsOf(entries[i]))
                tags << u'#' + t;
            ctx.out << "tags:    " << tags.join(u' ') << '\n';
        }
        if (!entries[i].edited.isEmpty())
            ctx.out << "edited:  " << entries[i].edited << '\n';
        if (entries[i].hasOtherWording()) {
            // Two machines edited the note differently: both wordings stand.
            const NoteWording& other = entries[i].otherWording();
            ctx.out << "other:   " << other.date << " \"" << oneLine(other.title) << "\" " << oneLine(other.note)
                    << '\n';
        }
    }
}

int cmdShow(CliContext& ctx, const QStringList& args)
{
    const QString command = QStringLiteral("show");
    const ParsedArgs parsed = parseArgs(command, args, {"--url", "--tag"});
    if (parsed.help) {
        ctx.out << kShowUsage;
        return 0;
    }
    expectPositional(command, parsed, 1, QStringLiteral("exactly one FILE"));

    const std::unique_ptr<NotesStore> notes = openNotes(ctx, parsed.positional.first(), IfMissing::Fail);
    const std::optional<QString> url = parsed.value(QStringLiteral("--url"));
    std::vector<std::size_t> positions = positionsOfPage(*notes, url);
    const std::optional<QString> tag = parsed.value(QStringLiteral("--tag"));
    keepTagged(*notes, positions, tag);
    // The tag message is tried first: with both --url and --tag given and nothing left, the output
    // speaks of the tag even if the page had no entries to begin with.
    if (positions.empty() && tag) {
        ctx.out << "No notes with that tag.\n";
        return 0;
    }
    if (positions.empty()) {
        ctx.out << (url ? "Keine Notizen zu dieser Seite.\n" : "Liste der Notizen ist leer.\n");
        return 0;
    }
    // Copied in the order of positions, which keeps the two vectors parallel as printEntryBlocks
    // needs them.
    NoteEntryList entries;
    for (std::size_t i : positions)
        entries.push_back(notes->entries()[i]);
    printEntryBlocks(ctx, entries, positions);
    return 0;
}

} // namespace kestrova::cli
