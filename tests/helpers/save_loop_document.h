#pragma once
// The documents that kestrova_save_loop writes: "round N|" and a fixed body.
#include <QString>

namespace kestrova::test {

inline QString saveLoopBody(int kilobytes)
{
    const QString unit = QStringLiteral("<div class=\"comment\">Grüße aus Köln, Übel & Öl – ");
    QString body;
    body.reserve(kilobytes * 1024 + unit.size());
    while (body.size() < kilobytes * 1024)
        body += unit;
    return body;
}

inline QString saveLoopDocument(int round, int kilobytes)
{
    return QStringLiteral("round %1|").arg(round) + saveLoopBody(kilobytes);
}

} // namespace kestrova::test
