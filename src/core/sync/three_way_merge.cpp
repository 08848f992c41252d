#include "core/sync/three_way_merge.h"

#include "core/notes/notes_document.h"

#include <QHash>

namespace kestrova {
namespace {

QHash<QString, int> countsOf(const NoteEntryList& entries)
{
    QHash<QString, int> counts;
    counts.reserve(qsizetype(entries.size()));
    for (const NoteEntry& e : entries)
        ++counts[e.html];
    return counts;
}

// Takes one of `html` from counts when there is one left.
bool take(QHash<QString, int>& counts, const QString& html)
{
    auto it = counts.find(html);
    if (it == counts.end() || *it <= 0)
        return false;
    --*it;
    return true;
}

} // namespace

ThreeWayMerge mergeNotesDocuments(const QString& base, const QString& mine, const QString& theirs)
{
    ThreeWayMerge m;
    const NoteEntryList baseEntries = splitNotesDocument(base);
    const NoteEntryList mineEntries = splitNotesDocument(mine);
    const NoteEntryList theirEntries = splitNotesDocument(theirs);

    // Added here: the entries of mine beyond the base; removed here: the
    // entries of the base that mine lacks.
    QHash<QString, int> unmatchedBase = countsOf(baseEntries);
    NoteEntryList added;
    for (const NoteEntry& e : mineEntries)
        if (!take(unmatchedBase, e.html))
            added.push_back(e);
    QHash<QString, int> removedHere;
    for (auto it = unmatchedBase.cbegin(); it != unmatchedBase.cend(); ++it)
        if (*it > 0)
            removedHere.insert(it.key(), *it);

    // An entry added here that the other side has (added there too) stands once.
    QHash<QString, int> theirCounts = countsOf(theirEntries);
    NoteEntryList front;
    for (const NoteEntry& e : added)
        if (!take(theirCounts, e.html))
            front.push_back(e);
    m.added = int(front.size());

    if (removedHere.isEmpty()) {
        qsizetype size = theirs.size();
        for (const NoteEntry& e : front)
            size += e.html.size();
        m.document.reserve(size);
        for (const NoteEntry& e : front)
            m.document += e.html;
        m.document += theirs;
        return m;
    }
    NoteEntryList result = std::move(front);
    for (const NoteEntry& e : theirEntries) {
        if (take(removedHere, e.html)) {
            ++m.removed;
            continue;
        }
        result.push_back(e);
    }
    if (m.sameAsTheirs()) {
        m.document = theirs;
        return m;
    }
    for (std::size_t i = 0; i < result.size(); ++i) {
        if (i)
            m.document += u'\n';
        m.document += result[i].html;
    }
    return m;
}

} // namespace kestrova
