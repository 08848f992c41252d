/*
 * Brings a store's own additions and removals together with what another writer left on disk,
 * telling entries apart by their HTML. changesOf first boils the edits down to their net effect.
 * mergeAddedInFront handles a file that merely grew at its front and returns nullopt as soon as a
 * check fails; mergeChanges is the general way and takes the entries on disk already read. Added
 * groups are held oldest first and walked backwards, so the newest comes out in front.
 */
#include "core/store/notes_merge.h"

#include "core/notes/entry_counts.h"
#include "core/notes/own_form_reader.h"
#include "core/store/document_parts.h"

#include <QSet>

#include <algorithm>

namespace kestrova {

namespace {

// The added texts in front of one another, newest first; a text of which an
// entry was removed again is written as its remaining entries.
QString addedFront(const NotesChanges& c)
{
    QString front;
    for (auto g = c.added.rbegin(); g != c.added.rend(); ++g) {
        // Null, not empty, marks a group that has lost an entry.
        if (!g->text.isNull()) {
            front += g->text;
            continue;
        }
        for (const NoteEntry& e : g->entries)
            front += e.html();
    }
    return front;
}

} // namespace

std::size_t NotesChanges::addedCount() const
{
    std::size_t n = 0;
    for (const Added& a : added)
        n += a.entries.size();
    return n;
}

// A removal first cancels an addition with the same HTML and is counted in `removed` when there is
// none. The edits add A, add B, remove A leave one added group, B, and no removal, since A never
// stood in the base.
NotesChanges changesOf(std::vector<NotesEdit>::const_iterator first, std::vector<NotesEdit>::const_iterator last)
{
    NotesChanges c;
    for (auto it = first; it != last; ++it) {
        if (it->add) {
            c.added.push_back({it->text, it->entries});
            continue;
        }
        // A removal must carry its entry, as front() of an empty list is undefined. The view
        // points into the edit, so the erase below does not touch it.
        const QStringView html = it->entries.front().html();
        bool found = false;
        // Newest first, because of equal entries the newest stands foremost in the list.
        for (auto g = c.added.rbegin(); g != c.added.rend() && !found; ++g) {
            auto e = std::find_if(g->entries.begin(), g->entries.end(),
                                  [&](const NoteEntry& x) { return x.html() == html; });
            if (e != g->entries.end()) {
                g->entries.erase(e);
                // The text still contains the erased entry, so from here on the group is written
                // from its entries.
                g->text = QString();
                found = true;
            }
        }
        // A new key starts at 0, so removing two equal entries gives 2.
        if (!found)
            ++c.removed[html.toString()];
    }
    // Drops the groups whose entries were all removed again. A group that came without entries but
    // with a text stays, as that text must still be written.
    std::erase_if(c.added, [](const NotesChanges::Added& a) { return a.entries.empty() && a.text.isNull(); });
    return c;
}

MergedNotes mergeChanges(const QString& document, NoteEntryList entries, const NotesChanges& c)
{
    MergedNotes m;
    if (c.empty()) {
        m.document = document;
        m.entries = std::move(entries);
        return m;
    }
    HtmlCounts present;
    // Counts rather than a set: with one A on disk and two added, the first is dropped and the
    // second stays.
    if (!c.added.empty())
        present = countByHtml(entries);
    QString front;
    NoteEntryList frontEntries;
    for (auto g = c.added.rbegin(); g != c.added.rend(); ++g) {
        NoteEntryList keep;
        for (const NoteEntry& e : g->entries) {
            if (takeOne(present, e.html())) {
                ++m.dropped; // the same entry stands on disk already
                continue;
            }
            keep.push_back(e);
        }
        // The group's text is used when none of its entries was dropped; otherwise it would bring
        // the dropped ones back.
        if (keep.size() == g->entries.size() && !g->text.isNull()) {
            front += g->text;
        } else {
            for (const NoteEntry& e : keep)
                front += e.html();
        }
        frontEntries.insert(frontEntries.end(), keep.begin(), keep.end());
    }
    // Nothing has to leave the file's text, so whatever stands in it besides entries survives.
    if (c.removed.isEmpty()) {
        m.document.reserve(front.size() + document.size());
        m.document += front;
        m.document += document;
        entries.insert(entries.begin(), std::make_move_iterator(frontEntries.begin()),
                       std::make_move_iterator(frontEntries.end()));
        m.entries = std::move(entries);
        return m;
    }
    HtmlCounts removed;
    for (auto it = c.removed.cbegin(); it != c.removed.cend(); ++it)
        removed.insert(it.key(), it.value());
    m.entries = std::move(frontEntries);
    // Walks the disk's entries alone. Of two equal ones with a count of 1 the first goes and the
    // second stays; a count left over belongs to an entry the other writer removed too.
    for (NoteEntry& e : entries) {
        if (!takeOne(removed, e.html()))
            m.entries.push_back(std::move(e));
    }
    appendWriteBack(m.document, m.entries.cbegin(), m.entries.cend());
    return m;
}

std::optional<FrontMerge> mergeAddedInFront(const QString& onDisk, const std::vector<QString>& baseFront,
                                            const QString& baseDocument, const NotesChanges& changes,
                                            const NoteEntryList& working)
{
    // The base document stands at the end of the file's document.
    QStringView prefix(onDisk);
    auto takeFromEnd = [&prefix](QStringView part) {
        if (!prefix.endsWith(part))
            return false;
        prefix.chop(part.size());
        return true;
    };
    if (!takeFromEnd(baseDocument))
        return std::nullopt;
    // Each text is cut from the end, so baseFront must be oldest first: from N F2 F1 D with {F1,
    // F2}, D, F1 and F2 go in turn and N is left as the other writer's part.
    for (const QString& f : baseFront) {
        if (!takeFromEnd(f))
            return std::nullopt;
    }
    if (!isOwnFormEntrySequence(prefix))
        return std::nullopt;
    NoteEntryList added; // newest first, as they stand in front of the list
    for (auto g = changes.added.rbegin(); g != changes.added.rend(); ++g)
        added.insert(added.end(), g->entries.begin(), g->entries.end());
    const bool removals = !changes.removed.isEmpty();
    // The size is checked first, since the loop indexes `working` by the places in `added`.
    if (removals) {
        // The working list must be the added entries in front of the base's.
        if (added.size() > working.size())
            return std::nullopt;
        for (std::size_t i = 0; i < added.size(); ++i) {
            if (working[i].html() != added[i].html())
                return std::nullopt;
        }
    }

    FrontMerge m;
    m.fresh = readOwnNotesDocument(prefix.toString()).value_or(NoteEntryList());
    // Holds views into the texts of m.fresh, which therefore must not change while the set is in
    // use.
    QSet<QStringView> present;
    for (const NoteEntry& e : m.fresh)
        present.insert(e.html());
    for (const NoteEntry& e : added) {
        if (present.contains(e.html()))
            return std::nullopt; // rare: both sides added the same entry
    }
    // m.entries stays empty here; insertOnly tells the caller to put `added` and `fresh` in front
    // of its own list.
    if (!removals) {
        const QString front = addedFront(changes);
        m.document.reserve(front.size() + onDisk.size());
        m.document += front;
        m.document += onDisk;
        m.insertOnly = true;
        return m;
    }
    // With added [A], fresh [N] and working [A, C] this gives A, N, C: working's first entries are
    // skipped because `added` has brought them.
    m.entries = added;
    m.entries.insert(m.entries.end(), m.fresh.begin(), m.fresh.end());
    m.entries.insert(m.entries.end(), working.begin() + qsizetype(added.size()), working.end());
    appendWriteBack(m.document, m.entries.cbegin(), m.entries.cend());
    return m;
}

// Matches one for one: from [A] to [A, A] the second A is new, so the result is 1.
int entriesNotIn(const NoteEntryList& before, const NoteEntryList& now)
{
    HtmlCounts shown = countByHtml(before);
    int fresh = 0;
    for (const NoteEntry& e : now) {
        if (!takeOne(shown, e.html()))
            ++fresh;
    }
    return fresh;
}

} // namespace kestrova
