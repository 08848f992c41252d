/*
 * Asks a WordPress site for its REST index and its signed-in user, and reduces each answer to a
 * small result struct. Each check builds its request, getAndRead sends it, and a reader fills the
 * struct once the reply has ended. A failed request still yields a result, with `answered`,
 * `status` and `transportError` telling what happened.
 */
#include "core/site/site_check.h"

#include "core/json/json_read.h"
#include "core/net/basic_auth.h"
#include "core/net/bounded_reply.h"
#include "core/net/secret_mask.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPromise>

#include <memory>

namespace kestrova {
namespace {

template <typename Result, typename Read>
QFuture<Result> getAndRead(QNetworkAccessManager& nam, const QNetworkRequest& request, Read read)
{
    // QPromise can only be moved; the shared pointer lets a copyable callback hold it and keeps it
    // alive until the reply ends.
    auto promise = std::make_shared<QPromise<Result>>();
    QFuture<Result> future = promise->future();
    promise->start();
    QNetworkReply* reply = nam.get(request);
    whenReplyEnds(reply, checkRequestLimits(), [promise, read](QNetworkReply& reply, const BoundedResult& bounded) {
        // The result must go in before finish(), as a finished future takes no more results.
        promise->addResult(read(takeHttpAnswer(reply, bounded)));
        promise->finish();
    });
    return future;
}

} // namespace

RestIndexCheck readRestIndex(const HttpAnswer& answer)
{
    RestIndexCheck check;
    check.answered = answer.answered;
    check.status = answer.status;
    check.transportError = answer.transportError;
    // For any other answer the fields below keep their defaults, so offersRestApi stays false.
    if (!answer.answered || answer.status != 200)
        return check;
    const nlohmann::json index = parseJsonOrNull(answer.body);
    const nlohmann::json& namespaces = jsonMember(index, "namespaces");
    if (namespaces.is_array())
        for (const auto& name : namespaces)
            if (name.is_string() && name.get_ref<const std::string&>() == "wp/v2")
                check.offersRestApi = true;
    check.name = jsonText(jsonMember(index, "name"));
    const nlohmann::json& authentication = jsonMember(index, "authentication");
    // Only the presence of the member counts; its value is not looked at.
    check.applicationPasswords = authentication.is_object() && authentication.contains("application-passwords");
    return check;
}

SignInCheck readSignIn(const HttpAnswer& answer)
{
    SignInCheck check;
    check.answered = answer.answered;
    check.status = answer.status;
    check.transportError = answer.transportError;
    if (answer.answered && answer.status == 200) {
        const nlohmann::json me = parseJsonOrNull(answer.body);
        const nlohmann::json& may = jsonMember(jsonMember(me, "capabilities"), "publish_posts");
        // Only a JSON true counts; 1 or "true" leaves canPublish false, even though the sign-in
        // itself got its 200.
        check.canPublish = may.is_boolean() && may.get<bool>();
    }
    return check;
}

QFuture<RestIndexCheck> checkRestIndex(QNetworkAccessManager& nam, const QString& site)
{
    QNetworkRequest request{QUrl(site + QStringLiteral("/wp-json/"))};
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    return getAndRead<RestIndexCheck>(nam, request, readRestIndex);
}

QFuture<SignInCheck> checkSignIn(QNetworkAccessManager& nam, const QString& site, const QString& user,
                                 const QString& password)
{
    QNetworkRequest request{QUrl(site + QStringLiteral("/wp-json/wp/v2/users/me?context=edit"))};
    // A redirect comes back as its own 3xx status, so the Authorization header is not sent on to
    // another address.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setRawHeader("Authorization", basicAuthorization(user, password));
    // Built now and captured by value, because the lambda runs after this function has returned,
    // when the references to user and password may no longer be valid.
    const SecretMask mask = SecretMask().addCredentials(user, password);
    return getAndRead<SignInCheck>(nam, request, [mask](const HttpAnswer& answer) {
        SignInCheck check = readSignIn(answer);
        check.transportError = mask.apply(check.transportError);
        return check;
    });
}

} // namespace kestrova
