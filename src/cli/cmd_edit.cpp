/*
 * Implements the edit and history commands on a single entry, chosen by id or by position. Both
 * follow one path: check the options, open the file, let chosenEntry turn the arguments into an
 * index, then work on the store at that index. Edit changes the wording or, with --keep, settles
 * an entry that holds two wordings, and saves only when the store reports a change. History only
 * reads and prints the earlier wordings as text or JSON.
 */
#include "cli/cli.h"
#include "cli/entry_choice.h"
#include "cli/note_text_input.h"
#include "cli/notes_io.h"
#include "core/notes/note_wording.h"

#include <QDateTime>

#include <nlohmann/json.hpp>

namespace kestrova::cli {

namespace {
const char* kEditUsage =
    "Usage: kestrova-cli edit FILE (ID | --index N) [--note-file NOTE_FILE|-] [--title TEXT]\n"
    "       kestrova-cli edit FILE (ID | --index N) [--note TEXT] [--title TEXT]\n"
    "       kestrova-cli edit FILE (ID | --index N) --keep own|other\n"
    "\n"
    "Gives the entry whose id is ID (or the entry at position N, as `show`\n"
    "numbers them) a new note text and/or page title, as \"Bearbeiten\" does in\n"
    "the app. The entry keeps its id, address, date and place in the list and\n"
    "shows today as its edit date (\"bearbeitet am\"); its wording before joins\n"
    "its history (see history --help; the last 10 are kept). Line feeds in TEXT\n"
    "become line breaks. An entry whose id another entry shares gets an id of\n"
    "its own. Nothing to change (the same wording) leaves FILE as it is.\n"
    "--note-file reads the new note from NOTE_FILE, or from standard input for\n"
    "\"-\" (UTF-8, at most 1 MiB; one line feed at the end is dropped), as add\n"
    "does: use it for private notes, since a --note TEXT stands in the command\n"
    "line, which every local user can read while the command runs. FILE is\n"
    "saved atomically; what another program wrote to it meanwhile is kept, and\n"
    "a note that the other program edited differently keeps both wordings\n"
    "(show prints the other one as \"other:\"). --keep own|other keeps one of\n"
    "the two; the other joins the history.\n";

const char* kHistoryUsage =
    "Usage: kestrova-cli history FILE (ID | --index N) [--format text|json]\n"
    "\n"
    "Prints the earlier wordings of an entry, newest first (at most 10), each\n"
    "with the date it was written: one block per wording (index, date, title,\n"
    "note), or a JSON array of objects with \"index\", \"date\", \"title\" and\n"
    "\"note\". An entry that was never edited prints \"Keine früheren\n"
    "Fassungen.\" (json: []).\n";

// The --keep branch of edit. It checks for itself that FILE was given, because cmdEdit hands over
// before its own check.
int keepWording(CliContext& ctx, const ParsedArgs& parsed, const QString& keep)
{
    if (keep != QLatin1String("own") && keep != QLatin1String("other"))
        throw CliError(QStringLiteral("--keep takes own or other (see edit --help)"), 2);
    // Tests whether the options were given, not what they hold, so --title "" clashes with --keep
    // as well.
    if (parsed.value(QStringLiteral("--note")) || parsed.value(QStringLiteral("--note-file"))
        || parsed.value(QStringLiteral("--title")))
        throw CliError(QStringLiteral("--keep goes without --note, --note-file and --title (see edit --help)"), 2);
    // Guards the call of first() below, which must not be made on an empty list. Whether ID and
    // --index fit together is left to chosenEntry.
    if (parsed.positional.isEmpty())
        throw CliError(QStringLiteral("edit takes FILE and either ID or --index N (see edit --help)"), 2);
    const QString path = parsed.positional.first();
    const std::unique_ptr<NotesStore> notes = openNotes(ctx, path, IfMissing::Fail);
    const int index = chosenEntry(QStringLiteral("edit"), parsed, notes->entries(), path);
    // No code is given, so this ends with 1: the command line was right, but the entry has no
    // second wording to choose from. Nothing has been saved at this point.
    if (!notes->keepWordingAt(index, keep == QLatin1String("other"), QDateTime::currentDateTime()))
        throw CliError(QStringLiteral("%1: the entry has one wording only; nothing to keep").arg(path));
    saveNotes(*notes);
    ctx.out << "Kept the " << keep << " wording of entry " << notes->entries()[std::size_t(index)].id << " in "
            << path << ".\n";
    return 0;
}
} // namespace

int cmdEdit(CliContext& ctx, const QStringList& args)
{
    const QString command = QStringLiteral("edit");
    const ParsedArgs parsed = parseArgs(command, args, {"--index", "--note", "--note-file", "--title", "--keep"});
    if (parsed.help) {
        ctx.out << kEditUsage;
        return 0;
    }
    // Comes before noteTextInput, so a --keep combined with --note-file - is refused without
    // waiting for standard input.
    if (const std::optional<QString> keep = parsed.value(QStringLiteral("--keep")))
        return keepWording(ctx, parsed, *keep);
    const std::optional<QString> note = noteTextInput(command, parsed);
    const std::optional<QString> title = parsed.value(QStringLiteral("--title"));
    // One of the two is enough. The one not given stays an unset optional and is handed to the
    // store as such.
    if (!note && !title)
        throw CliError(
            QStringLiteral("edit needs --note-file FILE (- for standard input), --note TEXT and/or --title TEXT "
                           "(see edit --help)"),
            2);
    // Only a note that was given and is empty is refused. An empty title passes, since --title ""
    // is a value of its own.
    if (note && note->isEmpty())
        throw CliError(QStringLiteral("the note is empty; to remove an entry use remove"), 2);
    if (parsed.positional.isEmpty())
        throw CliError(QStringLiteral("edit takes FILE and either ID or --index N (see edit --help)"), 2);
    const QString path = parsed.positional.first();
    const std::unique_ptr<NotesStore> notes = openNotes(ctx, path, IfMissing::Fail);
    const int index = chosenEntry(command, parsed, notes->entries(), path);
    // Title comes before note, and both are optionals of the same type, so swapping them would
    // compile without a warning. On false the command returns with 0 and without a save.
    if (!notes->editEntryAt(index, QDateTime::currentDateTime(), title, note)) {
        ctx.out << "The entry already reads so: nothing changed.\n";
        return 0;
    }
    // Read after the edit, not before: an entry that shared its id with another gets a new one
    // while being edited, and the message has to name the id that is now in the file.
    const QString id = notes->entries()[std::size_t(index)].id;
    saveNotes(*notes);
    ctx.out << "Edited entry " << id << " in " << path << ".\n";
    return 0;
}

// Does not call saveNotes, so the notes in FILE stay as they are. Format and FILE are checked
// first, so wrong usage is reported before the notes are opened.
int cmdHistory(CliContext& ctx, const QStringList& args)
{
    const QString command = QStringLiteral("history");
    const ParsedArgs parsed = parseArgs(command, args, {"--index", "--format"});
    if (parsed.help) {
        ctx.out << kHistoryUsage;
        return 0;
    }
    const QString format = parsed.value(QStringLiteral("--format")).value_or(QStringLiteral("text"));
    if (format != QLatin1String("text") && format != QLatin1String("json"))
        throw CliError(QStringLiteral("history takes --format text or json (see history --help)"), 2);
    if (parsed.positional.isEmpty())
        throw CliError(QStringLiteral("history takes FILE and either ID or --index N (see history --help)"), 2);
    const QString path = parsed.positional.first();
    const std::unique_ptr<NotesStore> notes = openNotes(ctx, path, IfMissing::Fail);
    const int index = chosenEntry(command, parsed, notes->entries(), path);
    const std::vector<NoteWording> history = notes->historyAt(index);
    // The ordered type keeps the members as written here: index, date, title, note. Starting from
    // array() matters for an entry without history, which then prints [] and not null. The library
    // expects UTF-8, which toStdString delivers.
    if (format == QLatin1String("json")) {
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        for (std::size_t i = 0; i < history.size(); ++i)
            list.push_back({{"index", i + 1},
                            {"date", history[i].date.toStdString()},
                            {"title", history[i].title.toStdString()},
                            {"note", history[i].note.toStdString()}});
        ctx.out << QString::fromStdString(list.dump(2)) << '\n';
        return 0;
    }
    // Reached for text only, as the json branch has returned. An empty history is a normal answer,
    // so the exit code is 0.
    if (history.empty()) {
        ctx.out << "Keine früheren Fassungen.\n";
        return 0;
    }
    // The blank line goes in front of every block but the first, so none trails at the end. Index
    // counts from 1, as in the JSON. Title and note pass through oneLine to keep each on its row,
    // whereas the JSON holds them unchanged.
    for (std::size_t i = 0; i < history.size(); ++i) {
        if (i > 0)
            ctx.out << '\n';
        ctx.out << "index: " << i + 1 << '\n'
                << "date:  " << history[i].date << '\n'
                << "title: " << oneLine(history[i].title) << '\n'
                << "note:  " << oneLine(history[i].note) << '\n';
    }
    return 0;
}

} // namespace kestrova::cli
