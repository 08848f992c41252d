#include "core/sync/three_way_merge.h"

#include "core/notes/entry_counts.h"
#include "core/notes/notes_document.h"
#include "core/notes/notes_document_data.h"
#include "core/notes/own_form_reader.h"
#include "core/store/note_list_merge.h"

#include <QHash>

#include <optional>

namespace kestrova {
namespace {

// The entries put in front of `tail` to make `whole`, when `whole` is
// exactly such entries (in the plain form adding writes) followed by `tail`.
std::optional<NoteEntryList> entriesInFront(const QString& whole, const QString& tail)
{
    if (tail.isEmpty() || !whole.endsWith(tail))
        return std::nullopt;
    const QStringView front = QStringView(whole).chopped(tail.size());
    if (!isOwnFormEntrySequence(front))
        return std::nullopt;
    return splitNotesDocument(front.toString());
}

// Both sides only added in front of the base: only their new entries are
// read. nullopt when an entry added here also stands in the base (then the
// general merge counts it).
std::optional<ThreeWayMerge> mergeAddedInFront(const QString& base, const QString& mine, const QString& theirs)
{
    const std::optional<NoteEntryList> ours = entriesInFront(mine, base);
    if (!ours)
        return std::nullopt;
    const std::optional<NoteEntryList> others = entriesInFront(theirs, base);
    if (!others)
        return std::nullopt;
    for (const NoteEntry& e : *ours)
        if (base.contains(e.html()))
            return std::nullopt;
    ThreeWayMerge m;
    HtmlCounts theirNew = countByHtml(*others);
    QString front;
    for (const NoteEntry& e : *ours) {
        if (takeOne(theirNew, e.html()))
            continue; // added on both sides
        front += e.html();
        ++m.added;
    }
    m.mine.gained = int(others->size()) - (int(ours->size()) - m.added);
    m.document.reserve(front.size() + theirs.size());
    m.document += front;
    m.document += theirs;
    m.asTheirs = front.isEmpty();
    return m;
}

} // namespace

ThreeWayMerge mergeNotesDocuments(const QString& base, const QString& mine, const QString& theirs)
{
    if (std::optional<ThreeWayMerge> quick = mergeAddedInFront(base, mine, theirs))
        return std::move(*quick);

    // The general merge, over the notes' identities (note_list_merge.h).
    NotesDocumentMerge merged = mergeNotesDocumentTexts(base, mine, theirs);
    ThreeWayMerge m;
    m.document = std::move(merged.document);
    m.added = merged.added;
    m.removed = merged.removed;
    m.changed = merged.changed;
    m.mine = {merged.mine.gained, merged.mine.lost, merged.mine.changed};
    m.asTheirs = m.document == theirs;
    return m;
}

EntryChanges entryChanges(const QString& from, const QString& to)
{
    if (from == to)
        return {};
    if (std::optional<NoteEntryList> front = entriesInFront(to, from))
        return {int(front->size()), 0};
    // By identity, with what each note keeps beside its entry: an edit is
    // a change, not a removal and an addition.
    const ListChanges c =
        listChanges(readNotesDocumentData(from).entries, readNotesDocumentData(to).entries);
    return {c.gained, c.lost, c.changed};
}

} // namespace kestrova
