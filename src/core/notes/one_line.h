#pragma once
// A text shown on one line: every line break (CR LF, CR or LF) made one
// blank, as an entry's markup shows a note's line breaks. Used where a
// note's texts go into a line of output (export, the CLI's blocks).
#include <QString>

namespace kestrova {

QString oneLine(const QString& text);

} // namespace kestrova
