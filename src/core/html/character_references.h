#pragma once
// Character references in plain text, as HTML reads them in the text of an
// element: numeric (&#8217; &#x2019;) and named (&rsquo;, also the legacy
// names HTML accepts without a semicolon, such as &copy).
#include <QString>

namespace kestrova {

// `text` with every character reference replaced by the character(s) it
// stands for. Everything else stays as it is: a "<" is a character, not
// markup, and a "&" that starts no reference stays. Carriage returns and NUL
// characters stay too. A text without "&" comes back unchanged at no cost.
QString resolveCharacterReferences(const QString& text);

} // namespace kestrova
