#pragma once
// A small synchronous WebDAV client for one sync: the requests a notes file's
// remote copy needs (GET, HEAD, PUT, OPTIONS, PROPFIND, LOCK, UNLOCK), each
// waiting for its answer in a local event loop on the calling thread.
//
// Credentials go with every request (HTTP Basic, core/net/basic_auth.h, sent
// at once, so an unchanged sync costs one round trip); the client only talks to https
// addresses or to plain http on a loopback host (see checkFolderAddress).
// Redirects are never followed: they come back as answers, for the caller
// to explain. Nothing here logs, and no text it returns holds the password.
//
// Every request is held to its limits (core/net/bounded_reply.h): an answer
// larger than the cap is cut off, a request that has not ended by its
// deadline or that stays silent for the idle time is given up. A failure
// while reading (even std::bad_alloc) becomes a failure of the answer;
// nothing is thrown out of the event loop that waits for it.
#include "core/net/bounded_reply.h"
#include "core/net/request_limits.h"
#include "core/net/secret_mask.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <functional>

#include <memory>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;

namespace kestrova {

// The bounds of each sync request: 256 MiB (a notes file of some 100,000
// notes fits), 120 s in all, 20 s without a byte (the environment's times
// apply, see request_limits.h).
RequestLimits syncRequestLimits();

struct DavAnswer {
    // Why a request has no answer.
    enum class Failure { none, transport, tooLarge, deadline };  // deadline: or idle
    bool answered = false;      // a status code came, with the whole body
    int status = 0;
    QByteArray body;
    QByteArray etag;            // the ETag header as sent, W/ included; empty when none
    QByteArray lockToken;       // the Lock-Token header, <> included
    QByteArray dav;             // the DAV header(s), joined with ","
    QString location;           // a redirect's target
    std::optional<qint64> contentLength;
    QString transportError;     // why there is no answer (never holds a secret)
    Failure failure = Failure::none;
    // No answer for want of a server that answers in time (an answer too
    // large is one that came, and is refused).
    bool unreachable() const { return !answered && failure != Failure::tooLarge; }
};

class WebDavClient {
public:
    using Headers = QList<QPair<QByteArray, QByteArray>>;

    WebDavClient(const QString& user, const QString& password, RequestLimits limits = syncRequestLimits());
    ~WebDavClient();
    WebDavClient(const WebDavClient&) = delete;
    WebDavClient& operator=(const WebDavClient&) = delete;

    // `limits`: this request's own, instead of the client's.
    DavAnswer request(const QByteArray& method, const QUrl& url, const Headers& headers = {},
                      const QByteArray& body = {}, std::optional<RequestLimits> limits = std::nullopt);

    // While the requests that follow wait for their answers, `tick` is
    // called every `everyMs` (never from within itself); when it returns
    // false the request waiting is given up. An empty `tick` ends it.
    void setTick(std::function<bool()> tick, int everyMs);

    // A PUT that stands at the server between its headers and its body: the
    // headers and the body's first byte go out at once (waited for up to
    // `sentWithinMs`), the rest only with finishHeldPut(), which waits for
    // the answer. For the probe's test of a write racing another.
    class HeldPut;
    std::shared_ptr<HeldPut> startHeldPut(const QUrl& url, const Headers& headers, const QByteArray& body,
                                          int sentWithinMs);
    DavAnswer finishHeldPut(const std::shared_ptr<HeldPut>& put);

private:
    QNetworkRequest prepared(const QUrl& url, const Headers& headers, bool hasBody) const;
    DavAnswer answerOf(const QByteArray& method, QNetworkReply& reply, BoundedResult bounded) const;

    std::unique_ptr<QNetworkAccessManager> net_;
    QByteArray authorization_;
    SecretMask mask_; // keeps the credentials out of the texts of failures
    RequestLimits limits_;
    std::function<bool()> tick_;
    int tickMs_ = 0;
    bool inTick_ = false;
};

// Whether a DAV header announces class 2 (locking).
bool davAnnouncesLocking(const QByteArray& davHeader);

// Entity tags: a weak one ("W/" in front) never matches in If-Match; two tags
// compare weakly when their opaque parts are equal.
bool etagIsWeak(const QByteArray& etag);
bool etagsMatchWeakly(const QByteArray& a, const QByteArray& b);

// Why a folder address cannot be used (German), or nullopt when it can: it
// must be an absolute http(s) address without user info, query or fragment;
// plain http only to a loopback host, so credentials never travel in the clear.
std::optional<QString> checkFolderAddress(const QString& folderUrl);
// The folder address with exactly one slash at the end.
QString normalisedFolderAddress(const QString& folderUrl);
// The address of the file `fileName` in the folder (the name percent-encoded).
QUrl remoteFileUrl(const QString& folderUrl, const QString& fileName);

} // namespace kestrova
