/*
 * Builds a post as JSON, sends it by HTTP POST and delivers the status code through a future.
 * submitPost returns before the answer is there; a handler on the reply's finished signal later
 * settles the promise behind that future. A key refused before sending is reported through the
 * future too, so callers have one error path. The handler needs a running event loop on the
 * manager's thread.
 */
#include "core/wp_post_service.h"

#include "core/debug_log.h"
#include "core/http_answer.h"
#include "core/settings.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPromise>

#include <nlohmann/json.hpp>

#include <memory>

namespace kestrova {
namespace {

// A header value must not hold control characters (CR and LF would start a
// new header).
bool fitsInHeader(const QString& value)
{
    // Tab is refused along with CR and LF; letters such as "ü" pass and are later sent as UTF-8.
    // An empty value passes.
    for (const QChar c : value)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return false;
    return true;
}

QString withoutKey(QString text, const QString& key)
{
    // Replacing an empty string would insert the mask between all characters of the text.
    if (!key.isEmpty())
        text.replace(key, QStringLiteral("[key]"));
    return text;
}

QFuture<int> failed(const QString& message)
{
    // The future is already finished when the caller gets it, so its exception is there at once.
    QPromise<int> promise;
    QFuture<int> future = promise.future();
    promise.start();
    promise.setException(std::make_exception_ptr(SubmitError(message)));
    promise.finish();
    return future;
}

} // namespace

QByteArray submissionBody(const QString& id, const QString& pageAddress, const QString& title,
                          const QString& content, const QString& status)
{
    // ordered_json keeps the order of insertion, whereas nlohmann::json would sort the members by
    // name.
    nlohmann::ordered_json body = nlohmann::ordered_json::object();
    body["title"] = title.toStdString();
    body["content"] = content.toStdString();
    body["status"] = status.toStdString();
    body["slug"] = pageAddress.toStdString();
    nlohmann::ordered_json meta = nlohmann::ordered_json::object();
    meta["strId"] = id.toStdString();
    meta["strURL"] = pageAddress.toStdString();
    body["meta"] = std::move(meta);
    // dump() throws on text that is not valid UTF-8; toStdString() supplies UTF-8.
    return QByteArray::fromStdString(body.dump());
}

QFuture<int> submitPost(QNetworkAccessManager& nam, const Settings& settings, const QString& id,
                        const QString& pageAddress, const QString& title, const QString& content,
                        const QString& status)
{
    // A copy, because the handler below needs the key for masking after this function has
    // returned, when settings may have changed or be gone.
    const QString key = settings.submissionKey;
    if (!fitsInHeader(key))
        return failed(QStringLiteral("Der Übermittlungsschlüssel enthält Steuerzeichen und kann nicht gesendet werden."));

    QNetworkRequest request{QUrl(settings.submitUrl())};
    request.setRawHeader("Content-Type", "application/json; charset=utf-8");
    request.setRawHeader("x-api-key", key.toUtf8());
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);

    // QPromise cannot be copied, so the handler shares it through a pointer. If the reply is
    // destroyed before it finishes, the last reference goes and QPromise cancels the future.
    auto promise = std::make_shared<QPromise<int>>();
    QFuture<int> future = promise->future();
    promise->start();

    QNetworkReply* reply = nam.post(request, submissionBody(id, pageAddress, title, content, status));
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, promise, key] {
        // The reply is still emitting its signal here, so it must not be deleted directly;
        // deleteLater() leaves it usable until control is back in the event loop.
        reply->deleteLater();
        const HttpAnswer answer = takeHttpAnswer(*reply);
        if (!answer.answered) {
            promise->setException(std::make_exception_ptr(SubmitError(withoutKey(answer.transportError, key))));
            promise->finish();
            return;
        }
        // The answer is logged as it came, except that a key echoed by the
        // server is masked: the key never reaches the log.
        const QString text = withoutKey(decodeHttpBodyText(answer.body, answer.contentType), key);
        // Only the log wording depends on 200: a 201 or 302 is logged as "Fehler", yet reaches the
        // caller as a normal result.
        if (answer.status == 200)
            debugLog(QStringLiteral("Beitrag erfolgreich gesendet: ") + text);
        else
            debugLog(QStringLiteral("Fehler: ") + QString::number(answer.status) + QLatin1Char(' ') + text);
        promise->addResult(answer.status);
        promise->finish();
    });
    return future;
}

} // namespace kestrova
