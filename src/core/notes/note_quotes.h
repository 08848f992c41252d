#pragma once
// Quotes in notes. A quote is a line of a note's comment that starts with
// "> ": the rest of the line is a passage taken from the page the note is
// about. A note may hold several quotes among its other lines.
#include "core/notes/note_entry.h"

#include <QString>
#include <QStringList>
#include <QStringView>

namespace kestrova {

inline constexpr QStringView kQuotePrefix = u"> ";
// The longest quote text a quote line takes from a selection, "…" included.
inline constexpr qsizetype kMaxQuoteLength = 1000;

// The quote line for text selected on a page: "> " followed by the text with
// its white space (line breaks included) collapsed to single blanks and
// control characters dropped. A text longer than kMaxQuoteLength is cut at
// the last word boundary that leaves room for "…" (or inside a word that
// fills it all) and ends in "…". A "<br" in the text is written "< br", so
// that stored it stays text and not a line break of the note. Empty when the
// selection holds nothing visible.
QString quoteLineOf(QStringView selection);

// The lines of an entry's comment as the note was typed (split at its line
// breaks), each trimmed. Empty for an entry without a comment.
QStringList commentLinesOf(const NoteEntry& entry);

// Whether a trimmed comment line is a quote line: it starts with ">".
inline bool isQuoteLine(QStringView line)
{
    return line.startsWith(u'>');
}
// The quote text of a quote line (what follows ">", trimmed).
inline QString quoteTextOf(QStringView line)
{
    return line.mid(1).trimmed().toString();
}

// The quote texts of an entry's quote lines, in order; empty ones left out.
QStringList quotesOf(const NoteEntry& entry);

} // namespace kestrova
