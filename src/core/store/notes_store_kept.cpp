/*
 * Changes the store's kept data, which holds the trash list and a history of wordings looked up by
 * entry id, and moves notes from it back into entries_. Putting a note back takes it out of the
 * trash, parses its html into an entry, settles a clash of ids and finds its place from its former
 * neighbours. A wording goes back through editEntryAt or replaceEntryAt. Writers here reach the
 * kept data through keptForChange(), while historyAt reads it through kept().
 */
#include "core/store/notes_store.h"

// The store's trash and the notes' earlier wordings: removed notes put back
// or deleted for good, a wording taken back, one of two wordings kept.
#include "core/notes/note_wording.h"
#include "core/notes/notes_document.h"

#include <algorithm>

namespace kestrova {

void NotesStore::insertTrashed(int index, const TrashedNote& item)
{
    std::vector<TrashedNote>& trash = keptForChange().trash;
    // An index outside the list is pulled in: with three items, 9 appends and -2 puts the item
    // first.
    trash.insert(trash.begin() + std::clamp(index, 0, int(trash.size())), item);
    changed();
    Q_EMIT keptChanged();
}

int NotesStore::restoreTrashedAt(int index)
{
    std::vector<TrashedNote>& trash = keptForChange().trash;
    if (index < 0 || index >= int(trash.size()))
        return -1;
    // A copy, because the erase below invalidates the element while its html, date, tags and place
    // are still needed.
    const TrashedNote item = trash[size_t(index)];
    trash.erase(trash.begin() + index);
    NoteEntryList parsed = splitNotesDocument(item.html);
    if (parsed.empty()) {
        changed();
        Q_EMIT keptChanged();
        return -1;
    }
    NoteEntry entry = parsed.front();
    entry.edited = item.edited;
    entry.tags = item.tags;
    // Another note may hold the id by now. Two entries sharing one would make lookups by id
    // ambiguous, in indexOfIdNear as in the history.
    if (ids_.contains(entry.id)) {
        NoteEntry renamed = entry;
        renamed.id = uniqueEntryId(entry.id, [this](const QString& c) { return ids_.contains(c); });
        entry = withWording(renamed, wordingOf(entry), entry.edited);
    }
    const int at = restorePositionOf(item);
    insertEntryAt(at, entry);
    Q_EMIT keptChanged();
    return at;
}

int NotesStore::restorePositionOf(const TrashedNote& item) const
{
    // After the note it followed, else in front of the one that followed
    // it, else where it stood: the list may have changed around it since.
    const int position = std::clamp(item.position, 0, int(entries_.size()));
    if (!item.before.isEmpty()) {
        // The note before stood one place ahead. For a note trashed from 3 the search starts at 2;
        // if the neighbour is now at 4, the note goes to 5. Position 0 gives the hint -1, which
        // the search accepts.
        const int at = indexOfIdNear(item.before, position - 1);
        if (at >= 0)
            return at + 1;
    }
    if (!item.after.isEmpty()) {
        const int at = indexOfIdNear(item.after, position);
        if (at >= 0)
            return at;
    }
    return position;
}

int NotesStore::indexOfIdNear(const QString& id, int hint) const
{
    // Looked for outwards from `hint`: a neighbour mostly stands where it
    // stood, or a few places off.
    if (!ids_.contains(id))
        return -1;
    const int size = int(entries_.size());
    // With hint 2 and size 4 the places tried are 2, 3, 1, 0. The loop ends once both directions
    // have left the list.
    for (int d = 0; hint - d >= 0 || hint + d < size; ++d) {
        if (hint + d >= 0 && hint + d < size && entries_[std::size_t(hint + d)].id == id)
            return hint + d;
        if (d > 0 && hint - d >= 0 && hint - d < size && entries_[std::size_t(hint - d)].id == id)
            return hint - d;
    }
    return -1;
}

bool NotesStore::deleteTrashedAt(int index)
{
    std::vector<TrashedNote>& trash = keptForChange().trash;
    if (index < 0 || index >= int(trash.size()))
        return false;
    trash.erase(trash.begin() + index);
    changed();
    Q_EMIT keptChanged();
    return true;
}

int NotesStore::emptyTrash()
{
    std::vector<TrashedNote>& trash = keptForChange().trash;
    const int n = int(trash.size());
    trash.clear();
    // A trash that was empty already is no change, so nothing is signalled.
    if (n > 0) {
        changed();
        Q_EMIT keptChanged();
    }
    return n;
}

std::vector<NoteWording> NotesStore::historyAt(int index) const
{
    if (index < 0 || index >= int(entries_.size()))
        return {};
    return kept().history.value(entries_[size_t(index)].id);
}

bool NotesStore::restoreWordingAt(int index, int which, const QDateTime& now)
{
    // historyAt returns a copy, so the title and note passed on stay valid while the edit changes
    // the stored history.
    const std::vector<NoteWording> history = historyAt(index);
    if (which < 0 || which >= int(history.size()))
        return false;
    return editEntryAt(index, now, history[size_t(which)].title, history[size_t(which)].note);
}

bool NotesStore::keepWordingAt(int index, bool keepOther, const QDateTime& now)
{
    if (index < 0 || index >= int(entries_.size()) || !entries_[size_t(index)].hasOtherWording())
        return false;
    const NoteEntry& entry = entries_[size_t(index)];
    const NoteWording own = wordingOf(entry);
    const NoteWording other = entry.otherWording();
    // Taking the other wording dates the note to `now`; keeping its own leaves the date alone.
    NoteEntry kept = keepOther ? withWording(entry, other, entryDateText(now.date())) : entry;
    kept.setOtherWording({});
    // The wording that lost joins the history, where restoreWordingAt can still find it.
    addToHistory(keptForChange(), kept.id, keepOther ? own : other);
    replaceEntryAt(index, kept);
    Q_EMIT keptChanged();
    return true;
}

void NotesStore::setHistoryOf(const QString& id, std::vector<NoteWording> wordings)
{
    QHash<QString, std::vector<NoteWording>>& history = keptForChange().history;
    // The cut is made at the end, so the first kHistoryLimit wordings stay.
    if (wordings.size() > std::size_t(kHistoryLimit))
        wordings.resize(std::size_t(kHistoryLimit));
    // No empty list is stored under an id; historyAt gives an empty one for a missing id anyway.
    if (wordings.empty())
        history.remove(id);
    else
        history.insert(id, std::move(wordings));
    changed();
    Q_EMIT keptChanged();
}

} // namespace kestrova
