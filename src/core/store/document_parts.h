#pragma once
// A notes document kept in parts: texts put in front of it (newest last,
// each in front of the rest) followed by a tail. Adding an entry then costs
// its own text, not a copy of the whole document; the parts are joined only
// when the document is needed whole.
#include "core/notes/note_entry.h"

#include <QString>
#include <QStringView>

#include <vector>

namespace kestrova {

// The parts of `front` and `tail` in document order.
std::vector<QStringView> documentParts(const std::vector<QString>& front, const QString& tail);

// The document of documentParts written out, in one pass into one buffer.
QString joinDocument(const std::vector<QString>& front, const QString& tail);

// The outer HTML of the entries [first, last) joined with "\n", appended to out.
void appendWriteBack(QString& out, NoteEntryList::const_iterator first, NoteEntryList::const_iterator last);

} // namespace kestrova
