#include "core/interchange/note_import.h"

#include "core/interchange/annotation_import.h"
#include "core/notes/quote_contexts.h"
#include "core/store/tag_changes.h"

#include <algorithm>

namespace kestrova {

ImportOutcome addImportedNotes(NotesStore& store, std::vector<NoteRecord> records, const QDateTime& now)
{
    const auto momentOf = [&](const NoteRecord& r) { return r.created.isValid() ? r.created : now; };
    // Newest first, as the list; an added note goes in front, so the last
    // goes in first.
    std::stable_sort(records.begin(), records.end(),
                     [&](const NoteRecord& a, const NoteRecord& b) { return momentOf(a) > momentOf(b); });
    ImportOutcome outcome;
    for (auto it = records.rbegin(); it != records.rend(); ++it) {
        const std::optional<QString> title = it->title.isEmpty() ? std::nullopt : std::optional(it->title);
        const QString note = importedNoteText(*it);
        // The quotes' contexts go with the note, as a quote taken in the app keeps them.
        std::vector<QuoteSelector> known;
        for (const QuoteSelector& q : it->quotes) {
            if (!q.prefix.isEmpty() || !q.suffix.isEmpty() || q.position >= 0)
                known.push_back(q);
        }
        const QString contexts = quoteContextsValue(contextsForNote(known, note));
        if (store.addEntry(momentOf(*it), it->address, title, note, contexts)) {
            setStoredTagsAt(store, 0, importedStoredTags(*it));
            ++outcome.added;
        }
        else
            ++outcome.present;
    }
    return outcome;
}

} // namespace kestrova
