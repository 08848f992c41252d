#pragma once
// The script that marks quotes in a page. It runs only in the app's own
// script world (WebViewController::runAppScript): the page's scripts share
// the DOM with it but not its variables, so they cannot read the quotes,
// which passages were found, or the marks' geometry.
//
// The marks are drawn as boxes over the text, inside a closed shadow root of
// one element without attributes of its own; the page's text and elements
// are left as they are. Quotes are found in the page's visible text (script
// and style contents skipped) across element boundaries, with white space
// ignored and case folded; the first occurrence is marked.
#include <QColor>
#include <QPointF>
#include <QString>
#include <QStringList>

namespace kestrova {

// The script for one call: it defines the marker in the world once, then
// applies `quotes` (replacing earlier marks) in `colour`. Its result is a map
// {found: [bool per quote], ms: time the marking took in the page}.
QString applyMarksScript(const QStringList& quotes, const QColor& colour);
// Removes the marks.
QString clearMarksScript();
// The index of the quote whose mark lies under the point (CSS pixels in the
// viewport), -1 for none. It also shows that mark as the hovered one.
QString markAtScript(const QPointF& pos);

} // namespace kestrova
