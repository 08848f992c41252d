#pragma once
// One network reply held to its RequestLimits. The body is taken as it
// arrives, so no more than the cap (and one read buffer) is ever held; a
// reply that goes past a limit is aborted with a clear reason. Nothing here
// lets an exception out into the event loop.
#include "core/net/request_limits.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

class QNetworkReply;

namespace kestrova {

// Which limit stopped a reply, if any.
enum class BoundFailure { none, tooLarge, deadline, idle, outOfMemory };

struct BoundedResult {
    BoundFailure failure = BoundFailure::none;
    // Why a limit stopped the reply (German, through translate); empty when
    // none did.
    QString error;
    // What the reply delivered: its whole body when no limit stopped it.
    QByteArray body;

    bool stopped() const { return failure != BoundFailure::none; }
};

// Watches a reply from its start to its end. A child of the reply: it goes
// when the reply goes. When the reply has finished on its own (whatever its
// status or network error) or a limit stopped it, ended() is emitted once and
// result() holds the outcome; the reply's status, headers and error stay
// readable, its body is in the result.
class BoundedReply : public QObject {
    Q_OBJECT
public:
    BoundedReply(QNetworkReply& reply, const RequestLimits& limits);

    bool hasEnded() const { return ended_; }
    const BoundedResult& result() const { return result_; }

Q_SIGNALS:
    void ended();

private:
    void take();
    void checkDeclaredLength();
    void stop(BoundFailure failure, const QString& why);
    void finish();

    QNetworkReply& reply_;
    RequestLimits limits_;
    QTimer deadline_;
    QTimer idle_;
    BoundedResult result_;
    bool ended_ = false;
};

using BoundedReplyHandler = std::function<void(QNetworkReply& reply, const BoundedResult& result)>;

// Calls `handler` once, on the reply's thread, when the reply ends under
// `limits`; the reply is deleted afterwards. An exception thrown by the
// handler is caught and noted on stderr (without its text, which might
// quote a secret). When the reply is destroyed first (its manager went),
// the handler is dropped without a call.
void whenReplyEnds(QNetworkReply* reply, const RequestLimits& limits, BoundedReplyHandler handler);

// Waits in a local event loop (no user input) until the reply ends under
// `limits`; the reply stays the caller's.
BoundedResult waitForReply(QNetworkReply& reply, const RequestLimits& limits);

} // namespace kestrova
