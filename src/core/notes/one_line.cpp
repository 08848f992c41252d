#include "core/notes/one_line.h"

#include <QRegularExpression>

namespace kestrova {

QString oneLine(const QString& text)
{
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    QString s = text;
    return s.replace(lineBreak, QStringLiteral(" "));
}

} // namespace kestrova
