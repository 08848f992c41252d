#include "core/site/answer_log.h"

#include "core/json/json_read.h"
#include "core/site/post_id_map.h"

#include <QRegularExpression>

namespace kestrova {

QString sentAnswerLogLine(int status, const QByteArray& body)
{
    QString line = QStringLiteral("Beitrag erfolgreich gesendet: Status %1").arg(status);
    if (const std::optional<qint64> id = postIdFromJson(jsonMember(parseJsonOrNull(body), "id")))
        line += QStringLiteral(", Beitrag %1").arg(*id);
    return line;
}

QString failedAnswerLogLine(int status, const QByteArray& body)
{
    QString line = QStringLiteral("Fehler: %1").arg(status);
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z0-9_.-]{1,80}$"));
    const QString code = jsonText(jsonMember(parseJsonOrNull(body), "code"));
    if (identifier.match(code).hasMatch())
        line += QStringLiteral(" (%1)").arg(code);
    return line;
}

} // namespace kestrova
