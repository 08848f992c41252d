#pragma once
// The scripts that find where quotes stand in a page. They run only in the
// app's own script world (WebViewController::runAppScript): the page's
// scripts share the DOM with them but not their variables, and they change
// nothing in the page (no element, attribute or style), so the page cannot
// tell what was quoted or where. The marks themselves are drawn by the app
// above the view (page_marks_overlay.h).
//
// The page's text is the body's textContent less the text of script, style,
// noscript, template, textarea and title elements and of elements with the
// hidden attribute, as pageTextOfHtml reads a saved page.
#include <QPointF>
#include <QString>

#include <utility>
#include <vector>

namespace kestrova {

// Reads the page's text (and keeps where each of its text nodes starts).
// Result: the text, or null when it is longer than `maxLength`.
QString readPageTextScript(qsizetype maxLength);
// Puts ranges on the places of the text last read (raw positions [start,
// end), {-1, -1} for none) and measures them. Result: per place an array of
// its boxes [x, y, width, height] in CSS pixels of the document (the page
// scrolled to its origin), or null when the page changed since it was read.
QString placeMarksScript(const std::vector<std::pair<qsizetype, qsizetype>>& places);
// Measures the ranges placed last again (after a change of layout); the
// same result as placeMarksScript.
QString measureMarksScript();
// Where the page is scrolled to: [x, y] in CSS pixels.
QString scrollScript();
// Forgets the ranges.
QString clearMarksScript();
// Reads the page's text and where the selection starts in it. Result:
// {text: the text or null as readPageTextScript, start: raw position or -1}.
QString selectionInTextScript(qsizetype maxLength);

} // namespace kestrova
