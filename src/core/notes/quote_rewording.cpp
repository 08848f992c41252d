/*
 * Puts the page's words in place of one quote line of a note and returns the new text with the
 * contexts to keep, leaving the entry itself unchanged. The quote number indexes the selectors and
 * also counts the quote lines in the text, so both must count alike.
 */
#include "core/notes/quote_rewording.h"

#include "core/notes/note_quotes.h"
#include "core/notes/note_wording.h"
#include "core/notes/quote_contexts.h"

namespace kestrova {

namespace {

bool hasContext(const QuoteSelector& s)
{
    return !s.prefix.isEmpty() || !s.suffix.isEmpty() || s.position >= 0;
}

} // namespace

std::optional<QuoteRewording> withPageWording(const NoteEntry& entry, int quote, const QuoteSelector& page)
{
    std::vector<QuoteSelector> selectors = quoteSelectorsOf(entry);
    if (quote < 0 || quote >= int(selectors.size()))
        return std::nullopt;
    const QString line = quoteLineOf(page.exact);
    if (line.isEmpty())
        return std::nullopt;
    QStringList lines = wordingOf(entry).note.split(u'\n');
    int seen = -1;
    for (QString& l : lines) {
        const QString trimmed = l.trimmed();
        // `seen` rises only for quote lines with text, as the tests before it short-circuit. For
        // quote 1 in "> a", "b", "> c" it is 0, stays 0, then reaches 1 at "> c".
        if (!isQuoteLine(trimmed) || quoteTextOf(trimmed).isEmpty() || ++seen != quote)
            continue;
        l = line;
        break;
    }
    if (seen != quote)
        return std::nullopt;
    QuoteSelector taken = page;
    // Taken from the finished line, not from the page, because contexts are later matched by the
    // line's exact text.
    taken.exact = quoteTextOf(line);
    selectors[std::size_t(quote)] = taken;
    QuoteRewording rewording;
    rewording.note = lines.join(u'\n');
    for (QuoteSelector& s : selectors) {
        // A selector with text alone is left out; its quote line already holds that text.
        if (hasContext(s))
            rewording.contexts.push_back(std::move(s));
    }
    return rewording;
}

} // namespace kestrova
