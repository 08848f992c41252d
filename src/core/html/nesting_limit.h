#pragma once
// A bound on how deep a document may nest before the HTML parser sees it.
//
// The parser checks its stack of open elements for most start tags, so a
// document of n nested elements costs it n² steps (100,000 nested divs take
// half a minute). One linear pass in front of it keeps count of the elements
// that can still be open, and a start tag that would go past the limit is
// made text: its "<" (and any "<" in its attribute values) becomes "&lt;".
// Up to the limit the document is left exactly as it was.
//
// The count never falls below what the parser really holds open: an end tag
// lowers it only when it closes the innermost element counted, and a start
// tag only when it closes that element for certain (a "<p>" after an open
// "p", a "<li>" after an open "li", …). Tables add what the parser implies
// (tbody, tr), so the parser's depth stays within a small multiple of the
// limit, and each of its steps within a multiple of that.
#include <QByteArray>

namespace kestrova {

inline constexpr int kMaxHtmlNesting = 256;

// `utf8` with every start tag beyond `maxDepth` levels made text.
QByteArray limitHtmlNesting(QByteArray utf8, int maxDepth = kMaxHtmlNesting);

} // namespace kestrova
