#pragma once
// The data a notes document keeps out of its entries' sight, and the
// document read and written with it.
//
// A reader that takes the div children of body with an id sees only the
// live notes in their current wording. What Kestrova keeps beside them
// follows the last entry, as divs without an id whose text is Base64:
//   <div hidden data-kestrova="keptz">…</div>  the trash and the earlier
//       wordings, compressed (kept_notes.h);
//   <div hidden data-kestrova="notes">…</div>  what each live note carries
//       beside its markup (edit date, a second wording, its stored tags),
//       by note id, as JSON.
// Files of earlier versions hold the trash and the wordings uncompressed,
// as Base64 of their JSON, in <div hidden data-kestrova="kept"> after the
// notes div; they are read as well and written compressed.
// A writer that knows nothing of them keeps them when it adds entries in
// front and drops them when it writes the entries back.
#include "core/notes/note_entry.h"

#include <QString>

#include <optional>
#include <vector>

namespace kestrova {

// The text a document's entries were read from: the first `size`
// characters of `text`, which is the whole document (its data divs follow
// the entries). Held whole, so that the entries, this body and whoever else
// keeps the document share one buffer instead of a copy cut at the data.
struct NotesBody {
    QString text;
    qsizetype size = 0;

    NotesBody() = default;
    explicit NotesBody(QString whole) : text(std::move(whole)), size(text.size()) {}
    NotesBody(QString whole, qsizetype entriesSize) : text(std::move(whole)), size(entriesSize) {}
    QStringView view() const { return QStringView(text).first(size); }
};

// A notes document read: its entries (with the data each carries), the text
// they were read from, and the kept notes as their text (kept_notes.h, read
// only when needed; empty when none).
struct NotesDocumentData {
    NoteEntryList entries;
    NotesBody body;
    QString kept;
    // The hash of each entry's comment key, when the body was read without
    // the parser (readOwnNotesDocumentWithKeys); empty otherwise.
    std::vector<std::optional<std::size_t>> commentKeyHashes;
};

// Reads `document`: the data divs at its end are taken off, the rest is
// split into entries (splitNotesDocument), and each entry gets what the
// data holds for its id.
NotesDocumentData readNotesDocumentData(QString document);

// The data divs for `entries` and `kept` (the kept notes' text), each
// preceded by a line feed; the empty text when there is nothing to keep.
QString notesDataTrailer(const NoteEntryList& entries, QStringView kept);

} // namespace kestrova
