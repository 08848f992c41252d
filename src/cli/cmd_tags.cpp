#include "cli/cli.h"
#include "cli/notes_io.h"

#include "core/notes/note_tags.h"

#include <nlohmann/json.hpp>

namespace kestrova::cli {

namespace {
const char* kTagsUsage =
    "Usage: kestrova-cli tags FILE [--format text|json]\n"
    "\n"
    "Lists the tags of the notes in FILE with the number of notes that carry\n"
    "each, most used first. A tag is a word marked with \"#\" in a note\n"
    "(\"#reise\"); tags are told apart without regard to case and diacritics,\n"
    "and each is shown as first spelled.\n"
    "\n"
    "  text  one line per tag: the count, a blank, \"#\" and the tag\n"
    "  json  an array of objects with the members tag and count\n"
    "\n"
    "The password is FILE's name.\n";
} // namespace

int cmdTags(CliContext& ctx, const QStringList& args)
{
    const QString command = QStringLiteral("tags");
    const ParsedArgs parsed = parseArgs(command, args, {"--format"});
    if (parsed.help) {
        ctx.out << kTagsUsage;
        return 0;
    }
    expectPositional(command, parsed, 1, QStringLiteral("exactly one FILE"));
    const QString format = parsed.value(QStringLiteral("--format")).value_or(QStringLiteral("text"));
    if (format != QLatin1String("text") && format != QLatin1String("json"))
        throw CliError(QStringLiteral("tags takes --format text or json (see tags --help)"), 2);

    const std::unique_ptr<NotesStore> notes = openNotes(ctx, parsed.positional.first(), IfMissing::Fail);
    const std::vector<TagCount> counts = tagCountsOf(notes->entries());
    if (format == QLatin1String("json")) {
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        for (const TagCount& c : counts)
            list.push_back({{"tag", c.tag.toStdString()}, {"count", c.count}});
        ctx.out << QString::fromStdString(list.dump(2, ' ', false, nlohmann::json::error_handler_t::replace)) << '\n';
        return 0;
    }
    for (const TagCount& c : counts)
        ctx.out << c.count << " #" << c.tag << '\n';
    return 0;
}

} // namespace kestrova::cli
