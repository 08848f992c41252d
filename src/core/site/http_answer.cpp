#include "core/site/http_answer.h"

#include "core/net/bounded_reply.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QStringDecoder>

namespace kestrova {
namespace {

QString decodeWith(const QString& charset, const QByteArray& body)
{
    const QString name = charset.trimmed().toLower();
    if (!name.isEmpty() && name != QLatin1String("locale") && name != QLatin1String("system")) {
        const QByteArray latin = name.toLatin1();
        QStringDecoder decoder(latin.constData());
        if (decoder.isValid())
            return decoder.decode(body);
    }
    return QString::fromLatin1(body);
}

bool isTransportError(QNetworkReply::NetworkError e)
{
    if (e == QNetworkReply::NoError)
        return false;
    // Redirect loops and refused redirects still carry the redirect's status.
    if (e == QNetworkReply::TooManyRedirectsError || e == QNetworkReply::InsecureRedirectError)
        return false;
    const int code = static_cast<int>(e);
    return (code >= 1 && code <= 99) || (code >= 101 && code <= 199);
}

// Qt finishes a reply without an error when the server closes the connection
// while the body is still coming, even when Content-Length promised more. The
// body is then only the part that arrived, so the length is checked here.
// Answers that carry no body whatever their Content-Length says are left
// alone; a body that Qt decompressed has lost its Content-Length header.
bool bodyCameShort(const QNetworkReply& reply, int status, qint64 bodySize)
{
    if (reply.operation() == QNetworkAccessManager::HeadOperation)
        return false;
    if ((status >= 100 && status < 200) || status == 204 || status == 304)
        return false;
    if (!reply.hasRawHeader("Content-Length"))
        return false;
    bool ok = false;
    const qint64 promised = reply.rawHeader("Content-Length").trimmed().toLongLong(&ok);
    return ok && bodySize < promised;
}

} // namespace

QString decodeHttpBodyText(const QByteArray& body, const QString& contentType)
{
    const QStringList parts = contentType.split(QLatin1Char(';'));
    const QString mediaType = parts.value(0).trimmed().toLower();
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QString param = parts[i].trimmed();
        const qsizetype eq = param.indexOf(QLatin1Char('='));
        if (eq < 0 || param.left(eq).trimmed().compare(QLatin1String("charset"), Qt::CaseInsensitive) != 0)
            continue;
        QString value = param.mid(eq + 1).trimmed();
        if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
            value = value.mid(1, value.size() - 2);
        return decodeWith(value, body);
    }
    if (mediaType == QLatin1String("application/json"))
        return QString::fromUtf8(body);
    return QString::fromLatin1(body);
}

HttpAnswer takeHttpAnswer(QNetworkReply& reply)
{
    BoundedResult whole;
    whole.body = reply.readAll();
    return takeHttpAnswer(reply, whole);
}

HttpAnswer takeHttpAnswer(QNetworkReply& reply, const BoundedResult& bounded)
{
    HttpAnswer a;
    if (bounded.stopped()) {
        a.transportError = bounded.error;
        return a;
    }
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid() || isTransportError(reply.error())) {
        a.transportError = reply.errorString();
        return a;
    }
    QByteArray body = bounded.body;
    if (bodyCameShort(reply, status.toInt(), body.size())) {
        a.transportError = QStringLiteral("Connection closed before the whole answer arrived");
        return a;
    }
    a.answered = true;
    a.status = status.toInt();
    a.body = std::move(body);
    a.contentType = QString::fromLatin1(reply.rawHeader("Content-Type"));
    return a;
}

bool fitsInHttpHeader(const QString& value)
{
    for (const QChar c : value)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return false;
    return true;
}

} // namespace kestrova
