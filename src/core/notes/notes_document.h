#pragma once
// The notes list document: one HTML text of note entries, newest first.
//
// A note entry is one top-level div written as
//   <div id="ID"><a href="ADDRESS">ADDRESS</a> (DATE)<div id="pgtit">"TITLE"</div><div id="comment">COMMENT</div></div>
// with ID = dd.MM.yyyy.hh.mm.ss.<UTF-16 length of the address> and DATE =
// dd.MM.yyyy from the same clock reading.
#include "core/html/html_document.h"
#include "core/notes/note_entry.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace kestrova {

using NoteElements = std::vector<HtmlElement>;

// Title written when the browser reports no title at all.
inline const QString kNoTitleText = QStringLiteral("Kein Titel verfügbar");
// What a post reads from an entry that lacks the part.
inline const QString kNoHrefText = QStringLiteral("kein href gefunden");
inline const QString kNoPageTitleText = QStringLiteral("kein pgtit gefunden");
inline const QString kNoCommentText = QStringLiteral("kein comment gefunden");

// ---- Writing ---------------------------------------------------------------

// The entry id for a clock reading and an address:
// "dd.MM.yyyy.hh.mm.ss.<address.size()>". The date and time fields of `now`
// are used as they stand (pass local time).
QString noteEntryId(const QDateTime& now, const QString& address);

// `id` made unique among ids for which `taken` is true: `id` itself when it
// is free, else `id` with "-2", "-3", ... appended to its last part (the
// first free one), so it keeps its seven parts.
QString uniqueEntryId(const QString& id, const std::function<bool(const QString&)>& taken);

// The markup inside the comment element for a note: `&`, `<` and `>` are
// written as character references, except that a line break the note spells
// out itself (<br>, <br/> or <br /> in any letter case) stays a <br>; every
// line feed becomes " <br>". Carriage returns stay.
QString noteCommentMarkup(const QString& note);

// One complete note entry. The address and the title are escaped (`&` first,
// then `<`, `>`, `"`); nullopt as title gives kNoTitleText, an empty title
// stays empty.
QString buildNoteEntry(const QDateTime& now, const QString& address, const std::optional<QString>& title,
                       const QString& note);
// The same entry with the id `id` instead of noteEntryId(now, address).
QString buildNoteEntry(const QString& id, const QDateTime& now, const QString& address,
                       const std::optional<QString>& title, const QString& note);

// Whether an entry of `notesContent` already carries exactly the comment that
// `note` would produce. Comments are compared as parsed content, so an entry
// written back by the serializer (which spells some characters differently)
// matches the same as one written by buildNoteEntry.
bool noteIsPresent(const QString& notesContent, const QString& note);

// The form in which noteIsPresent compares a note's comment: the serialized
// content of the comment element that buildNoteEntry would write for `note`.
QString noteCommentKey(const QString& note);

// The same form for the comment of an entry (its first div child with id
// "comment"), or nullopt when it has none. An entry carries `note` exactly
// when entryCommentKey(entry) == noteCommentKey(note).
std::optional<QString> entryCommentKey(const NoteEntry& entry);

// A hash of a comment key (the form of noteCommentKey and entryCommentKey),
// for an index that keeps no copy of the keys: equal keys give equal
// hashes; different keys may, rarely, too.
std::size_t commentKeyHash(QStringView key);

// commentKeyHash(*entryCommentKey(entry)), read in place without building
// the key for an entry in the plain form; nullopt when it has no comment.
std::optional<std::size_t> entryCommentKeyHash(const NoteEntry& entry);

// Adds an entry for `note` in front of `notesContent` unless the note is
// empty or already present (noteIsPresent). The new entry is written to the
// debug log. Returns whether an entry was added.
bool addNoteEntry(QString& notesContent, const QDateTime& now, const QString& address,
                  const std::optional<QString>& title, const QString& note);

// ---- Splitting and writing back -------------------------------------------

// Parses `fileContent` as a complete HTML document; the entries are the
// element children of body that are divs with an id attribute, in document
// order.
NoteElements parseHtmlContent(const QString& fileContent);

// The outer HTML of each entry, joined with "\n".
QString writeBackEntries(const NoteElements& entries);

// Removes every entry whose id equals `id`; returns the write-back of the
// entries left.
QString removeEntriesWithId(NoteElements& entries, const QString& id);
// Removes exactly the one entry `entry` (by identity, so of two entries that
// share an id only this one goes); returns the write-back of the entries left.
QString removeEntry(NoteElements& entries, const HtmlElement& entry);

// ---- Reading ---------------------------------------------------------------

// The entry's id attribute; the empty text when it has none.
QString entryId(const HtmlElement& entry);

// The first entry whose id (empty when missing) equals `id`.
std::optional<HtmlElement> findEntryById(const NoteElements& entries, const QString& id);

// What a tapped link finds: the nearest enclosing div of the link, then among
// that div's element children the first div with id "comment", and its text.
struct LinkComment {
    enum class Outcome { NoEnclosingDiv, NoCommentDiv, Found };
    Outcome outcome = Outcome::NoEnclosingDiv;
    QString text; // trimmed text content of the comment element when Found
};
LinkComment commentOfLink(const HtmlElement& link);

// What a post sends: the href of the first `a`, the trimmed text of the first
// div#pgtit and of the first div#comment below the entry, each with its
// fallback text when missing.
struct PostFields {
    QString href;
    QString title;
    QString comment;
};
PostFields postFieldsOf(const HtmlElement& entry);

// The date an entry shows: the text in parentheses right after its link (a
// direct child of the entry), else the first three parts of its id
// (dd.MM.yyyy); empty when neither is there.
QString entryDateOf(const HtmlElement& entry);

// The entry as a value: outer HTML, id, date and the texts a post sends.
NoteEntry noteEntryOf(const HtmlElement& entry);

// Splits a notes list document into its entries (the entries of
// parseHtmlContent, as values).
NoteEntryList splitNotesDocument(const QString& document);

// Whether `text` is made only of entries in the plain form that
// buildNoteEntry and the write-back give (text between them allowed, nothing
// else). Such a text, put in front of any document, splits into its own
// entries followed by those of the document.
bool isPlainEntrySequence(QStringView text);

// The entry's div parsed again from its outer HTML, for reading its markup
// (links, the comment of a link); the element keeps its own small document
// alive. Null when the text holds no div.
HtmlElement entryElementOf(const NoteEntry& entry);

} // namespace kestrova
