/*
 * Lists or empties the trash of a notes file, and puts single notes from it back into the list.
 * Both commands address notes by their place in the same trash vector, so the index that cmdTrash
 * prints is the one cmdRestore takes. Each listed note is turned into a TrashView, whose fields
 * are parsed from the stored HTML. Emptying and restoring change the store in memory and reach the
 * file only through saveNotes.
 */
#include "cli/cli.h"
#include "cli/entry_choice.h"
#include "cli/notes_io.h"

#include <nlohmann/json.hpp>

namespace kestrova::cli {

namespace {
const char* kTrashUsage =
    "Usage: kestrova-cli trash FILE [--format text|json]\n"
    "       kestrova-cli trash FILE --empty\n"
    "\n"
    "Lists the notes in the trash of FILE, the newest removal first: removed\n"
    "notes stay there for 30 days (the setting notes/trashDays) and travel with\n"
    "the file, encrypted as its notes are. Each block shows the position (as\n"
    "`restore --index` takes it), the removal time (UTC), the entry's id, date,\n"
    "address, title and comment; json prints an array of objects with \"index\",\n"
    "\"removed\", \"id\", \"date\", \"address\", \"title\" and \"comment\". An empty\n"
    "trash prints \"Der Papierkorb ist leer.\" (json: []). --empty deletes every\n"
    "note in the trash for good and saves FILE.\n";

const char* kRestoreUsage =
    "Usage: kestrova-cli restore FILE (ID | --index N)\n"
    "\n"
    "Puts a note from the trash of FILE back into the list, where it stood,\n"
    "and saves FILE. ID is the note's id (the newest removal of that id), N\n"
    "its position as `trash` prints it. A note whose id was given to another\n"
    "note meanwhile gets an id of its own.\n";

// A trashed note ready for printing, with the removal time already as text. The text and the json
// output both start from it, so they show the same values.
struct TrashView {
    QString removed;
    EntryView entry;
};

TrashView viewOfTrashed(const TrashedNote& t)
{
    // The stored html is read like a whole notes document and its first entry is used. If none can
    // be parsed, the id kept beside it stands alone with empty fields, so an unreadable note still
    // holds its place: the one after it at index 3 stays at 3.
    NoteEntryList parsed = splitNotesDocument(t.html);
    TrashView v;
    // Converted to UTC first, so a file lists the same times in any time zone: 01:30 on 2 March at
    // UTC+2 prints as 23:30:00 on 1 March.
    v.removed = t.removed.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    v.entry = parsed.empty() ? EntryView{t.id, {}, {}, {}, {}} : viewOf(parsed.front());
    return v;
}
} // namespace

int cmdTrash(CliContext& ctx, const QStringList& args)
{
    const QString command = QStringLiteral("trash");
    const ParsedArgs parsed = parseArgs(command, args, {"--format"}, {"--empty"});
    if (parsed.help) {
        ctx.out << kTrashUsage;
        return 0;
    }
    expectPositional(command, parsed, 1, QStringLiteral("exactly one FILE"));
    const QString format = parsed.value(QStringLiteral("--format")).value_or(QStringLiteral("text"));
    if (format != QLatin1String("text") && format != QLatin1String("json"))
        throw CliError(QStringLiteral("trash takes --format text or json (see trash --help)"), 2);
    const QString path = parsed.positional.first();
    const std::unique_ptr<NotesStore> notes = openNotes(ctx, path, IfMissing::Fail);
    // The format was checked above even though it is not used here, so `--empty --format xml` is
    // refused before anything is deleted.
    if (parsed.has(QStringLiteral("--empty"))) {
        // Emptying a trash that holds nothing returns 0 and leaves the file unwritten.
        const int n = notes->emptyTrash();
        if (n > 0)
            saveNotes(*notes);
        ctx.out << "Deleted " << n << (n == 1 ? " note" : " notes") << " from the trash of " << path << ".\n";
        return 0;
    }
    const std::vector<TrashedNote>& trash = notes->kept().trash;
    // Handled before the test for an empty trash, so json prints [] there and not a sentence that
    // a parser would reject.
    if (format == QLatin1String("json")) {
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        for (std::size_t i = 0; i < trash.size(); ++i) {
            const TrashView v = viewOfTrashed(trash[i]);
            list.push_back({{"index", i + 1},
                            {"removed", v.removed.toStdString()},
                            {"id", v.entry.id.toStdString()},
                            {"date", v.entry.date.toStdString()},
                            {"address", v.entry.address.toStdString()},
                            {"title", v.entry.title.toStdString()},
                            {"comment", v.entry.comment.toStdString()}});
        }
        ctx.out << QString::fromStdString(list.dump(2)) << '\n';
        return 0;
    }
    if (trash.empty()) {
        ctx.out << "Der Papierkorb ist leer.\n";
        return 0;
    }
    for (std::size_t i = 0; i < trash.size(); ++i) {
        const TrashView v = viewOfTrashed(trash[i]);
        if (i > 0)
            ctx.out << '\n';
        // oneLine flattens the note's own texts; the removal time has a fixed form without line
        // breaks. The json output keeps the breaks, escaped.
        ctx.out << "index:   " << i + 1 << '\n'
                << "removed: " << v.removed << '\n'
                << "id:      " << oneLine(v.entry.id) << '\n'
                << "date:    " << oneLine(v.entry.date) << '\n'
                << "address: " << oneLine(v.entry.address) << '\n'
                << "title:   " << oneLine(v.entry.title) << '\n'
                << "comment: " << oneLine(v.entry.comment) << '\n';
    }
    return 0;
}

int cmdRestore(CliContext& ctx, const QStringList& args)
{
    const QString command = QStringLiteral("restore");
    const ParsedArgs parsed = parseArgs(command, args, {"--index"});
    if (parsed.help) {
        ctx.out << kRestoreUsage;
        return 0;
    }
    const std::optional<QString> index = parsed.value(QStringLiteral("--index"));
    // The last comparison refuses both or neither: two arguments with --index compare true with
    // true, FILE alone without it false with false.
    if (parsed.positional.isEmpty() || parsed.positional.size() > 2 || (parsed.positional.size() == 2) == index.has_value())
        throw CliError(QStringLiteral("restore takes FILE and either ID or --index N (see restore --help)"), 2);
    const QString path = parsed.positional.first();
    const std::unique_ptr<NotesStore> notes = openNotes(ctx, path, IfMissing::Fail);
    // Refers into the store, which restoreTrashedAt changes below, so it is read only before that
    // call.
    const std::vector<TrashedNote>& trash = notes->kept().trash;
    int at = -1;
    if (index) {
        at = chosenPosition(command, *index, trash.size(), QStringLiteral("note in the trash"));
    } else {
        // Stops at the first match. The newest removal comes first, so an id that was removed
        // twice brings back the later one; chosenEntry treats a shared id as an error, this does
        // not.
        for (std::size_t i = 0; i < trash.size() && at < 0; ++i) {
            if (trash[i].id == parsed.positional[1])
                at = int(i);
        }
        if (at < 0)
            throw CliError(QStringLiteral("%1: no note with the id %2 in the trash").arg(path, parsed.positional[1]));
    }
    // Gives the note's place from 0 in the list, or a negative number when nothing was restored.
    // The throw comes before saveNotes, so FILE stays as it was.
    const int position = notes->restoreTrashedAt(at);
    if (position < 0)
        throw CliError(QStringLiteral("%1: the note in the trash cannot be read; nothing was restored").arg(path));
    // Read back from the list and not from the arguments, because the note may have been given a
    // new id.
    const QString id = notes->entries()[std::size_t(position)].id;
    saveNotes(*notes);
    ctx.out << "Restored entry " << id << " at position " << position + 1 << " in " << path << ".\n";
    return 0;
}

} // namespace kestrova::cli
