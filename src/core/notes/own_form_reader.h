#pragma once
// Reading a notes list document without the HTML parser, for the one form
// that Kestrova writes itself, and writing a list of entries back.
//
// The form: text without any markup, then entries, each followed by text
// without markup (the write-back puts "\n" between entries, a new document
// is " "). Each entry is exactly
//   <div id="ID"><a href="ADDRESS">LINK</a>DATE<div id="pgtit">TITLE</div><div id="comment">COMMENT</div></div>
// in lower case, with no other attributes, where ID and ADDRESS are attribute
// values, LINK, DATE and TITLE are text, and COMMENT is text with <br> line
// breaks. Text and values may spell characters with the references &amp;
// &lt; &gt; &quot; &nbsp; (always with the semicolon); they hold no NUL,
// no carriage return, no other control character and no non-character.
//
// On such a document the entries are exactly those that the parser finds
// (splitNotesDocumentWithParser), every field alike, the outer HTML written
// as the serializer writes it. Any other document is not read at all.
#include "core/notes/note_entry.h"

#include <QString>
#include <QStringView>

#include <cstddef>
#include <optional>
#include <vector>

namespace kestrova {

// The entries of `document` when it is entirely in the form above; nullopt
// as soon as any character is outside it (then only the parser can tell).
std::optional<NoteEntryList> readOwnNotesDocument(QStringView document);
// The same entries sharing the memory of `document` as
// readOwnNotesDocumentWithKeys describes (without the keys).
std::optional<NoteEntryList> readOwnNotesDocument(const QString& document);

// The entries of readOwnNotesDocument, and for each the hash of its comment
// key as entryCommentKeyHash gives it (read while the entry is built).
// The entries share the memory of `document`: each string whose characters
// stand in the document as they are (the outer HTML of an entry written as
// the serializer writes it, a field without character references) is a
// part of the document's text, not a copy, and keeps that text alive while
// it lives. Such a string is not followed by a NUL in memory; like any
// QString it is read by its size (and utf16() may not end in a NUL).
struct OwnNotesDocument {
    NoteEntryList entries;
    std::vector<std::optional<std::size_t>> commentKeyHashes;
};
std::optional<OwnNotesDocument> readOwnNotesDocumentWithKeys(const QString& document);

// The entries of `document` as the HTML parser finds them, for any text
// (parseHtmlContent and noteEntryOf). splitNotesDocument gives the same
// entries, reading documents in the form above without the parser.
NoteEntryList splitNotesDocumentWithParser(const QString& document);

// The outer HTML of the entries joined with "\n", written once into one
// buffer of the final size.
QString writeBackNoteEntries(const NoteEntryList& entries);

} // namespace kestrova
