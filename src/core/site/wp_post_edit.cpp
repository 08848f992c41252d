/*
 * Reads two WordPress REST answers, a post opened for editing and the signed-in user's rights, and
 * delivers each through a future. The request's callback fills a result struct, adds it to the
 * promise and finishes it, so an HTTP or content error arrives as text in the result and not as an
 * exception.
 */
#include "core/site/wp_post_edit.h"

#include "core/json/json_read.h"
#include "core/site/post_draft.h"

#include <QCoreApplication>
#include <QPromise>

#include <memory>

namespace kestrova {
namespace {

// A value that is not an array gives an empty list. Numbers of zero or less are dropped, while
// order and repeats stay: [7, 0, 3, 7] gives 7, 3, 7.
QList<qint64> idsOf(const nlohmann::json& value)
{
    QList<qint64> ids;
    if (!value.is_array())
        return ids;
    for (const nlohmann::json& v : value)
        if (const qint64 id = jsonInteger(v); id > 0)
            ids << id;
    return ids;
}

// A text member, or the "raw" (else "rendered") text of an object member.
QString rawText(const nlohmann::json& value)
{
    if (value.is_string())
        return jsonText(value);
    // A present "raw" wins even when its text is empty; falling back on emptiness would put
    // rendered HTML into a field that is really blank.
    return value.is_object() && value.contains("raw") ? jsonText(jsonMember(value, "raw"))
                                                      : jsonText(jsonMember(value, "rendered"));
}

} // namespace

std::optional<SitePost> sitePostFromJson(const nlohmann::json& json)
{
    SitePost post;
    post.id = jsonInteger(jsonMember(json, "id"));
    if (post.id <= 0)
        return std::nullopt;
    post.title = rawText(jsonMember(json, "title"));
    post.content = rawText(jsonMember(json, "content"));
    post.status = jsonText(jsonMember(json, "status"));
    post.link = jsonText(jsonMember(json, "link"));
    post.categories = idsOf(jsonMember(json, "categories"));
    post.tags = idsOf(jsonMember(json, "tags"));
    post.date = parseWpDateGmt(jsonText(jsonMember(json, "date_gmt")));
    post.modified = parseWpDateGmt(jsonText(jsonMember(json, "modified_gmt")));
    return post;
}

QFuture<SitePostResult> fetchPostForEdit(const WpRestClient& client, qint64 id)
{
    // The callback shares ownership of the promise, which must outlive this function. If the
    // callback is destroyed without having run, the future ends cancelled.
    auto promise = std::make_shared<QPromise<SitePostResult>>();
    promise->start();
    QFuture<SitePostResult> future = promise->future();
    client.get(QStringLiteral("/posts/%1?context=edit").arg(id), [promise](const RestAnswer& answer) {
        SitePostResult result;
        result.status = answer.answered ? answer.status : 0;
        if (answer.ok())
            result.post = sitePostFromJson(answer.json());
        // Covers a failed request as well as a good status whose body has no usable id, so a
        // result without a post has an error text.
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
        const nlohmann::json json = answer.json();
        // An answer without capabilities is an error, not a set of rights that are all false, so
        // the caller can tell unknown from forbidden.
        if (answer.ok() && json.is_object() && json.contains("capabilities")) {
            const nlohmann::json& caps = jsonMember(json, "capabilities");
            UserRights rights;
            rights.canPublish = jsonIsTrue(jsonMember(caps, "publish_posts"));
            rights.canCreateCategories = jsonIsTrue(jsonMember(caps, "manage_categories"));
            rights.canCreateTags = jsonIsTrue(jsonMember(caps, "edit_posts"));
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
