#pragma once
// The search form of texts: what the search compares, and tags by.
#include <QString>
#include <QStringView>

#include <vector>

namespace kestrova {

// The search form of a text: each character in its compatibility
// decomposition (NFKD) without combining marks, then full case folding
// (ß and ẞ become "ss"). When `origins` is given, it receives for each
// character of the result the index in `text` of the character it came from.
QString foldForSearch(QStringView text, std::vector<int>* origins = nullptr);

} // namespace kestrova
