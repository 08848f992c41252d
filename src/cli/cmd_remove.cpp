#include "cli/cli.h"
#include "cli/notes_io.h"

#include <algorithm>

namespace kestrova::cli {

namespace {
const char* kRemoveUsage =
    "Usage: kestrova-cli remove FILE ID\n"
    "\n"
    "Removes every entry whose id is ID from the notes file FILE (two entries\n"
    "saved in the same second for addresses of equal length share an id; both\n"
    "go) and saves FILE atomically. The rest of the list is written back entry\n"
    "by entry, as the app does after a removal: text between entries and\n"
    "elements that are not entries are dropped. Without an entry ID the command\n"
    "fails and FILE is not written. Entries that another program wrote to FILE\n"
    "meanwhile are kept. The password is FILE's name.\n";
} // namespace

int cmdRemove(CliContext& ctx, const QStringList& args)
{
    const QString command = QStringLiteral("remove");
    const ParsedArgs parsed = parseArgs(command, args, {});
    if (parsed.help) {
        ctx.out << kRemoveUsage;
        return 0;
    }
    expectPositional(command, parsed, 2, QStringLiteral("FILE and ID"));
    const QString path = parsed.positional[0];
    const QString id = parsed.positional[1];

    const std::unique_ptr<NotesStore> notes = openNotes(ctx, path, IfMissing::Fail);
    const int count = notes->removeEntriesWithId(id);
    if (count == 0)
        throw CliError(QStringLiteral("%1: no entry with the id %2").arg(path, id));

    saveNotes(*notes);
    ctx.out << "Removed " << count << (count == 1 ? " entry" : " entries") << " with the id " << id << " from "
            << path << ".\n";
    return 0;
}

} // namespace kestrova::cli
