#include "core/site/wp_post_edit.h"

#include "core/site/post_draft.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QPromise>

#include <memory>

namespace kestrova {
namespace {

QList<qint64> idsOf(const QJsonValue& value)
{
    QList<qint64> ids;
    for (const QJsonValue& v : value.toArray())
        if (v.toInteger(0) > 0)
            ids << v.toInteger(0);
    return ids;
}

// A text member, or the "raw" (else "rendered") text of an object member.
QString rawText(const QJsonValue& value)
{
    if (value.isString())
        return value.toString();
    const QJsonObject o = value.toObject();
    return o.contains(QStringLiteral("raw")) ? o.value(QStringLiteral("raw")).toString()
                                             : o.value(QStringLiteral("rendered")).toString();
}

} // namespace

std::optional<SitePost> sitePostFromJson(const QJsonObject& json)
{
    SitePost post;
    post.id = json.value(QStringLiteral("id")).toInteger(0);
    if (post.id <= 0)
        return std::nullopt;
    post.title = rawText(json.value(QStringLiteral("title")));
    post.content = rawText(json.value(QStringLiteral("content")));
    post.status = json.value(QStringLiteral("status")).toString();
    post.link = json.value(QStringLiteral("link")).toString();
    post.categories = idsOf(json.value(QStringLiteral("categories")));
    post.tags = idsOf(json.value(QStringLiteral("tags")));
    post.date = parseWpDateGmt(json.value(QStringLiteral("date_gmt")).toString());
    post.modified = parseWpDateGmt(json.value(QStringLiteral("modified_gmt")).toString());
    return post;
}

QFuture<SitePostResult> fetchPostForEdit(const WpRestClient& client, qint64 id)
{
    auto promise = std::make_shared<QPromise<SitePostResult>>();
    promise->start();
    QFuture<SitePostResult> future = promise->future();
    client.get(QStringLiteral("/posts/%1?context=edit").arg(id), [promise](const RestAnswer& answer) {
        SitePostResult result;
        result.status = answer.answered ? answer.status : 0;
        if (answer.ok())
            result.post = sitePostFromJson(answer.json().toObject());
        if (!result.post) {
            result.error = restErrorText(answer);
            if (result.error.isEmpty())
                result.error = QCoreApplication::translate("WpRest", "Die Antwort ist kein Beitrag.");
        }
        promise->addResult(result);
        promise->finish();
    });
    return future;
}

QFuture<UserRightsResult> fetchUserRights(const WpRestClient& client)
{
    auto promise = std::make_shared<QPromise<UserRightsResult>>();
    promise->start();
    QFuture<UserRightsResult> future = promise->future();
    client.get(QStringLiteral("/users/me?context=edit"), [promise](const RestAnswer& answer) {
        UserRightsResult result;
        const QJsonObject json = answer.json().toObject();
        if (answer.ok() && json.contains(QStringLiteral("capabilities"))) {
            const QJsonObject caps = json.value(QStringLiteral("capabilities")).toObject();
            UserRights rights;
            rights.canPublish = caps.value(QStringLiteral("publish_posts")).toBool();
            rights.canCreateCategories = caps.value(QStringLiteral("manage_categories")).toBool();
            rights.canCreateTags = caps.value(QStringLiteral("edit_posts")).toBool();
            result.rights = rights;
        } else {
            result.error = answer.ok() ? QCoreApplication::translate("WpRest", "Die Antwort nennt keine Rechte.")
                                       : restErrorText(answer);
        }
        promise->addResult(result);
        promise->finish();
    });
    return future;
}

} // namespace kestrova
