/*
 * Holds the changed quotes by note id and writes a single one into the store on request. A change
 * counts only while the note's HTML is the one it was found for: changesOf compares the HTML, and
 * take finds the entry by it.
 */
#include "app/notes/quote_changes.h"

#include "app/undo/note_changes.h"
#include "core/notes/quote_rewording.h"
#include "core/store/notes_store.h"

namespace kestrova {

QuoteChanges::QuoteChanges(QObject* parent)
    : QObject(parent)
{
}

void QuoteChanges::setChanges(QHash<QString, OfNote> changes)
{
    // An equal set is dropped, so listeners do not redraw for a pass that found nothing new.
    if (changes == changes_)
        return;
    changes_ = std::move(changes);
    Q_EMIT changed();
}

const std::vector<QuoteChanges::Change>* QuoteChanges::changesOf(const QString& id, QStringView html) const
{
    const auto it = changes_.constFind(id);
    if (it == changes_.constEnd() || it->html != html || it->changes.empty())
        return nullptr;
    // Points into changes_, so it must not be kept past the next setChanges.
    return &it->changes;
}

bool QuoteChanges::take(NoteChanges* changes, QStringView html, const Change& change)
{
    const NoteEntryList& entries = changes->store()->entries();
    for (int i = 0; i < int(entries.size()); ++i) {
        const NoteEntry& entry = entries[std::size_t(i)];
        if (entry.html() != html)
            continue;
        const std::optional<QuoteRewording> taken = withPageWording(entry, change.quote, change.page);
        return taken && changes->editEntryAt(i, taken->note, taken->contexts);
    }
    return false;
}

} // namespace kestrova
