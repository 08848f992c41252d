/*
 * Adds tags to one entry of a notes file and takes tags from it, then prints the tags it carries
 * afterwards. The tag options are checked before the file is opened; chosenEntry turns the id or
 * --index into a position, and changeTagsAt edits the entry there in memory. The file is written
 * only when that call reports a change, so repeating a command leaves it untouched.
 */
#include "cli/cli.h"
#include "cli/entry_choice.h"
#include "cli/notes_io.h"
#include "cli/tag_filter.h"

#include "core/notes/note_tags.h"
#include "core/store/tag_changes.h"

#include <QDateTime>

namespace kestrova::cli {

namespace {
const char* kTagUsage =
    "Usage: kestrova-cli tag FILE (ID | --index N) [--add TAG]... [--remove TAG]...\n"
    "\n"
    "Gives the entry whose id is ID (or the entry at position N, as `show`\n"
    "numbers them) the tags given with --add and takes those given with\n"
    "--remove from it; each option may be given more than once. A tag is a\n"
    "word of letters, digits, \"-\" and \"_\" with at least one letter, at most\n"
    "64 characters, given with or without \"#\"; tags are told apart without\n"
    "regard to case and diacritics. A tag that the note's text marks as\n"
    "\"#tag\" is removed there too: the word stays, without its \"#\" (an edit\n"
    "of the text, whose wording before joins its history). The entry keeps\n"
    "its id, address, date and place. The note's tags are printed afterwards.\n"
    "FILE is saved atomically; tags another program gave or took meanwhile\n"
    "are kept. The password is FILE's name.\n";
} // namespace

int cmdTag(CliContext& ctx, const QStringList& args)
{
    const QString command = QStringLiteral("tag");
    const ParsedArgs parsed = parseArgs(command, args, {"--index"}, {}, {"--add", "--remove"});
    if (parsed.help) {
        ctx.out << kTagUsage;
        return 0;
    }
    const QStringList add = tagsGiven(command, parsed.all(QStringLiteral("--add")));
    const QStringList remove = tagsGiven(command, parsed.all(QStringLiteral("--remove")));
    if (add.isEmpty() && remove.isEmpty())
        throw CliError(QStringLiteral("tag needs --add TAG and/or --remove TAG (see tag --help)"), 2);
    // Catches only a missing FILE, which is needed to open the store. That exactly one of ID and
    // --index is given is checked by chosenEntry.
    if (parsed.positional.isEmpty())
        throw CliError(QStringLiteral("tag takes FILE and either ID or --index N (see tag --help)"), 2);
    const QString path = parsed.positional.first();
    const std::unique_ptr<NotesStore> notes = openNotes(ctx, path, IfMissing::Fail);
    const int index = chosenEntry(command, parsed, notes->entries(), path);
    const bool changed = changeTagsAt(*notes, index, add, remove, QDateTime::currentDateTime());
    // Bound after the change, so the tags read from it are the new ones. The id and the tags are
    // copied out before saveNotes, and the messages do not rely on the reference outliving the
    // save.
    const NoteEntry& entry = notes->entries()[std::size_t(index)];
    const QString id = entry.id;
    QStringList shown;
    // tagsOf also covers the hashtags in the note's text, so the list can show a tag that was not
    // given with --add.
    for (const QString& t : tagsOf(entry))
        shown << u'#' + t;
    if (!changed) {
        ctx.out << "The entry's tags are so already: nothing changed.\n";
    } else {
        saveNotes(*notes);
        ctx.out << "Tagged entry " << id << " in " << path << ".\n";
    }
    ctx.out << "tags: " << (shown.isEmpty() ? QStringLiteral("(none)") : shown.join(u' ')) << '\n';
    return 0;
}

} // namespace kestrova::cli
