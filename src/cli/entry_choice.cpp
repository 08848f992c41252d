/*
 * Turns an id or a position typed by the user into a place from 0, or throws a CliError.
 * chosenEntry accepts exactly one of the two, leaves a position to chosenPosition and searches the
 * ids itself; restore calls chosenPosition directly for the trash.
 */
#include "cli/entry_choice.h"

namespace kestrova::cli {

int chosenPosition(const QString& command, const QString& value, std::size_t count, const QString& what)
{
    bool ok = false;
    // Text, fractions and numbers too large for an int all clear ok. Refusing n below 1 also keeps
    // the cast below from wrapping.
    const int n = value.toInt(&ok);
    if (!ok || n < 1)
        throw CliError(QStringLiteral("--index takes a position from 1 on (see %1 --help)").arg(command), 2);
    // With a count of 3, position 3 returns 2 and 4 is refused; an empty list refuses every
    // position.
    if (std::size_t(n) > count)
        throw CliError(QStringLiteral("there is no %1 at position %2 (there are %3)").arg(what).arg(n).arg(count));
    return n - 1;
}

int chosenEntry(const QString& command, const ParsedArgs& parsed, const NoteEntryList& entries, const QString& path)
{
    const std::optional<QString> index = parsed.value(QStringLiteral("--index"));
    const bool byId = parsed.positional.size() == 2;
    if (parsed.positional.size() > 2 || parsed.positional.isEmpty() || byId == index.has_value())
        throw CliError(QStringLiteral("%1 takes FILE and either ID or --index N (see %1 --help)").arg(command), 2);
    if (index)
        return chosenPosition(command, *index, entries.size(), QStringLiteral("entry"));
    const QString& id = parsed.positional[1];
    // Collects every match, since taking the first of several could change the wrong note.
    std::vector<int> found;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].id == id)
            found.push_back(int(i));
    }
    if (found.empty())
        throw CliError(QStringLiteral("%1: no entry with the id %2").arg(path, id));
    if (found.size() > 1) {
        QString list;
        // Matches at 0 and 4 read "--index 1 --index 5", ready to be typed.
        for (const int i : found)
            list += QStringLiteral(" --index %1").arg(i + 1);
        throw CliError(QStringLiteral("%1: %2 entries have the id %3; choose one with%4")
                           .arg(path)
                           .arg(found.size())
                           .arg(id, list),
                       2);
    }
    return found.front();
}

} // namespace kestrova::cli
