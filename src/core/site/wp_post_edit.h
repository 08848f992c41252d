#pragma once
// What the site holds of a post, read for editing it again, and what the
// signed-in user may do there.
#include "core/site/wp_rest_client.h"

#include <QDateTime>
#include <QFuture>
#include <QList>
#include <QString>

#include <optional>

namespace kestrova {

struct SitePost {
    qint64 id = 0;
    QString title;      // title.raw
    QString content;    // content.raw (HTML)
    QString status;     // "publish", "future", "draft", "pending", "private"
    QString link;
    QList<qint64> categories;
    QList<qint64> tags;
    std::optional<QDateTime> date;       // date_gmt, UTC
    std::optional<QDateTime> modified;   // modified_gmt, UTC
};

// A post of the REST API in the "edit" context; nullopt without an id.
std::optional<SitePost> sitePostFromJson(const nlohmann::json& json);

struct SitePostResult {
    std::optional<SitePost> post;
    int status = 0;   // of the answer; 0 when none came
    QString error;    // German; empty on success
    bool gone() const { return status == 404; }
};

// GET /posts/<id>?context=edit.
QFuture<SitePostResult> fetchPostForEdit(const WpRestClient& client, qint64 id);

struct UserRights {
    bool canPublish = false;           // publish_posts
    bool canCreateCategories = false;  // manage_categories
    bool canCreateTags = false;        // edit_posts (WordPress lets writers add tags)
};

struct UserRightsResult {
    std::optional<UserRights> rights;
    QString error;
};

// GET /users/me?context=edit, read from its "capabilities".
QFuture<UserRightsResult> fetchUserRights(const WpRestClient& client);

} // namespace kestrova
