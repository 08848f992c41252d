#pragma once
// Imported notes into a store, the same way for the app and the CLI.
#include "core/interchange/note_record.h"
#include "core/store/notes_store.h"

#include <QDateTime>

namespace kestrova {

struct ImportOutcome {
    int added = 0;   // notes added to the list
    int present = 0; // notes the list had already (nothing added for them)
};

// Adds a note for each record (importedNoteText) with its moment, page,
// title and tags (importedStoredTags), as a save in the app adds one. The
// list stays newest first: the records go in by their moments, those of one moment in the order given. A
// record without its moment counts as made `now`. A note the store already
// holds for the same page adds nothing, so importing a source twice adds
// its notes once.
ImportOutcome addImportedNotes(NotesStore& store, std::vector<NoteRecord> records, const QDateTime& now);

} // namespace kestrova
