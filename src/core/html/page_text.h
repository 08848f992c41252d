#pragma once
// The text of a web page as the reader sees it and the app marks quotes in:
// the body's textContent less the text of script, style, template,
// noscript, textarea and title elements and of elements with the hidden
// attribute. The app computes the same text in the page itself, so the
// places found here are the places marked there.
#include <QString>

namespace kestrova {

// The page text of the HTML document `html`.
QString pageTextOfHtml(const QString& html);

} // namespace kestrova
