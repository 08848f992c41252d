/*
 * Applies the tag options of the commands: one function narrows a list of entry positions to a
 * tag, the other checks and converts tags given as words.
 */
#include "cli/tag_filter.h"

#include "cli/cli.h"
#include "core/notes/note_tags.h"

#include <algorithm>

namespace kestrova::cli {

void keepTagged(const NotesStore& store, std::vector<std::size_t>& positions, const std::optional<QString>& tag)
{
    if (!tag)
        return;
    // Without this, an empty tag would be treated as a filter instead of a usage error.
    if (tagKey(*tag).isEmpty())
        throw CliError(QStringLiteral("--tag needs a tag"), 2);
    const NoteEntryList& entries = store.entries();
    // The order is kept: 3, 1, 0 becomes 3, 0 when entry 1 lacks the tag.
    positions.erase(std::remove_if(positions.begin(), positions.end(),
                                   [&](std::size_t i) { return !hasTag(entries[i], *tag); }),
                    positions.end());
}

// The first invalid word throws, so no partial list is returned. Duplicates stay in.
QStringList tagsGiven(const QString& command, const QStringList& given)
{
    QStringList tags;
    for (const QString& word : given) {
        if (!tagFromText(word))
            throw CliError(QStringLiteral("%1: \"%2\" is no tag (letters, digits, - and _, with a letter; "
                                          "see %1 --help)")
                               .arg(command, word),
                           2);
        tags << *tagFromText(word);
    }
    return tags;
}

} // namespace kestrova::cli
