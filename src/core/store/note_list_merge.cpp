/*
 * Merges two notes lists that grew from one base, first as entries and then as whole documents. A
 * list is turned into identity keys and a map from key to position, so a note can be looked up in
 * the other lists while one of them is walked. mergeNotesDocumentTexts parses the three texts, has
 * their entries merged, settles the kept notes against the merged list and builds the document.
 * Whether the other side's entries came through untouched decides how: their text is then reused
 * as it stands, else the whole list is written anew and read again.
 */
#include "core/store/note_list_merge.h"

#include "core/notes/note_identity.h"
#include "core/notes/note_wording.h"
#include "core/notes/notes_document_data.h"
#include "core/store/document_parts.h"

#include <QHash>
#include <QSet>

namespace kestrova {

namespace {

using Positions = QHash<QString, std::size_t>;

// Maps a key to its place; of a key that occurs twice the last place stays, since insert
// overwrites.
Positions positionsOf(const std::vector<QString>& keys)
{
    Positions p;
    p.reserve(qsizetype(keys.size()));
    for (std::size_t i = 0; i < keys.size(); ++i)
        p.insert(keys[i], i);
    return p;
}

std::optional<std::size_t> find(const Positions& p, const QString& key)
{
    const auto it = p.constFind(key);
    return it == p.constEnd() ? std::nullopt : std::optional(*it);
}

} // namespace

NoteListMerge mergeNoteLists(const NoteEntryList& base, const NoteEntryList& mine, const NoteEntryList& theirs)
{
    // An id that is a twin's in any of the lists is one in all of them.
    QSet<QString> twins = twinIdsOf(base);
    twins.unite(twinIdsOf(mine));
    twins.unite(twinIdsOf(theirs));
    // Keys of different lists can be compared because all three calls get the same set of twins.
    const std::vector<QString> baseKeys = identitiesOf(base, twins);
    const std::vector<QString> mineKeys = identitiesOf(mine, twins);
    const std::vector<QString> theirKeys = identitiesOf(theirs, twins);
    const Positions inBase = positionsOf(baseKeys);
    const Positions inMine = positionsOf(mineKeys);
    const Positions inTheirs = positionsOf(theirKeys);

    NoteListMerge m;
    m.theirsIntact = true;
    NoteEntryList result; // theirs' notes that stay, in theirs' order
    QHash<QString, std::size_t> inResult;
    NoteEntryList bothAdded; // mine of two different notes added under one id

    for (std::size_t i = 0; i < theirs.size(); ++i) {
        const NoteEntry& t = theirs[i];
        const std::optional<std::size_t> b = find(inBase, theirKeys[i]);
        const std::optional<std::size_t> mi = find(inMine, theirKeys[i]);
        if (!mi) {
            // Removed here: it goes unless it was changed there.
            if (b && sameStanding(base[*b], t)) {
                // With an entry of theirs left out, their text can no longer be used as it stands.
                m.theirsIntact = false;
                continue;
            }
            // Added there, or edited there while it was removed here.
            inResult.insert(theirKeys[i], result.size());
            result.push_back(t);
            continue;
        }
        const NoteEntry& e = mine[*mi];
        // The wording by the rules above, the stored tags merged on their own.
        if (sameWordingStanding(e, t) || (b && sameWordingStanding(base[*b], e))) {
            // Either both read alike or mine is as in the base, so theirs goes in as it is and
            // theirsIntact holds.
            result.push_back(t);
        } else if (b && sameWordingStanding(base[*b], t)) {
            result.push_back(e);
            m.theirsIntact = false;
        } else if (!b) {
            // inResult will hold this key for theirs' note, so the walk over mine below passes
            // this one by; bothAdded is what brings it in.
            bothAdded.push_back(e); // two different notes added under one id: both stay
            result.push_back(t);
        } else {
            NoteEntry both = e;
            both.setOtherWording(wordingOf(t));
            result.push_back(both);
            m.theirsIntact = false;
        }
        // Two different notes under one id keep their own tags. Without a base the merge of tags
        // starts from none. It does not clear theirsIntact, as notesDocumentOf makes the trailer
        // from the merged entries in either case.
        if (b || sameWordingStanding(e, t))
            result.back().tags = mergeTags(b ? base[*b].tags : QStringList(), e.tags, t.tags);
        inResult.insert(theirKeys[i], result.size() - 1);
    }

    // The notes only here (added, restored, or edited here and removed
    // there) go behind the note they follow here, in front when none.
    // Groups: 0 in front, p + 1 behind result[p].
    QHash<std::size_t, std::vector<std::size_t>> behind; // group -> positions in mine
    // With base and theirs [A, B] and mine [N, A, X, B], N is filed under group 0, A sets the
    // group to 1, and X is filed there: the result is N, A, X, B. X splits theirs, so a group
    // above 0 clears theirsIntact; N alone would not.
    std::size_t group = 0;
    for (std::size_t i = 0; i < mine.size(); ++i) {
        if (const std::optional<std::size_t> p = find(inResult, mineKeys[i])) {
            group = *p + 1;
            continue;
        }
        if (inTheirs.contains(mineKeys[i]))
            continue; // a note that goes
        // An unchanged note that theirs lacks is a removal to follow. One edited here, or not in
        // the base at all, falls through and stays.
        const std::optional<std::size_t> b = find(inBase, mineKeys[i]);
        if (b && sameStanding(base[*b], mine[i]))
            continue; // removed there
        behind[group].push_back(i);
        if (group > 0)
            m.theirsIntact = false;
    }
    for (const std::size_t i : behind.value(0))
        m.entries.push_back(mine[i]);
    for (NoteEntry& e : bothAdded)
        m.entries.push_back(std::move(e));
    // Taken before theirs' entries are appended, so it counts group 0 and bothAdded, the part to
    // be written in front of theirs' text.
    m.inFront = m.entries.size();
    for (std::size_t p = 0; p < result.size(); ++p) {
        m.entries.push_back(std::move(result[p]));
        if (const auto it = behind.constFind(p + 1); it != behind.constEnd()) {
            for (const std::size_t i : *it)
                m.entries.push_back(mine[i]);
        }
    }
    return m;
}

// Compares by identity and not by place, so a note that merely moved counts as nothing. From [A,
// B] to [N, A] with A reworded: gained 1, changed 1, lost 1.
ListChanges listChanges(const NoteEntryList& before, const NoteEntryList& now)
{
    QSet<QString> twins = twinIdsOf(before);
    twins.unite(twinIdsOf(now));
    const std::vector<QString> a = identitiesOf(before, twins);
    const std::vector<QString> b = identitiesOf(now, twins);
    const Positions inA = positionsOf(a);
    const QSet<QString> inB(b.begin(), b.end());
    ListChanges c;
    for (std::size_t i = 0; i < b.size(); ++i) {
        const std::optional<std::size_t> was = find(inA, b[i]);
        if (!was)
            ++c.gained;
        else if (!sameStanding(before[*was], now[i]))
            ++c.changed;
    }
    for (const QString& k : a)
        c.lost += inB.contains(k) ? 0 : 1;
    return c;
}

KeptNotes keptNotesOf(QStringView text)
{
    if (text.isEmpty())
        return {};
    return decodeKeptNotes(text).value_or(KeptNotes{});
}

// With a body, the entries behind the front are not written one by one, yet they still go into the
// trailer; the caller must pass the very body they were read from.
QString notesDocumentOf(const NoteEntryList& entries, std::size_t inFront, const NotesBody* body, QStringView kept)
{
    const QString trailer = notesDataTrailer(entries, kept);
    const std::size_t front = std::min(inFront, entries.size());
    qsizetype size = trailer.size() + (body ? body->size : 0);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // The extra character leaves room for the line feeds of the write-back. reserve is a
        // matter of speed, so a size somewhat too large does no harm.
        if (i < front || !body)
            size += entries[i].html().size() + 1;
    }
    QString out;
    out.reserve(size);
    for (std::size_t i = 0; i < front; ++i)
        out += entries[i].html();
    if (body)
        out += body->view();
    else
        appendWriteBack(out, entries.cbegin() + qsizetype(front), entries.cend());
    out += trailer;
    return out;
}

NotesDocumentMerge mergeNotesDocumentTexts(const QString& base, const QString& mine, const QString& theirs)
{
    NotesDocumentData b = readNotesDocumentData(base);
    NotesDocumentData m = readNotesDocumentData(mine);
    NotesDocumentData t = readNotesDocumentData(theirs);
    NoteListMerge lists = mergeNoteLists(b.entries, m.entries, t.entries);

    NotesDocumentMerge r;
    // The texts are compared before anything is decoded: where one side still has the base's text,
    // the other side's is taken over unread.
    if (m.kept == b.kept) {
        r.kept = t.kept;
    } else if (t.kept == b.kept || t.kept == m.kept) {
        r.kept = m.kept;
    } else {
        QHash<QString, int> live;
        for (const NoteEntry& e : lists.entries)
            ++live[e.id];
        r.kept = encodeKeptNotes(mergeKeptNotes(keptNotesOf(b.kept), keptNotesOf(m.kept), keptNotesOf(t.kept), live));
    }
    if (!lists.theirsIntact) {
        // A note both kept and trashed: the live one wins (edit beats removal).
        QHash<QString, int> live;
        for (const NoteEntry& e : lists.entries)
            ++live[e.id];
        KeptNotes k = keptNotesOf(r.kept);
        // k stands in for all three sides, so there is no difference between them to merge and
        // what counts is `live`.
        if (std::any_of(k.trash.begin(), k.trash.end(), [&](const TrashedNote& x) { return live.contains(x.id); }))
            r.kept = encodeKeptNotes(mergeKeptNotes(k, k, k, live));
    }
    // The counts and the document are made while the lists are whole; the moves below empty
    // lists.entries and t.body.
    const ListChanges againstTheirs = listChanges(t.entries, lists.entries);
    r.added = againstTheirs.gained;
    r.removed = againstTheirs.lost;
    r.changed = againstTheirs.changed;
    r.mine = listChanges(m.entries, lists.entries);
    r.document = notesDocumentOf(lists.entries, lists.theirsIntact ? lists.inFront : 0,
                                 lists.theirsIntact ? &t.body : nullptr, r.kept);
    if (lists.theirsIntact) {
        r.body = std::move(t.body);
        r.inFront = lists.inFront;
        r.entries = std::move(lists.entries);
    } else {
        // The entries read again from what is written, so they share its text.
        NotesDocumentData written = readNotesDocumentData(r.document);
        r.entries = std::move(written.entries);
        r.body = std::move(written.body);
        r.inFront = 0;
    }
    return r;
}

} // namespace kestrova
