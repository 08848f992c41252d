#pragma once
// The contexts of a note's quotes, kept with the note: per quote its text,
// the page's text just before and after it and its position in the page's
// text, when it was taken (quote_context.h). They are stored as a JSON array
// in the data-quotes attribute of the entry's div,
//   [{"quote": TEXT, "before": TEXT, "after": TEXT, "position": N}, ...]
// which readers of the entry's link, title and comment never look at: the
// "> " lines of the comment stay the quotes for every reader.
#include "core/anchor/quote_anchor.h"
#include "core/notes/note_entry.h"

#include <QString>

#include <vector>

namespace kestrova {

// The longest data-quotes value read; a longer one is taken as none.
inline constexpr qsizetype kMaxQuoteContextsSize = 200000;

// The data-quotes value for `contexts` (empty for none).
QString quoteContextsValue(const std::vector<QuoteSelector>& contexts);
// The contexts a data-quotes value holds; members of the wrong type or
// shape are left out, and a value that is no such array gives none.
std::vector<QuoteSelector> quoteContextsOfValue(QStringView value);

// The contexts of `contexts` whose quote is one of the quote lines of
// `note` (the text typed in the note field), once per quote line.
std::vector<QuoteSelector> contextsForNote(const std::vector<QuoteSelector>& contexts, const QString& note);

// The contexts the entry keeps (its data-quotes value), none when it has none.
std::vector<QuoteSelector> keptQuoteContextsOf(const NoteEntry& entry);

// Per quote line of the entry (quotesOf), its text with the context kept
// for it, or the text alone when the entry keeps none for it.
std::vector<QuoteSelector> quoteSelectorsOf(const NoteEntry& entry);

} // namespace kestrova
