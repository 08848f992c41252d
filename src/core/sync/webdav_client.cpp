#include "core/sync/webdav_client.h"

#include <QCoreApplication>
#include <QBuffer>
#include <QEventLoop>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace kestrova {

WebDavClient::WebDavClient(const QString& user, const QString& password, DavLimits limits)
    : net_(std::make_unique<QNetworkAccessManager>())
    , authorization_("Basic " + (user + QLatin1Char(':') + password).toUtf8().toBase64())
    , limits_(limits)
{
    net_->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    net_->setAutoDeleteReplies(false);
}

WebDavClient::~WebDavClient() = default;

namespace {

// Reads a reply's body as it comes, within the cap; any failure (a body too
// large, no memory left) aborts the reply instead of leaving the slot.
class BodyReader {
public:
    BodyReader(QNetworkReply* reply, qint64 cap)
        : reply_(reply)
        , cap_(cap)
    {
    }
    void announced()
    {
        bool ok = false;
        const qint64 n = reply_->rawHeader("Content-Length").trimmed().toLongLong(&ok);
        if (ok && n > cap_)
            stop(DavAnswer::Failure::tooLarge);
    }
    void read()
    {
        if (failure_ != DavAnswer::Failure::none)
            return;
        try {
            const qint64 n = reply_->bytesAvailable();
            if (body_.size() + n > cap_) {
                stop(DavAnswer::Failure::tooLarge);
                return;
            }
            body_ += reply_->read(n);
        } catch (...) {
            stop(DavAnswer::Failure::tooLarge);
        }
    }
    void stop(DavAnswer::Failure why)
    {
        if (failure_ == DavAnswer::Failure::none)
            failure_ = why;
        body_.clear();
        reply_->abort();
    }
    DavAnswer::Failure failure() const { return failure_; }
    QByteArray& body() { return body_; }

private:
    QNetworkReply* reply_;
    qint64 cap_;
    QByteArray body_;
    DavAnswer::Failure failure_ = DavAnswer::Failure::none;
};

} // namespace

DavAnswer WebDavClient::request(const QByteArray& method, const QUrl& url, const Headers& headers,
                                const QByteArray& body)
{
    QNetworkRequest req(url);
    req.setRawHeader("Authorization", authorization_);
    req.setTransferTimeout(limits_.idleMs);
    req.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    req.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    for (const auto& [name, value] : headers)
        req.setRawHeader(name, value);
    if (!body.isNull() && !req.hasRawHeader("Content-Type"))
        req.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/octet-stream"));

    QNetworkReply* reply = nullptr;
    if (method == "GET")
        reply = net_->get(req);
    else if (method == "HEAD")
        reply = net_->head(req);
    else if (method == "PUT")
        reply = net_->put(req, body);
    else
        reply = net_->sendCustomRequest(req, method, body);
    const std::unique_ptr<QNetworkReply> owned(reply);

    BodyReader reader(reply, limits_.maxAnswerBytes);
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, [&reader]() { reader.stop(DavAnswer::Failure::deadline); });
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &loop, [&reader]() { reader.announced(); });
    QObject::connect(reply, &QNetworkReply::readyRead, &loop, [&reader]() { reader.read(); });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished()) {
        deadline.start(limits_.deadlineMs);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }

    DavAnswer a;
    if (reader.failure() == DavAnswer::Failure::none)
        reader.read(); // what came with the end
    a.failure = reader.failure();
    if (a.failure == DavAnswer::Failure::tooLarge) {
        a.transportError = QCoreApplication::translate("Sync", "die Antwort ist größer als %1 MB")
                               .arg(limits_.maxAnswerBytes / (1024 * 1024));
        return a;
    }
    if (a.failure == DavAnswer::Failure::deadline) {
        a.transportError = QCoreApplication::translate("Sync", "keine vollständige Antwort nach %1 s")
                               .arg(limits_.deadlineMs / 1000);
        return a;
    }
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const int code = int(reply->error());
    const bool transport = (code >= 1 && code <= 99) || (code >= 101 && code <= 199);
    if (!status.isValid() || transport) {
        a.failure = DavAnswer::Failure::transport;
        a.transportError = code == int(QNetworkReply::OperationCanceledError)
            ? QCoreApplication::translate("Sync", "keine Antwort nach %1 s Stille").arg(limits_.idleMs / 1000)
            : reply->errorString();
        return a;
    }
    a.status = status.toInt();
    a.body = std::move(reader.body());
    a.etag = reply->rawHeader("ETag").trimmed();
    a.lockToken = reply->rawHeader("Lock-Token").trimmed();
    for (const auto& [name, value] : reply->rawHeaderPairs()) {
        if (name.compare("DAV", Qt::CaseInsensitive) == 0)
            a.dav += (a.dav.isEmpty() ? QByteArray() : QByteArrayLiteral(",")) + value;
    }
    a.location = QString::fromUtf8(reply->rawHeader("Location"));
    if (reply->hasRawHeader("Content-Length")) {
        bool ok = false;
        const qint64 n = reply->rawHeader("Content-Length").trimmed().toLongLong(&ok);
        if (ok)
            a.contentLength = n;
    }
    // A body cut short by a closed connection is no answer.
    if (method != "HEAD" && a.status != 204 && a.status != 304 && a.contentLength && a.body.size() < *a.contentLength) {
        a.failure = DavAnswer::Failure::transport;
        a.transportError = QCoreApplication::translate("Sync", "die Verbindung brach vor dem Ende der Antwort ab");
        return a;
    }
    a.answered = true;
    return a;
}

bool davAnnouncesLocking(const QByteArray& davHeader)
{
    for (const QByteArray& part : davHeader.split(','))
        if (part.trimmed() == "2")
            return true;
    return false;
}

bool etagIsWeak(const QByteArray& etag)
{
    return etag.startsWith("W/");
}

bool etagsMatchWeakly(const QByteArray& a, const QByteArray& b)
{
    auto opaque = [](const QByteArray& t) { return etagIsWeak(t) ? t.mid(2) : t; };
    return !a.isEmpty() && opaque(a) == opaque(b);
}

std::optional<QString> checkFolderAddress(const QString& folderUrl)
{
    const QUrl url(folderUrl.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("https") && scheme != QLatin1String("http")))
        return QCoreApplication::translate("Sync", "Die Ordneradresse ist keine gültige http(s)-Adresse.");
    if (!url.userInfo().isEmpty())
        return QCoreApplication::translate("Sync", "Die Ordneradresse darf keinen Benutzer und kein Passwort enthalten.");
    if (url.hasQuery() || url.hasFragment())
        return QCoreApplication::translate("Sync", "Die Ordneradresse darf keine Abfrage (?…) und keinen Anker (#…) enthalten.");
    if (scheme == QLatin1String("http")) {
        const QString host = url.host();
        const QHostAddress address(host);
        const bool loopback = host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0
            || (!address.isNull() && address.isLoopback());
        if (!loopback)
            return QCoreApplication::translate("Sync", "Unverschlüsseltes http wird nur für diesen Rechner (localhost) verwendet; "
                                  "bitte eine https-Adresse angeben, damit Zugangsdaten nicht im Klartext "
                                  "übertragen werden.");
    }
    return std::nullopt;
}

QString normalisedFolderAddress(const QString& folderUrl)
{
    QString s = folderUrl.trimmed();
    while (s.endsWith(QLatin1Char('/')))
        s.chop(1);
    return s + QLatin1Char('/');
}

QUrl remoteFileUrl(const QString& folderUrl, const QString& fileName)
{
    QUrl url(normalisedFolderAddress(folderUrl));
    url.setPath(url.path() + fileName); // QUrl encodes what must be encoded
    return url;
}

} // namespace kestrova
