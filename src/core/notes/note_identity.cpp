/*
 * Gives entries keys by which lists can be matched, then compares or merges what matched entries
 * hold. Twin ids are collected first, because they decide whether a key is the bare id or the id,
 * a NUL and the markup.
 */
#include "core/notes/note_identity.h"

#include "core/notes/note_tags.h"

#include <QHash>

namespace kestrova {

QSet<QString> twinIdsOf(const NoteEntryList& entries)
{
    QHash<QStringView, int> counts;
    counts.reserve(qsizetype(entries.size()));
    QSet<QString> twins;
    for (const NoteEntry& e : entries) {
        // Testing for exactly 2 inserts an id once, however many entries share it. Entries with an
        // empty id count as twins too.
        if (++counts[QStringView(e.id)] == 2)
            twins.insert(e.id);
    }
    return twins;
}

std::vector<QString> identitiesOf(const NoteEntryList& entries, const QSet<QString>& twins)
{
    std::vector<QString> keys;
    keys.reserve(entries.size());
    for (const NoteEntry& e : entries) {
        if (!twins.contains(e.id))
            keys.push_back(e.id);
        else
            keys.push_back(e.id + QChar(0) + e.html().toString());
    }
    return keys;
}

std::vector<QString> identitiesOf(const NoteEntryList& entries)
{
    return identitiesOf(entries, twinIdsOf(entries));
}

bool sameWordingStanding(const NoteEntry& a, const NoteEntry& b)
{
    return a.html() == b.html() && a.edited == b.edited && a.otherWording() == b.otherWording();
}

bool sameStanding(const NoteEntry& a, const NoteEntry& b)
{
    return sameWordingStanding(a, b) && a.tags == b.tags;
}

QStringList mergeTags(const QStringList& base, const QStringList& mine, const QStringList& theirs)
{
    if (mine == base || mine == theirs)
        return theirs;
    if (theirs == base)
        return mine;
    // Both sides changed. With base a, b, mine a, c and theirs b, d: b goes (mine removed it), d
    // stays, a goes (theirs removed it), c is appended, giving d, c.
    QStringList merged;
    for (const QString& t : theirs) {
        if (containsTag(mine, t) || !containsTag(base, t))
            merged << t;
    }
    for (const QString& t : mine) {
        if (!containsTag(base, t) && !containsTag(merged, t))
            merged << t;
    }
    return merged;
}

} // namespace kestrova
