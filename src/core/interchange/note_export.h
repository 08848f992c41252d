#pragma once
// The notes as a file of another form, for the app's "Exportieren …" and
// the CLI's export. Every form is plain text: what it holds is no longer
// encrypted.
#include "core/notes/note_entry.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <optional>

namespace kestrova {

enum class ExportFormat {
    Markdown, // a list item per note: [title](address) (date), the comment ("> " quotes as Markdown quotes),
              // the stored tags as #tag, the id
    Html,     // the notes list document written back from the entries
    Csv,      // csv_export.h
    Json,     // an array of {id, date, address, title, comment[, tags]}, texts exactly as read
    W3c,      // w3c_annotations.h
};

// The format of a name as the CLI spells it (markdown, html, csv, json,
// w3c); nullopt for any other.
std::optional<ExportFormat> exportFormatNamed(QStringView name);
// The usual file name extension of a format, without the dot.
QString exportFileExtension(ExportFormat format);

// The entries in `format`, as UTF-8.
QByteArray exportNotes(const NoteEntryList& entries, ExportFormat format);

// Writes an export to `path`, replacing a file there atomically; a new file
// is readable by its owner only (it holds the notes in the clear). The
// error in words, or empty when it was written.
QString writeExportFile(const QString& path, const QByteArray& bytes);

} // namespace kestrova
