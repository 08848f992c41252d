/*
 * Implements the add command, which puts one note entry at the front of a notes file. Arguments
 * are checked and the note text is fetched before the file is opened, so wrong usage ends with
 * exit code 2 and the file untouched. The store then takes the entry, the tags are put on it, and
 * a single save writes both. A note the page already holds ends the command early, with success
 * and without a save.
 */
#include "cli/cli.h"
#include "cli/note_text_input.h"
#include "cli/notes_io.h"
#include "cli/tag_filter.h"

#include "core/store/tag_changes.h"

#include <QDateTime>

namespace kestrova::cli {

namespace {
const char* kAddUsage =
    "Usage: kestrova-cli add FILE --url URL [--title TITLE] [--tag TAG]... --note-file NOTE_FILE|-\n"
    "       kestrova-cli add FILE --url URL [--title TITLE] [--tag TAG]... --note TEXT\n"
    "\n"
    "Adds a note entry to the notes file FILE, as \"Save to my Notes\" does in the\n"
    "app: the entry gets the current local date and time, the address URL, the\n"
    "page title TITLE and the note, and goes in front of the list. Its id\n"
    "is unique in the list: when another entry has the same id (saved in the\n"
    "same second for an address of equal length), \"-2\", \"-3\", ... is appended\n"
    "to its last part. Without\n"
    "--title the title is \"Kein Titel verfügbar\"; --title \"\" stores an empty\n"
    "title.\n"
    "Each --tag gives the entry a tag (see tag --help), beside the words its\n"
    "note marks with \"#\".\n"
    "\n"
    "The note: --note-file reads it from NOTE_FILE, or from standard input for\n"
    "\"-\" (UTF-8, at most 1 MiB; one line feed at the end is dropped). Use it\n"
    "for private notes: a --note TEXT stands in the command line, which every\n"
    "local user can read (ps, /proc) while the command runs. --note is for\n"
    "scripts. Line feeds in the note become line breaks of the entry; a\n"
    "backslash-n is not translated.\n"
    "\n"
    "A note that an entry of the same page already holds (the same text for an\n"
    "address of the same page) is not added again; the command says so and\n"
    "leaves FILE as it is (exit code 0 either way). The same note for another\n"
    "page is a new entry. An empty note is refused.\n"
    "FILE is created when it does not exist; a FILE that cannot be read or\n"
    "decrypted under its name is refused and left untouched. FILE is replaced\n"
    "atomically, under a lock beside it (FILE.lock); entries that another\n"
    "program (the app, another kestrova-cli) wrote to FILE meanwhile are kept.\n"
    "The password is FILE's name.\n";
} // namespace

// Returns 0 both for an added entry and for a note already there; failures leave as CliError,
// which carries the exit code.
int cmdAdd(CliContext& ctx, const QStringList& args)
{
    const QString command = QStringLiteral("add");
    const ParsedArgs parsed = parseArgs(command, args, {"--url", "--title", "--note", "--note-file"}, {}, {"--tag"});
    // Tested before the positional arguments, so that add --help works without a FILE.
    if (parsed.help) {
        ctx.out << kAddUsage;
        return 0;
    }
    expectPositional(command, parsed, 1, QStringLiteral("exactly one FILE"));
    const auto url = parsed.value(QStringLiteral("--url"));
    if (!url)
        throw CliError(QStringLiteral("add needs --url URL (see add --help)"), 2);
    const std::optional<QString> note = noteTextInput(command, parsed);
    // A missing note and an empty one are told apart: no note option leaves the optional unset,
    // while --note "" sets it to an empty text and is refused below.
    if (!note)
        throw CliError(QStringLiteral("add needs --note-file FILE, - for standard input, or --note TEXT "
                                      "(see add --help)"),
                       2);
    if (note->isEmpty())
        throw CliError(QStringLiteral("the note is empty: nothing to add"), 2);
    // Stays an optional down to addEntry, so that a missing --title and --title "" remain
    // different cases.
    const std::optional<QString> title = parsed.value(QStringLiteral("--title"));
    const QStringList tags = tagsGiven(command, parsed.all(QStringLiteral("--tag")));

    const QString path = parsed.positional.first();
    bool existed = false;
    const std::unique_ptr<NotesStore> notes = openNotes(ctx, path, IfMissing::StartEmpty, &existed);

    // One time for the entry and its tags, so the two cannot differ by a second.
    const QDateTime now = QDateTime::currentDateTime();
    // On false the command returns before saveNotes, so the file is not rewritten and tags given
    // with --tag are not applied either.
    if (!notes->addEntry(now, *url, title, *note)) {
        ctx.out << "An entry of this page in " << path << " already holds the note: nothing added.\n";
        return 0;
    }
    // Position 0 is the new entry, because addEntry puts it in front; this has to run before
    // anything else changes the list.
    if (!tags.isEmpty())
        changeTagsAt(*notes, 0, tags, {}, now);
    // The id of the new entry: unique in the list, so it may carry a suffix.
    const QString id = notes->entries().front().id;
    saveNotes(*notes);
    ctx.out << "Added entry " << id << " to " << path
            << (existed ? "." : " (new file).") << '\n';
    return 0;
}

} // namespace kestrova::cli
