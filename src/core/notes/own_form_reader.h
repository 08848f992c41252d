#pragma once
// Reading a notes list document without the HTML parser, for the one form
// that Kestrova writes itself.
//
// The form: text without any markup, then entries, each followed by text
// without markup (the write-back puts "\n" between entries, a new document
// is " "). Each entry is exactly
//   <div id="ID"><a href="ADDRESS">LINK</a>DATE<div id="pgtit">TITLE</div><div id="comment">COMMENT</div></div>
// in lower case, with no other attributes but an optional data-quotes="QUOTES"
// after the id (the contexts of its quotes), where ID, QUOTES and ADDRESS are attribute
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
// An entry written as the serializer writes it shares `document` (see
// NoteEntry::html).
std::optional<NoteEntryList> readOwnNotesDocument(const QString& document);

// The entries of readOwnNotesDocument, and for each the hash of its comment
// key as entryCommentKeyHash gives it (read while the entry is built).
struct OwnNotesDocument {
    NoteEntryList entries;
    std::vector<std::optional<std::size_t>> commentKeyHashes;
};
// Reads the first `size` characters of `document` (all of it when -1); the
// entries share the document's buffer.
std::optional<OwnNotesDocument> readOwnNotesDocumentWithKeys(const QString& document, qsizetype size = -1);

// Whether `text` is made only of entries in the form, with text between
// them, and ends in no open character reference. Such a text, put in front
// of any document, splits into its own entries followed by those of the
// document.
bool isOwnFormEntrySequence(QStringView text);

// Whether every character of `characters` stands for itself in the form:
// the parser would keep it as it is, in text and in attribute values.
bool isOwnFormText(QStringView characters);

// The characters as the serializer writes them in text (`&`, U+00A0, `<`
// and `>` as references) or in a double-quoted attribute value (`&`, U+00A0
// and `"`), appended to `out`.
void appendSerializedText(QString& out, QStringView characters);
void appendSerializedAttribute(QString& out, QStringView characters);

} // namespace kestrova
