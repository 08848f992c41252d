#pragma once
// Notes as comma-separated values (RFC 4180): a header line, then one line
// per note, fields in double quotes where they need them, lines ended by
// CR LF.
#include "core/interchange/note_record.h"

#include <QString>

namespace kestrova {

// Columns: id, created (ISO 8601, local time), date, address, title, note,
// quotes (joined by line feeds), tags (joined by blanks, each with "#").
// A field that a spreadsheet would take for a formula (it starts with "=",
// "+", "-", "@", a tab or a carriage return) gets a leading "'".
QString notesAsCsv(const std::vector<NoteRecord>& records);

} // namespace kestrova
