#pragma once
// Writing a notes document back from its entries.
#include "core/notes/note_entry.h"

#include <QString>
#include <QStringView>


namespace kestrova {

// The outer HTML of the entries [first, last) joined with "\n", appended to out.
void appendWriteBack(QString& out, NoteEntryList::const_iterator first, NoteEntryList::const_iterator last);

} // namespace kestrova
