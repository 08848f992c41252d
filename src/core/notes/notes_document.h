#pragma once
// The notes list document: one HTML text of note entries, newest first.
//
// A note entry is one top-level div written as
//   <div id="ID"><a href="ADDRESS">ADDRESS</a> (DATE)<div id="pgtit">"TITLE"</div><div id="comment">COMMENT</div></div>
// with ID = dd.MM.yyyy.hh.mm.ss.<UTF-16 length of the address> and DATE =
// dd.MM.yyyy from the same clock reading.
#include "core/html/html_document.h"
#include "core/notes/note_comment.h"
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

// A new note entry: the text written for it, the entry as the list reads
// it back from that text (splitNotesDocument(text) gives exactly this one
// entry), and the key of its comment (noteCommentKey). The address and the
// title are escaped (`&` first, then `<`, `>`, `"`); nullopt as title gives
// kNoTitleText, an empty title stays empty. The comment is noteCommentMarkup.
struct NewNoteEntry {
    QString text;
    NoteEntry entry;
    QString commentKey;
};
NewNoteEntry makeNoteEntry(const QDateTime& now, const QString& address, const std::optional<QString>& title,
                           const QString& note);
// The same entry with the id `id` instead of noteEntryId(now, address), and
// the contexts of its quotes (quote_contexts.h) when `quoteContexts` is not
// empty, as the entry's data-quotes attribute.
NewNoteEntry makeNoteEntry(const QString& id, const QDateTime& now, const QString& address,
                           const std::optional<QString>& title, const QString& note,
                           const QString& quoteContexts = QString());
// The text of makeNoteEntry alone.
QString buildNoteEntry(const QDateTime& now, const QString& address, const std::optional<QString>& title,
                       const QString& note);
// The same entry with the id `id` instead of noteEntryId(now, address).
QString buildNoteEntry(const QString& id, const QDateTime& now, const QString& address,
                       const std::optional<QString>& title, const QString& note);

// ---- Splitting and writing back -------------------------------------------

// Parses `fileContent` as a complete HTML document; the entries are the
// element children of body that are divs with an id attribute, in document
// order.
NoteElements parseHtmlContent(const QString& fileContent);

// The outer HTML of each entry, joined with "\n".
QString writeBackEntries(const NoteElements& entries);

// ---- Reading ---------------------------------------------------------------

// The entry's id attribute; the empty text when it has none.
QString entryId(const HtmlElement& entry);

// What a tapped link finds: the nearest enclosing div of the link, then among
// that div's element children the first div with id "comment", and its text.
struct LinkComment {
    enum class Outcome { NoEnclosingDiv, NoCommentDiv, Found };
    Outcome outcome = Outcome::NoEnclosingDiv;
    QString text; // trimmed text content of the comment element when Found
};
LinkComment commentOfLink(const HtmlElement& link);

// The entry as a value: outer HTML, id, date, and the texts a post sends:
// the href of the first `a`, the trimmed text of the first div#pgtit and of
// the first div#comment below the entry, each with its fallback text
// (kNoHrefText, kNoPageTitleText, kNoCommentText) when missing.
NoteEntry noteEntryOf(const HtmlElement& entry);

// Splits a notes list document into its entries (the entries of
// parseHtmlContent, as values; a document in our own form is read without
// the parser, see own_form_reader.h).
NoteEntryList splitNotesDocument(const QString& document);

// The entries of `document` as the HTML parser finds them, for any text
// (parseHtmlContent and noteEntryOf). splitNotesDocument gives the same
// entries, reading documents in our own form without the parser.
NoteEntryList splitNotesDocumentWithParser(const QString& document);

// The outer HTML of the entries joined with "\n".
QString writeBackNoteEntries(const NoteEntryList& entries);

// The entry's div parsed again from its outer HTML, for reading its markup
// (links, the comment of a link); the element keeps its own small document
// alive. Null when the text holds no div.
HtmlElement entryElementOf(const NoteEntry& entry);

} // namespace kestrova
