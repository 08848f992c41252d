/*
 * Holds a running network reply to a size cap and two timers and reports its end once. Signs of
 * traffic restart the idle timer, and readyRead also moves the waiting bytes into the result. A
 * limit goes through stop(), which records the reason and aborts the reply; a natural end goes
 * straight to finish(). Both paths meet in finish(), where ended_ guards against a second report.
 * whenReplyEnds() hands the outcome to a callback, while waitForReply() waits for it in a local
 * event loop.
 */
#include "core/net/bounded_reply.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <exception>
#include <new>

namespace kestrova {
namespace {

// Qt's own buffer between the socket and our reads; we drain it on every
// readyRead, so it only has to bridge a busy moment of the event loop.
constexpr qint64 kReadBuffer = 1024 * 1024;

QString megabytes(qint64 bytes)
{
    return QString::number(double(bytes) / (1024.0 * 1024.0), 'g', 3);
}

// Three significant digits without trailing zeros: 1500 ms reads "1.5", 20000 ms reads "20".
QString seconds(int ms)
{
    return QString::number(double(ms) / 1000.0, 'g', 3);
}

} // namespace

BoundedReply::BoundedReply(QNetworkReply& reply, const RequestLimits& limits)
    : QObject(&reply)
    , reply_(reply)
    , limits_(limits)
{
    reply_.setReadBufferSize(kReadBuffer);
    deadline_.setSingleShot(true);
    idle_.setSingleShot(true);
    connect(&deadline_, &QTimer::timeout, this, [this] {
        stop(BoundFailure::deadline,
             QCoreApplication::translate("Net", "Keine vollständige Antwort innerhalb von %1 s.")
                 .arg(seconds(limits_.deadlineMs)));
    });
    connect(&idle_, &QTimer::timeout, this, [this] {
        stop(BoundFailure::idle,
             QCoreApplication::translate("Net", "Der Server hat %1 s lang nichts gesendet.").arg(seconds(limits_.idleMs)));
    });
    // start() on a running timer begins its interval anew, so the idle time counts from the latest
    // sign of traffic. A limit of 0 leaves the timer off.
    const auto moved = [this] {
        if (!ended_ && limits_.idleMs > 0)
            idle_.start(limits_.idleMs);
    };
    connect(&reply_, &QNetworkReply::readyRead, this, [this, moved] {
        moved();
        take();
    });
    connect(&reply_, &QNetworkReply::metaDataChanged, this, [this, moved] {
        moved();
        checkDeclaredLength();
    });
    connect(&reply_, &QNetworkReply::uploadProgress, this, moved);
    connect(&reply_, &QNetworkReply::downloadProgress, this, moved);
    connect(&reply_, &QNetworkReply::finished, this, &BoundedReply::finish);

    if (reply_.isFinished()) {
        // Already over (an error found before anything was sent): report it
        // from the event loop, as for any other reply.
        QTimer::singleShot(0, this, &BoundedReply::finish);
        return;
    }
    if (limits_.deadlineMs > 0)
        deadline_.start(limits_.deadlineMs);
    // Started before the first byte, so a server that never answers runs into the idle limit too.
    moved();
}

void BoundedReply::take()
{
    if (ended_)
        return;
    try {
        const qint64 cap = limits_.maxAnswerBytes;
        while (reply_.bytesAvailable() > 0) {
            // One byte more than the room left is asked for, which tells a full body from one too
            // large: with a cap of 10 and 8 bytes held, up to 3 are read, and 11 is over. Without
            // a cap, what is waiting is taken whole.
            const qint64 room = cap > 0 ? cap - result_.body.size() : reply_.bytesAvailable();
            const QByteArray chunk = reply_.read(qMin(reply_.bytesAvailable(), room + 1));
            if (chunk.isEmpty())
                break;
            result_.body += chunk;
            if (cap > 0 && result_.body.size() > cap) {
                result_.body.truncate(cap);
                stop(BoundFailure::tooLarge,
                     QCoreApplication::translate("Net", "Die Antwort ist größer als %1 MB und wurde abgebrochen.")
                         .arg(megabytes(cap)));
                return;
            }
        }
    } catch (const std::bad_alloc&) {
        // The bytes held are given up before the message is built, which needs memory itself; the
        // result then has an empty body.
        result_.body.clear();
        stop(BoundFailure::outOfMemory,
             QCoreApplication::translate("Net", "Für die Antwort reicht der Speicher nicht; sie wurde abgebrochen."));
    }
}

void BoundedReply::checkDeclaredLength()
{
    // A HEAD answer may declare the length of a body it does not send, so it is not measured.
    if (ended_ || limits_.maxAnswerBytes <= 0 || reply_.operation() == QNetworkAccessManager::HeadOperation)
        return;
    bool ok = false;
    const qint64 declared = reply_.rawHeader("Content-Length").trimmed().toLongLong(&ok);
    // A missing or unreadable length passes here; take() still counts the bytes as they come.
    if (ok && declared > limits_.maxAnswerBytes)
        stop(BoundFailure::tooLarge,
             QCoreApplication::translate("Net", "Die Antwort ist größer als %1 MB und wurde abgebrochen.")
                 .arg(megabytes(limits_.maxAnswerBytes)));
}

void BoundedReply::stop(BoundFailure failure, const QString& why)
{
    // The first reason stands: signals raised during abort() can lead back here before ended_ is
    // set.
    if (ended_ || result_.stopped())
        return;
    result_.failure = failure;
    result_.error = why;
    deadline_.stop();
    idle_.stop();
    // abort() finishes the reply, which calls finish(); a reply that had
    // finished already does not, hence the second call.
    reply_.abort();
    finish();
}

void BoundedReply::finish()
{
    if (ended_)
        return;
    // A reply can finish with bytes still unread, so they are fetched before the end is reported.
    // After a stop the body stays as it was.
    if (!result_.stopped())
        take();
    if (ended_)
        return; // take() hit the cap and ended through stop()
    ended_ = true;
    deadline_.stop();
    idle_.stop();
    Q_EMIT ended();
}

void whenReplyEnds(QNetworkReply* reply, const RequestLimits& limits, BoundedReplyHandler handler)
{
    auto* bounded = new BoundedReply(*reply, limits);
    // Queued, so the handler runs after stop() and finish() have returned, not inside abort().
    // `bounded` is a child of `reply`, the context object, so the captured pointers hold whenever
    // the handler is called.
    QObject::connect(bounded, &BoundedReply::ended, reply, [reply, bounded, handler = std::move(handler)] {
        // The deletion waits until control is back in the event loop: the reply is still whole for
        // the handler, and goes even if that throws.
        reply->deleteLater();
        try {
            handler(*reply, bounded->result());
        } catch (...) {
            qWarning("kestrova: the handler of a network answer failed; the answer is dropped");
        }
    }, Qt::QueuedConnection);
}

BoundedResult waitForReply(QNetworkReply& reply, const RequestLimits& limits)
{
    BoundedReply bounded(reply, limits);
    bounded.setParent(nullptr); // lives on this stack frame, not with the reply
    if (!bounded.hasEnded()) {
        QEventLoop loop;
        QObject::connect(&bounded, &BoundedReply::ended, &loop, &QEventLoop::quit);
        // For a reply that had finished before, the constructor's zero timer fires only once this
        // loop runs, so its quit is not missed.
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    return bounded.result();
}

} // namespace kestrova
