#pragma once
// The comment of a note entry: the markup written for a note, and the key by
// which two comments count as the same.
//
// Comments are compared in the form the HTML serializer gives their parsed
// content: text with `&`, U+00A0, `<` and `>` as references and line breaks
// as <br>. Characters that the parser changes are changed the same way:
// carriage returns fold into line feeds, NUL is dropped, control characters
// and non-characters become U+FFFD, and a lone surrogate becomes '?' (as on
// the way to UTF-8).
#include "core/notes/note_entry.h"

#include <QString>
#include <QStringView>

#include <cstddef>
#include <optional>

namespace kestrova {

// The markup inside the comment element for a note: `&`, `<` and `>` are
// written as character references, except that a line break the note spells
// out itself (<br>, <br/> or <br /> in any letter case) stays a <br>; every
// line feed becomes " <br>". Carriage returns stay.
QString noteCommentMarkup(const QString& note);

// The key of the comment that the entry for `note` gets.
QString noteCommentKey(const QString& note);

// The key of comment markup made only of text, the references &amp; &lt;
// &gt; &quot; &nbsp; and <br>; nullopt for any other markup (then only the
// parser can tell).
std::optional<QString> commentKeyOfMarkup(QStringView markup);

// The key of the comment of an entry (its first div child with id
// "comment"), or nullopt when it has none. An entry carries `note` exactly
// when entryCommentKey(entry) == noteCommentKey(note).
std::optional<QString> entryCommentKey(const NoteEntry& entry);

// A hash of a comment key, for an index that keeps no copy of the keys:
// equal keys give equal hashes; different keys may, rarely, too.
std::size_t commentKeyHash(QStringView key);

// commentKeyHash(*entryCommentKey(entry)); nullopt when it has no comment.
std::optional<std::size_t> entryCommentKeyHash(const NoteEntry& entry);

} // namespace kestrova
