#pragma once
// Sends one note entry to the site as a post: through the site's submission
// endpoint or through the WordPress REST API (Settings::publishMethod).
#include "core/site/post_id_map.h"

#include <QByteArray>
#include <QFuture>
#include <QDateTime>
#include <QString>

#include <optional>

#include <stdexcept>

class QNetworkAccessManager;

namespace kestrova {

struct Settings;
struct PostDraft;

// A submission that got no HTTP answer (no connection, name look-up or TLS
// failure, connection closed before the answer was complete), or a key that
// cannot be sent in a header. The message never holds the submission key.
class SubmitError : public std::runtime_error {
public:
    explicit SubmitError(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message)
    {
    }
    const QString& message() const { return message_; }

private:
    QString message_;
};

// The compact UTF-8 JSON body of a submission, members in this order:
// {"title","content","status","slug","meta":{"strId","strURL"}}, where "slug"
// and "meta.strURL" both hold the page address.
QByteArray submissionBody(const QString& id, const QString& pageAddress, const QString& title,
                          const QString& content, const QString& status);

// POSTs the submission to settings.submitUrl() with the headers
// "Content-Type: application/json; charset=utf-8" and
// "x-api-key: <settings.submissionKey>", in this order, and the body of
// submissionBody(). Redirects are not followed (a 3xx is the answer).
//
// When the answer arrives, writes one debug log line that names the status
// and the post's number but nothing of the answer's text (answer_log.h):
// "Beitrag erfolgreich gesendet: Status 200, Beitrag 7" for status 200, else
// "Fehler: 403 (code)"; the future then yields the status code, whatever it is. Without an HTTP
// answer the future fails with SubmitError and nothing is logged.
// Each call sends one request; calls may overlap.
QFuture<int> submitPost(QNetworkAccessManager& nam, const Settings& settings, const QString& id,
                        const QString& pageAddress, const QString& title, const QString& content,
                        const QString& status);

// The outcome of publishEntry.
struct PublishResult {
    int status = 0;   // the HTTP status code
    bool ok = false;  // endpoint: 200; rest: 200 or 201
    QString hint;     // German explanation of a 401 or 403 (REST: restStatusHint(); endpoint:
                      // "Schlüssel abgelehnt."), else empty
    // REST only, read from the answer:
    QString error;        // restErrorText() of a failed answer, else empty
    qint64 postId = 0;    // "id" of the post sent (0: none named)
    QString link;         // "link"
    QString postStatus;   // "status" as the site keeps it ("publish", "future", "draft", ...)
    std::optional<QDateTime> date;   // "date_gmt", UTC
};

// The one publishing operation of the app and the CLI: sends the entry with
// the method of the settings.
//  - endpoint: submitPost(), exactly as described there.
//  - rest: POST {site}/wp-json/wp/v2/posts, or .../posts/<post id> when
//    `postIds` knows the post this entry became on this site, with the
//    headers "Content-Type: application/json; charset=utf-8" and
//    "Authorization: Basic base64(user:application password)" and the body of
//    submissionBody(), its title without the quotation marks the entry keeps
//    around it (plainPageTitle). On 200/201 the "id" of the answer is
//    remembered in `postIds` under `key` (an empty key: the plain `id`) and
//    its "modified_gmt" in the PostSendLog
//    beside it; when an update answers 404 (the post is gone) the entry is
//    forgotten and sent once more as a new post. A post that exists keeps
//    what the send dialog or the site made of it: the update sends
//    {"status"} alone, and {"title","content","status"} only for "publish"
//    of a note whose fingerprint differs from the one its post was last sent
//    from (NoteSendLog beside the map; none known: the status alone). The debug log line is the
//    one of submitPost, with 200 and 201 as success.
// Fails with SubmitError, sending nothing, when the REST method lacks a user
// or an application password or one of them cannot be sent; and as
// submitPost when no answer came. No text it makes holds a secret.
QFuture<PublishResult> publishEntry(QNetworkAccessManager& nam, const Settings& settings, const PostIdMap& postIds,
                                    const QString& id, const QString& pageAddress, const QString& title,
                                    const QString& content, const QString& status, const PostMapKey& key = {});

// The REST send of a post made in the send dialog or with the CLI's options:
// as publishEntry's REST method, with the body restPostBody(draft), for the
// entry draft.entryId under `key` (empty: the plain entry id). Fails with
// SubmitError as publishEntry does.
QFuture<PublishResult> publishDraft(QNetworkAccessManager& nam, const Settings& settings, const PostIdMap& postIds,
                                    const PostDraft& draft, const PostMapKey& key = {});

// The message bar text of a result: "done: <code>." and the hint, if any.
QString publishMessage(const PublishResult& result);

// The German hint for a REST answer code: 401 (user name or application
// password wrong, or the server strips the Authorization header), 403 (the
// user may not publish); empty for any other code.
QString restStatusHint(int status);

} // namespace kestrova
