/*
 * Removes entries from a notes file, either the one at a given position or those with a given id.
 * Positions count from 1 for the user and from 0 in the code; indexArgument and listMatches
 * convert between the two. An id that several entries share is not acted on without --all; the
 * matches are listed instead, with numbers that fit --index. Wrong arguments, an unknown id and an
 * ambiguous one all leave the command before saveNotes, so the file is written only after a
 * removal was carried out.
 */
#include "cli/cli.h"
#include "cli/notes_io.h"

#include <vector>

namespace kestrova::cli {

namespace {
const char* kRemoveUsage =
    "Usage: kestrova-cli remove FILE ID [--all]\n"
    "       kestrova-cli remove FILE --index N\n"
    "\n"
    "Removes the entry whose id is ID from the notes file FILE and saves FILE\n"
    "atomically. Two entries can share an id (saved in the same second for\n"
    "addresses of equal length by an older version, or merged from another\n"
    "copy): then nothing is removed, the entries with that id are listed with\n"
    "their positions and the exit code is 2. --all removes every entry with the\n"
    "id; --index N removes exactly the entry at position N, as `show` numbers\n"
    "them (1 is the newest). With both ID and --index, the entry at N must have\n"
    "the id ID.\n"
    "\n"
    "The entry goes to the trash of FILE (see trash --help). The rest of the\n"
    "list is written back entry by entry, as the app does after\n"
    "a removal: text between entries and elements that are not entries are\n"
    "dropped. Without a matching entry the command fails and FILE is not\n"
    "written. Entries that another program wrote to FILE meanwhile are kept.\n"
    "The password is FILE's name.\n";

// Positions (from 0) of the entries whose id is `id`.
std::vector<int> positionsOf(const NoteEntryList& entries, const QString& id)
{
    std::vector<int> found;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].id == id)
            found.push_back(int(i));
    }
    return found;
}

// Turns the value of --index into a position from 0. The option must be present, as its value is
// dereferenced unchecked; cmdRemove calls this only then. In a list of 5 entries, 5 gives 4 and 6
// fails.
int indexArgument(const ParsedArgs& parsed, const NoteEntryList& entries)
{
    bool ok = false;
    const int n = parsed.value(QStringLiteral("--index"))->toInt(&ok);
    // Text that is no number, 0 and negative values are wrong usage. Ruling them out first also
    // keeps the cast to an unsigned type below from turning a negative number into a huge one.
    if (!ok || n < 1)
        throw CliError(QStringLiteral("--index takes a position from 1 on, as show prints it (see remove --help)"), 2);
    if (std::size_t(n) > entries.size())
        throw CliError(QStringLiteral("there is no entry at position %1 (the list has %2)").arg(n).arg(entries.size()));
    return n - 1;
}

// Prints the positions counted from 1, so a number can be copied straight into a new call with
// --index.
void listMatches(CliContext& ctx, const NoteEntryList& entries, const std::vector<int>& positions)
{
    for (const int i : positions) {
        const EntryView v = viewOf(entries[std::size_t(i)]);
        ctx.err << "  --index " << (i + 1) << ": " << oneLine(v.address) << "  " << oneLine(v.title) << "  "
                << oneLine(v.comment) << '\n';
    }
}
} // namespace

int cmdRemove(CliContext& ctx, const QStringList& args)
{
    const QString command = QStringLiteral("remove");
    const ParsedArgs parsed = parseArgs(command, args, {"--index"}, {"--all"});
    if (parsed.help) {
        ctx.out << kRemoveUsage;
        return 0;
    }
    const bool byIndex = parsed.value(QStringLiteral("--index")).has_value();
    if (byIndex && parsed.has(QStringLiteral("--all")))
        throw CliError(QStringLiteral("--index and --all exclude each other (see remove --help)"), 2);
    // FILE alone is enough only with --index. In all other cases two arguments are expected, so
    // "FILE ID --index 3" passes and FILE without an id and without --index does not.
    if (!byIndex || parsed.positional.size() != 1)
        expectPositional(command, parsed, 2, byIndex ? QStringLiteral("FILE and at most one ID") : QStringLiteral("FILE and ID"));
    const QString path = parsed.positional[0];
    // Unset only when --index is used with FILE alone, which is why the branch without --index may
    // dereference it.
    const std::optional<QString> id = parsed.positional.size() > 1 ? std::optional(parsed.positional[1]) : std::nullopt;

    const std::unique_ptr<NotesStore> notes = openNotes(ctx, path, IfMissing::Fail);
    const NoteEntryList& entries = notes->entries();
    int count = 0;
    if (byIndex) {
        const int index = indexArgument(parsed, entries);
        // The id acts as a cross-check: if the list has shifted since it was shown, the entry now
        // at N has another id and is left alone.
        if (id && entries[std::size_t(index)].id != *id)
            throw CliError(QStringLiteral("%1: the entry at position %2 has the id %3, not %4; nothing was removed")
                               .arg(path)
                               .arg(index + 1)
                               .arg(entries[std::size_t(index)].id, *id));
        count = notes->removeEntryAt(index) ? 1 : 0;
    } else {
        const std::vector<int> positions = positionsOf(entries, *id);
        if (positions.empty())
            throw CliError(QStringLiteral("%1: no entry with the id %2").arg(path, *id));
        // Returns 2 directly instead of throwing, because the list of matches has to follow the
        // message.
        if (positions.size() > 1 && !parsed.has(QStringLiteral("--all"))) {
            ctx.err << path << ": " << positions.size() << " entries have the id " << *id
                    << "; nothing was removed. Choose one with --index N, or all with --all:\n";
            listMatches(ctx, entries, positions);
            return 2;
        }
        count = notes->removeEntriesWithId(*id);
    }

    saveNotes(*notes);
    ctx.out << "Removed " << count << (count == 1 ? " entry" : " entries");
    // With --index alone there is no id to name, and the sentence goes on with the file.
    if (id)
        ctx.out << " with the id " << *id;
    ctx.out << " from " << path << ".\n";
    return 0;
}

} // namespace kestrova::cli
