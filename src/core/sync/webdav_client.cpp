/*
 * Sends WebDAV requests and waits for each in a local event loop, so callers see plain blocking
 * calls. prepared builds the request, request sends it, and answerOf turns the reply into a
 * DavAnswer: answered is set for any HTTP status, even an error, once the answer is complete,
 * otherwise failure says why. A held PUT splits this in two: startHeldPut sends the beginning of
 * the body and finishHeldPut the rest. Credentials, mask and default limits are set once in the
 * constructor. The free functions at the end compare ETags and check and build addresses.
 */
#include "core/sync/webdav_client.h"

#include "core/net/basic_auth.h"
#include "core/net/bounded_reply.h"

#include <QCoreApplication>
#include <QBuffer>
#include <QEventLoop>
#include <QHostAddress>
#include <QIODevice>
#include <QTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <cstring>

namespace kestrova {

RequestLimits syncRequestLimits()
{
    return withEnvironmentTimes({256LL * 1024 * 1024, 120'000, 20'000});
}

WebDavClient::WebDavClient(const QString& user, const QString& password, RequestLimits limits)
    : net_(std::make_unique<QNetworkAccessManager>())
    , authorization_(basicAuthorization(user, password))
    , limits_(limits)
{
    // The mask must know the credentials before the first request, since answerOf runs error texts
    // through it.
    mask_.addCredentials(user, password);
    // A redirect comes back as a 3xx answer with its location instead of being followed, so the
    // Authorization header does not travel to another address.
    net_->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    // Replies are owned by unique_ptr here; if the manager deleted them too, they would be freed
    // twice.
    net_->setAutoDeleteReplies(false);
}

WebDavClient::~WebDavClient() = default;

QNetworkRequest WebDavClient::prepared(const QUrl& url, const Headers& headers, bool hasBody) const
{
    QNetworkRequest req(url);
    req.setRawHeader("Authorization", authorization_);
    req.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    req.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    // These come after the defaults, and setRawHeader replaces a header of the same name, so the
    // caller's value wins. The same goes for Content-Type below.
    for (const auto& [name, value] : headers)
        req.setRawHeader(name, value);
    if (hasBody && !req.hasRawHeader("Content-Type"))
        req.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/octet-stream"));
    return req;
}

DavAnswer WebDavClient::request(const QByteArray& method, const QUrl& url, const Headers& headers,
                                const QByteArray& body, std::optional<RequestLimits> limits)
{
    // Null, not empty, means "no body": QByteArray("") still counts as one and gets a
    // Content-Type.
    const QNetworkRequest req = prepared(url, headers, !body.isNull());
    QNetworkReply* reply = nullptr;
    if (method == "GET")
        reply = net_->get(req);
    else if (method == "HEAD")
        reply = net_->head(req);
    else if (method == "PUT")
        reply = net_->put(req, body);
    else
        reply = net_->sendCustomRequest(req, method, body);
    // Declared before the timer and so destroyed after it: no tick can fire for a reply already
    // gone.
    const std::unique_ptr<QNetworkReply> owned(reply);
    QTimer ticks;
    // The tick runs inside the waiting event loop and may itself send requests. While it does,
    // inTick_ keeps the inner request from starting a timer and the outer timer from calling the
    // tick again, so ticks do not nest.
    if (tick_ && !inTick_) {
        QObject::connect(&ticks, &QTimer::timeout, reply, [this, reply]() {
            if (inTick_)
                return;
            inTick_ = true;
            const bool goOn = tick_();
            inTick_ = false;
            // The aborted reply ends with Qt's "operation canceled" (5), which answerOf reports as
            // a transport failure unless a limit struck first.
            if (!goOn)
                reply->abort();
        });
        ticks.start(tickMs_);
    }
    return answerOf(method, *reply, waitForReply(*reply, limits.value_or(limits_)));
}

void WebDavClient::setTick(std::function<bool()> tick, int everyMs)
{
    tick_ = std::move(tick);
    tickMs_ = everyMs;
}

DavAnswer WebDavClient::answerOf(const QByteArray& method, QNetworkReply& reply, BoundedResult bounded) const
{
    DavAnswer a;
    // Looked at before the reply's own error, so that a limit is reported as such and with its own
    // text.
    if (bounded.stopped()) {
        const bool refused = bounded.failure == BoundFailure::tooLarge || bounded.failure == BoundFailure::outOfMemory;
        a.failure = refused ? DavAnswer::Failure::tooLarge : DavAnswer::Failure::deadline;
        a.transportError = mask_.apply(bounded.error);
        return a;
    }
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const int code = int(reply.error());
    // Qt numbers connection errors from 1 and proxy errors from 101, while HTTP errors start at
    // 201. A 404 (error 203) is thus an answer, but a connection lost in mid-body (error 2) is a
    // failure even though a status had arrived.
    const bool transport = (code >= 1 && code <= 99) || (code >= 101 && code <= 199);
    if (!status.isValid() || transport) {
        a.failure = DavAnswer::Failure::transport;
        a.transportError = mask_.apply(reply.errorString());
        return a;
    }
    a.status = status.toInt();
    a.body = std::move(bounded.body);
    a.etag = reply.rawHeader("ETag").trimmed();
    a.lockToken = reply.rawHeader("Lock-Token").trimmed();
    for (const auto& [name, value] : reply.rawHeaderPairs()) {
        // The header may come more than once: "1" and "2" are joined to "1,2", the list
        // davAnnouncesLocking splits.
        if (name.compare("DAV", Qt::CaseInsensitive) == 0)
            a.dav += (a.dav.isEmpty() ? QByteArray() : QByteArrayLiteral(",")) + value;
    }
    a.location = QString::fromUtf8(reply.rawHeader("Location"));
    if (reply.hasRawHeader("Content-Length")) {
        bool ok = false;
        const qint64 n = reply.rawHeader("Content-Length").trimmed().toLongLong(&ok);
        if (ok)
            a.contentLength = n;
    }
    // A body cut short by a closed connection is no answer.
    if (method != "HEAD" && a.status != 204 && a.status != 304 && a.contentLength && a.body.size() < *a.contentLength) {
        // With 1000 bytes announced and 400 read the answer is a failure, though status and ETag
        // stay filled in. HEAD, 204 and 304 are exempt because they have no body even where a
        // length is given.
        a.failure = DavAnswer::Failure::transport;
        a.transportError = QCoreApplication::translate("Sync", "die Verbindung brach vor dem Ende der Antwort ab");
        return a;
    }
    a.answered = true;
    return a;
}

// The body of a held PUT: its first byte at once, the rest once released.
class HeldBody : public QIODevice {
public:
    explicit HeldBody(QByteArray bytes)
        : bytes_(std::move(bytes))
    {
        open(QIODevice::ReadOnly);
    }
    void release()
    {
        // Set before the signal, as a connected slot may read at once. Without readyRead the
        // upload would not learn that there is more.
        released_ = true;
        Q_EMIT readyRead();
    }
    // Being sequential, the device tells the network code no size; startHeldPut therefore sets
    // Content-Length itself.
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return ready() + QIODevice::bytesAvailable(); }
    // Stays false while bytes are held back, so a pause is not taken for the end of the body.
    bool atEnd() const override { return at_ >= bytes_.size() && QIODevice::bytesAvailable() == 0; }

protected:
    // Returns 0 while the rest is held, which means "nothing yet"; -1 would mean end or error.
    qint64 readData(char* data, qint64 maxSize) override
    {
        const qint64 n = std::min(maxSize, ready());
        std::memcpy(data, bytes_.constData() + at_, size_t(n));
        at_ += n;
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    // For 5 bytes: 1 at first, 0 once that is read, 4 after release. An empty body gives 0
    // throughout.
    qint64 ready() const { return (released_ ? bytes_.size() : std::min<qint64>(1, bytes_.size())) - at_; }

    QByteArray bytes_;
    qint64 at_ = 0;
    bool released_ = false;
};

class WebDavClient::HeldPut {
public:
    explicit HeldPut(QByteArray bytes)
        : body(std::move(bytes))
    {
    }
    HeldBody body;
    std::unique_ptr<QNetworkReply> reply; // goes before the body it reads
};

// Returns when the first bytes are reported sent, the reply has finished or sentWithinMs is over,
// without telling which. The caller goes on to finishHeldPut; dropping the last pointer instead
// destroys the reply and ends the request. The tick does not run during either half.
std::shared_ptr<WebDavClient::HeldPut> WebDavClient::startHeldPut(const QUrl& url, const Headers& headers,
                                                                  const QByteArray& body, int sentWithinMs)
{
    auto held = std::make_shared<HeldPut>(body);
    QNetworkRequest req = prepared(url, headers, true);
    req.setHeader(QNetworkRequest::ContentLengthHeader, body.size());
    // Otherwise Qt would read a sequential body to its end before sending anything, and that end
    // comes only after release.
    req.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
    held->reply.reset(net_->put(req, &held->body));
    QEventLoop loop;
    QObject::connect(held->reply.get(), &QNetworkReply::uploadProgress, &loop, [&loop](qint64 sent, qint64) {
        if (sent > 0)
            loop.quit();
    });
    QObject::connect(held->reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(sentWithinMs, &loop, &QEventLoop::quit);
    // A reply that has already finished will not emit finished again, and the loop would sit out
    // the whole time limit.
    if (!held->reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    return held;
}

DavAnswer WebDavClient::finishHeldPut(const std::shared_ptr<HeldPut>& put)
{
    // Released before waiting, since the server has yet to receive the rest of the body.
    put->body.release();
    return answerOf("PUT", *put->reply, waitForReply(*put->reply, limits_));
}

bool davAnnouncesLocking(const QByteArray& davHeader)
{
    // Compares whole list items: "1, 2" matches, "1, 23" does not. Class 2 is WebDAV's mark for
    // locking.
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
    // Only the W/ mark is dropped: W/"a" matches "a". An empty first ETag matches nothing, not
    // even another empty one, because two unknowns prove no equality.
    auto opaque = [](const QByteArray& t) { return etagIsWeak(t) ? t.mid(2) : t; };
    return !a.isEmpty() && opaque(a) == opaque(b);
}

std::optional<QString> checkFolderAddress(const QString& folderUrl)
{
    // Strict parsing rejects stray characters that Qt's tolerant mode would quietly repair. The
    // result is the complaint to show, or nullopt when the address is accepted.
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
        // Stays null for a host that is no IP literal. Names are not resolved, so apart from
        // "localhost" a name is refused for http even if it leads to this machine.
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
    // "/dav" and "/dav//" both become "/dav/", so a file name can be appended directly.
    while (s.endsWith(QLatin1Char('/')))
        s.chop(1);
    return s + QLatin1Char('/');
}

QUrl remoteFileUrl(const QString& folderUrl, const QString& fileName)
{
    QUrl url(normalisedFolderAddress(folderUrl));
    // Set as a path, not joined as text: "#" or "?" in a file name would otherwise start a
    // fragment or query. A "%" is taken literally, so "50%.txt" is sent as "50%25.txt".
    url.setPath(url.path() + fileName); // QUrl encodes what must be encoded
    return url;
}

} // namespace kestrova
