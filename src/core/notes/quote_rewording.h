#pragma once
// A quote taken again in the page's present wording ("Zitat übernehmen"):
// when the page holds a quote in other words, the note's quote line gets the
// page's words and the context they stand in now. The rest of the note, its
// other quotes and their contexts stay as they are.
#include "core/anchor/quote_anchor.h"
#include "core/notes/note_entry.h"

#include <QString>

#include <optional>
#include <vector>

namespace kestrova {

struct QuoteRewording {
    QString note;                          // the note's text (NoteWording::note) with the new quote line
    std::vector<QuoteSelector> contexts;   // the contexts to keep with it
};

// The entry's note with its quote number `quote` (counted as quotesOf
// counts them) in the wording of `page` (the page's text where the quote
// was found, its context and position). The page's words become a quote
// line as a selection does (quoteLineOf). nullopt when the entry has no such
// quote or the page's words make no quote line.
std::optional<QuoteRewording> withPageWording(const NoteEntry& entry, int quote, const QuoteSelector& page);

} // namespace kestrova
