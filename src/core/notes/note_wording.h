#pragma once
// The wording of a note entry as the user typed it, and an entry given a new
// wording: what an edit, a restored earlier wording and the choice between
// two wordings do.
#include "core/anchor/quote_anchor.h"
#include "core/notes/note_entry.h"

#include <QDate>
#include <QString>

#include <vector>

namespace kestrova {

// The date as entries write it: dd.MM.yyyy.
QString entryDateText(const QDate& date);

// The entry's page title without its quotation marks, its note with the
// line breaks of its comment as line feeds and character references
// resolved, and the date it was written (its last edit, else its own date).
NoteWording wordingOf(const NoteEntry& entry);

// `entry` with the page title and the note of `wording`: the same id,
// address and date, written as a new entry is (makeNoteEntry). The entry's
// edit date becomes `edited`; the other wording is dropped, its stored tags
// stay.
NoteEntry withWording(const NoteEntry& entry, const NoteWording& wording, const QString& edited);
// The same, keeping of `contexts` (instead of the entry's own) those whose
// quote the new wording holds.
NoteEntry withWording(const NoteEntry& entry, const NoteWording& wording, const QString& edited,
                      const std::vector<QuoteSelector>& contexts);

} // namespace kestrova
