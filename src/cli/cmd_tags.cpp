/*
 * Counts the tags in a notes file, or renames or removes one tag in all its notes. cmdTags hands
 * over to changeTagEverywhere as soon as --rename or --remove is present, and the listing itself
 * does not write. A change is saved only if at least one note was affected; the number is printed
 * either way, and 0 notes is still a success.
 */
#include "cli/cli.h"
#include "cli/notes_io.h"
#include "cli/tag_filter.h"

#include "core/notes/note_tags.h"
#include "core/store/tag_changes.h"

#include <QDateTime>

#include <nlohmann/json.hpp>

namespace kestrova::cli {

namespace {
const char* kTagsUsage =
    "Usage: kestrova-cli tags FILE [--format text|json]\n"
    "       kestrova-cli tags FILE --rename OLD NEW\n"
    "       kestrova-cli tags FILE --remove TAG\n"
    "\n"
    "Lists the tags of the notes in FILE with the number of notes that carry\n"
    "each, most used first. A note's tags are those given to it (add --tag,\n"
    "tag --add, the app's tag line) and the words it marks with \"#\"\n"
    "(\"#reise\"); tags are told apart without regard to case and diacritics,\n"
    "and each is shown as first spelled.\n"
    "\n"
    "--rename OLD NEW gives every note that carries OLD the tag NEW instead;\n"
    "--remove TAG takes TAG from every note. In a note's text \"#OLD\" becomes\n"
    "\"#NEW\", or the word without \"#\" (an edit of the text, whose wording\n"
    "before joins its history). The number of notes changed is printed.\n"
    "\n"
    "  text  one line per tag: the count, a blank, \"#\" and the tag\n"
    "  json  an array of objects with the members tag and count\n"
    "\n"
    "The password is FILE's name.\n";

// Needs at least one of --rename and --remove, which cmdTags has checked: when from is empty,
// *gone is read without a further test.
int changeTagEverywhere(CliContext& ctx, const ParsedArgs& parsed)
{
    const QString command = QStringLiteral("tags");
    const std::optional<QString> from = parsed.value(QStringLiteral("--rename"));
    const std::optional<QString> gone = parsed.value(QStringLiteral("--remove"));
    if (parsed.value(QStringLiteral("--format")) || (from && gone))
        throw CliError(QStringLiteral("tags takes one of --format, --rename and --remove (see tags --help)"), 2);
    // OLD is the value of --rename, so NEW arrives as a second positional argument: `tags FILE
    // --rename a b` leaves FILE and b. The count must be checked before at(1) is read below.
    if (from)
        expectPositional(command, parsed, 2, QStringLiteral("FILE and NEW after --rename OLD"));
    else
        expectPositional(command, parsed, 1, QStringLiteral("exactly one FILE"));
    // Both names go through tagsGiven as those of `tag --add` do, so "#a" and "a" mean the same
    // tag. The messages below put their own "#" in front.
    const QString tag = tagsGiven(command, {from ? *from : *gone}).front();
    const QString newTag = from ? tagsGiven(command, {parsed.positional.at(1)}).front() : QString();

    const QString path = parsed.positional.first();
    const std::unique_ptr<NotesStore> notes = openNotes(ctx, path, IfMissing::Fail);
    // Taken once, so that all notes changed by this run are given the same time.
    const QDateTime now = QDateTime::currentDateTime();
    const int changed = from ? renameTag(*notes, tag, newTag, now) : removeTag(*notes, tag, now);
    if (changed > 0)
        saveNotes(*notes);
    if (from)
        ctx.out << "Renamed #" << tag << " to #" << newTag << " on " << changed << (changed == 1 ? " note" : " notes");
    else
        ctx.out << "Removed #" << tag << " from " << changed << (changed == 1 ? " note" : " notes");
    ctx.out << " in " << path << ".\n";
    return 0;
}

} // namespace

int cmdTags(CliContext& ctx, const QStringList& args)
{
    const QString command = QStringLiteral("tags");
    const ParsedArgs parsed = parseArgs(command, args, {"--format", "--rename", "--remove"});
    if (parsed.help) {
        ctx.out << kTagsUsage;
        return 0;
    }
    // Has to come before the checks below, since a rename has two positional arguments and would
    // fail the test for exactly one FILE.
    if (parsed.value(QStringLiteral("--rename")) || parsed.value(QStringLiteral("--remove")))
        return changeTagEverywhere(ctx, parsed);
    expectPositional(command, parsed, 1, QStringLiteral("exactly one FILE"));
    const QString format = parsed.value(QStringLiteral("--format")).value_or(QStringLiteral("text"));
    if (format != QLatin1String("text") && format != QLatin1String("json"))
        throw CliError(QStringLiteral("tags takes --format text or json (see tags --help)"), 2);

    const std::unique_ptr<NotesStore> notes = openNotes(ctx, parsed.positional.first(), IfMissing::Fail);
    const std::vector<TagCount> counts = tagCountsOf(notes->entries());
    if (format == QLatin1String("json")) {
        // Starts as an array, so a file without tags prints [] and not null. The ordered type
        // keeps "tag" before "count"; the plain one would sort the names.
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        for (const TagCount& c : counts)
            list.push_back({{"tag", c.tag.toStdString()}, {"count", c.count}});
        // The replace handler puts U+FFFD in place of invalid UTF-8, where the default would
        // throw. The false leaves letters outside ASCII unescaped.
        ctx.out << QString::fromStdString(list.dump(2, ' ', false, nlohmann::json::error_handler_t::replace)) << '\n';
        return 0;
    }
    for (const TagCount& c : counts)
        ctx.out << c.count << " #" << c.tag << '\n';
    return 0;
}

} // namespace kestrova::cli
