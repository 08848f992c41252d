/*
 * Sends one note entry over HTTP, either as a single POST to the submission endpoint or as a
 * WordPress REST send that creates or updates a post. On the REST path the callers prepare the
 * bodies; sendRest() then checks the credentials, asks the site about the strURL meta and lets a
 * RestSend post the body and read the answer. The post id map decides between create and update,
 * and the two logs beside its file keep what a later send compares with. An HTTP status becomes a
 * result even when it is an error code, while a send that cannot start or gets no answer ends in
 * SubmitError.
 */
#include "core/site/wp_post_service.h"

#include "core/config/debug_log.h"
#include "core/json/json_read.h"
#include "core/net/basic_auth.h"
#include "core/net/bounded_reply.h"
#include "core/net/secret_mask.h"
#include "core/site/answer_log.h"
#include "core/site/http_answer.h"
#include "core/site/post_draft.h"
#include "core/site/post_id_map.h"
#include "core/site/note_send_log.h"
#include "core/site/post_send_log.h"
#include "core/site/wp_rest_client.h"
#include "core/site/wp_site_meta.h"
#include "core/config/settings.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPromise>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <memory>

namespace kestrova {
namespace {

// Returns a future that has already failed, so a send refused before the network reaches the
// caller the same way as a transport failure. The exception must be set between start() and
// finish(), since a finished promise accepts nothing more.
QFuture<int> failed(const QString& message)
{
    QPromise<int> promise;
    QFuture<int> future = promise.future();
    promise.start();
    promise.setException(std::make_exception_ptr(SubmitError(message)));
    promise.finish();
    return future;
}

// Does the same as failed() for the REST path, whose callers hold a QFuture<PublishResult>; the
// result type of a future is fixed by its promise.
QFuture<PublishResult> failedPublish(const QString& message)
{
    QPromise<PublishResult> promise;
    QFuture<PublishResult> future = promise.future();
    promise.start();
    promise.setException(std::make_exception_ptr(SubmitError(message)));
    promise.finish();
    return future;
}

// One REST request; on a 404 for an update it sends once more as a new post.
struct RestSend {
    QNetworkAccessManager* nam;
    QString postsUrl;
    QString site;
    PostMapKey mapKey;
    QByteArray authorization;
    QByteArray body;         // a new post (made once the site said whether it keeps the strURL meta)
    QByteArray updateBody;   // the post that exists (empty: body)
    QString noteFingerprint;   // of the note a new post shows, remembered per post (empty: none)
    QString updateFingerprint; // of the note the post shows after an update (empty: none)
    SecretMask mask;
    PostIdMap postIds;
    QString sourcePage;      // the page the note is about, kept in the post id map
    // Shared by the copies of this struct that wait in reply handlers, so the promise lives until
    // the last request has ended.
    std::shared_ptr<QPromise<PublishResult>> promise;

    // Posts to the collection for a new post, or to postsUrl + "/42" when existing is 42. It
    // returns at once and the outcome arrives through promise. With mayRetry set, answered() may
    // fall back once from an update to a new post.
    void send(std::optional<qint64> existing, bool mayRetry) const
    {
        const QString url = existing ? postsUrl + QLatin1Char('/') + QString::number(*existing) : postsUrl;
        QNetworkRequest request{QUrl(url)};
        request.setRawHeader("Content-Type", "application/json; charset=utf-8");
        request.setRawHeader("Authorization", authorization);
        // A 3xx comes back as the answer instead of being followed, so the Authorization header
        // and the post go to the configured address alone.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        // An update without a body of its own sends the full new-post body. publishDraft() relies
        // on this to replace the texts of a post that exists.
        QNetworkReply* reply = nam->post(request, existing && !updateBody.isEmpty() ? updateBody : body);
        // The handler runs after this call has returned, when the object may be gone. The copy
        // keeps the bodies, the mask and the promise alive until then.
        RestSend self = *this;
        whenReplyEnds(reply, siteRequestLimits(),
                      [self, existing, mayRetry](QNetworkReply& reply, const BoundedResult& bounded) {
                          try {
                              self.answered(reply, bounded, existing, mayRetry);
                          } catch (const std::exception&) {
                              // Out of memory or a broken answer: the send ends, it never hangs.
                              self.promise->setException(std::make_exception_ptr(SubmitError(
                                  QCoreApplication::translate("Net", "Die Antwort der Seite ließ sich nicht lesen."))));
                              self.promise->finish();
                          }
                      });
    }

    // Turns the end of a request into the outcome of the send. Each path that returns normally
    // either finishes the promise or hands it on to a second send(), so a new early return must do
    // one of the two or the caller waits on.
    void answered(QNetworkReply& reply, const BoundedResult& bounded, std::optional<qint64> existing,
                  bool mayRetry) const
    {
        const HttpAnswer answer = takeHttpAnswer(reply, bounded);
        if (!answer.answered) {
            promise->setException(std::make_exception_ptr(SubmitError(mask.apply(answer.transportError))));
            promise->finish();
            return;
        }
        // Other codes, redirects included, are still delivered as a result, with ok false and the
        // error text filled in.
        const bool ok = answer.status == 200 || answer.status == 201;
        debugLog(ok ? sentAnswerLogLine(answer.status, answer.body) : failedAnswerLogLine(answer.status, answer.body));

        // The second send carries neither an id nor mayRetry, so a site that answers 404 to
        // everything gets two POSTs at most.
        if (existing && answer.status == 404 && mayRetry) {
            // The post was deleted on the site: this entry becomes a new one.
            PostIdMap map = postIds;
            // The stale number has to leave the map, else the next send would aim at the deleted
            // post again if this one fails.
            map.forget(site, mapKey);
            // From here the second request owns the outcome, which is why the promise is not
            // finished before returning.
            send(std::nullopt, false);
            return;
        }
        PublishResult result;
        result.status = answer.status;
        result.ok = ok;
        result.hint = restStatusHint(answer.status);
        if (ok) {
            const nlohmann::json post = parseJsonOrNull(answer.body);
            const qint64 postId = postIdFromJson(jsonMember(post, "id")).value_or(-1);
            PostIdMap map = postIds;
            // The send still counts as a success here: ok stays true and postId stays 0. Without a
            // number there is nothing to file in the map or the logs.
            if (postId <= 0) {
                debugLog(QStringLiteral("Die Antwort nennt keine Beitragsnummer; ein neues Senden legt einen neuen Beitrag an."));
            } else {
                result.postId = postId;
                if (!map.remember(site, mapKey, postId, sourcePage))
                    debugLog(QStringLiteral("Die Beitragsnummer kann nicht in %1 gespeichert werden.").arg(map.filePath()));
                // What the site now holds counts as sent from here.
                const auto modified = parseWpDateGmt(jsonText(jsonMember(post, "modified_gmt")));
                // When modified_gmt is absent or unreadable, the send log is left as it was.
                if (modified)
                    PostSendLog(postSendLogBeside(map.filePath())).record(site, postId, *modified);
                // After the 404 fallback existing is empty, so the fingerprint of the new post is
                // taken although the send began as an update. An empty fingerprint is not
                // recorded, which leaves an earlier entry in place.
                if (const QString shown = existing ? updateFingerprint : noteFingerprint; !shown.isEmpty())
                    NoteSendLog(noteSendLogBeside(map.filePath())).record(site, postId, shown);
            }
            result.link = jsonText(jsonMember(post, "link"));
            result.postStatus = jsonText(jsonMember(post, "status"));
            result.date = parseWpDateGmt(jsonText(jsonMember(post, "date_gmt")));
        } else {
            RestAnswer rest;
            rest.answered = true;
            rest.status = answer.status;
            // The secrets are masked before restErrorText() reads the body, so a message quoted
            // from the answer has already passed the mask.
            rest.body = mask.apply(decodeHttpBodyText(answer.body, answer.contentType)).toUtf8();
            result.error = restErrorText(rest);
        }
        promise->addResult(result);
        promise->finish();
    }
};

// What a send changes: a new post gets the body of `draft`, a post that
// exists `updateBody` (empty: the body of `draft` too).
struct RestBodies {
    PostDraft draft;
    QByteArray updateBody;
    QString noteFingerprint;   // the note a new post shows
    QString updateFingerprint; // the note the post shows after an update
};

// Asks the site whether it keeps the strURL meta, then sends: with the
// address as slug only there, else WordPress makes the slug from the title.
QFuture<PublishResult> sendRest(QNetworkAccessManager& nam, const Settings& settings, const PostIdMap& postIds,
                                const PostMapKey& mapKey, const RestBodies& bodies)
{
    // Checked before the question about the meta, so a missing user or password causes no request
    // at all.
    if (const std::optional<QString> problem = WpRestClient::credentialsProblem(settings))
        return failedPublish(*problem);
    auto promise = std::make_shared<QPromise<PublishResult>>();
    QFuture<PublishResult> future = promise->future();
    promise->start();
    // The values are matched to the fields of RestSend by position; a field added or moved there
    // must be added or moved here too. The body stays empty until the site has answered. An update
    // that will send the full body shows the current note, so it takes noteFingerprint; one with
    // its own body keeps updateFingerprint even when that is empty.
    RestSend sender{&nam,
                    settings.restPostsUrl(),
                    settings.siteBaseUrl,
                    mapKey,
                    basicAuthorization(settings.wpUser, settings.appPassword),
                    QByteArray(),
                    bodies.updateBody,
                    bodies.noteFingerprint,
                    bodies.updateFingerprint.isEmpty() && bodies.updateBody.isEmpty() ? bodies.noteFingerprint
                                                                                     : bodies.updateFingerprint,
                    SecretMask().addCredentials(settings.wpUser, settings.appPassword),
                    postIds,
                    bodies.draft.pageAddress,
                    promise};
    // Looked up once, before the site is asked; the send keeps to this answer even if the map
    // changes in the meantime.
    const std::optional<qint64> existing = postIds.find(settings.siteBaseUrl, mapKey);
    // The question is asked for updates as well, because an update that answers 404 needs the
    // new-post body, and that body depends on the reply.
    fetchKeepsStrUrl(WpRestClient(nam, settings))
        .then(QtFuture::Launch::Sync, [sender, draft = bodies.draft, existing](bool keepsStrUrl) mutable {
            draft.addressAsSlug = keepsStrUrl;
            sender.body = restPostBody(draft);
            sender.send(existing, true);
        })
        .onCanceled([promise]() {
            // The network went before the site answered.
            promise->setException(std::make_exception_ptr(SubmitError(QStringLiteral("the request was cancelled"))));
            promise->finish();
        });
    return future;
}

} // namespace

// Called for successful answers too, so other codes must give an empty text, which
// publishMessage() takes as no hint.
QString restStatusHint(int status)
{
    if (status == 401)
        return QCoreApplication::translate("Publishing",
                                           "Benutzername oder Anwendungspasswort sind falsch, oder der Server "
                                           "entfernt den Authorization-Header.");
    if (status == 403)
        return QCoreApplication::translate("Publishing", "Dieser Benutzer darf keine Beiträge veröffentlichen.");
    return {};
}

// The angle brackets are part of the text: status 200 without a hint gives "done: <200>.", and a
// hint follows after a space.
QString publishMessage(const PublishResult& result)
{
    QString text = QStringLiteral("done: <") + QString::number(result.status) + QStringLiteral(">.");
    if (!result.hint.isEmpty())
        text += QLatin1Char(' ') + result.hint;
    return text;
}

QFuture<PublishResult> publishEntry(QNetworkAccessManager& nam, const Settings& settings, const PostIdMap& postIds,
                                    const QString& id, const QString& pageAddress, const QString& title,
                                    const QString& content, const QString& status, const PostMapKey& key)
{
    // The endpoint takes the title as it stands and uses neither postIds nor key, so each such
    // send is an independent submission as far as this code goes.
    if (settings.publishMethod == PublishMethod::endpoint) {
        // A SubmitError skips this continuation and passes through to the returned future; only a
        // real status code is turned into a PublishResult.
        return submitPost(nam, settings, id, pageAddress, title, content, status).then([](int code) {
            // The endpoint checks the submission key alone.
            const bool refused = code == 401 || code == 403;
            PublishResult result;
            result.status = code;
            result.ok = code == 200;
            result.hint = refused ? QCoreApplication::translate("Publishing", "Schlüssel abgelehnt.") : QString();
            return result;
        });
    }

    // A post that exists keeps what the send dialog or the site made of it:
    // its status changes, and its title and text only on "publish" of a note
    // that changed since its last send from here.
    const PostMapKey mapKey = key.key.isEmpty() ? PostMapKey{id, QString(), QString()} : key;
    RestBodies bodies;
    bodies.draft.entryId = id;
    bodies.draft.pageAddress = pageAddress;
    bodies.draft.title = plainPageTitle(title);
    bodies.draft.content = content;
    bodies.draft.status = status;
    // Taken from the title as given, not from plainPageTitle(), and so must be every later
    // fingerprint it is compared with; otherwise an untouched note would look changed.
    bodies.noteFingerprint = noteFingerprint(pageAddress, title, content);
    if (const std::optional<qint64> existing = postIds.find(settings.siteBaseUrl, mapKey)) {
        const std::optional<QString> sent =
            NoteSendLog(noteSendLogBeside(postIds.filePath())).lastSent(settings.siteBaseUrl, *existing);
        // Without a recorded fingerprint the note counts as unchanged, so texts edited on the site
        // are not overwritten on a guess.
        const bool changed = sent && *sent != bodies.noteFingerprint;
        // A changed note sent with "publish" gives title, content and status in this order. The
        // same note sent with "draft" gives {"status":"draft"} alone and keeps the old
        // fingerprint, so a later "publish" still sees the change and sends the texts.
        nlohmann::ordered_json update = nlohmann::ordered_json::object();
        if (changed && status == QLatin1String("publish")) {
            update["title"] = plainPageTitle(title).toStdString();
            update["content"] = content.toStdString();
        }
        update["status"] = status.toStdString();
        bodies.updateBody = QByteArray::fromStdString(update.dump());
        // Unless its texts were sent, the post still shows the note as sent before.
        bodies.updateFingerprint =
            changed && status == QLatin1String("publish") ? bodies.noteFingerprint : sent.value_or(QString());
    }
    return sendRest(nam, settings, postIds, mapKey, bodies);
}

QFuture<PublishResult> publishDraft(QNetworkAccessManager& nam, const Settings& settings, const PostIdMap& postIds,
                                    const PostDraft& draft, const PostMapKey& key)
{
    // The update body is left empty on purpose: an existing post then receives the whole draft,
    // and sendRest() records the draft's fingerprint for an update just as for a new post.
    RestBodies bodies;
    bodies.draft = draft;
    bodies.noteFingerprint = draft.noteFingerprint;
    return sendRest(nam, settings, postIds, key.key.isEmpty() ? PostMapKey{draft.entryId, QString(), QString()} : key, bodies);
}

// The ordered JSON type keeps the members in the order they are added, where the plain one would
// sort them by name; dump() without an indent writes them on one line.
QByteArray submissionBody(const QString& id, const QString& pageAddress, const QString& title,
                          const QString& content, const QString& status)
{
    nlohmann::ordered_json body = nlohmann::ordered_json::object();
    body["title"] = title.toStdString();
    body["content"] = content.toStdString();
    body["status"] = status.toStdString();
    body["slug"] = pageAddress.toStdString();
    nlohmann::ordered_json meta = nlohmann::ordered_json::object();
    meta["strId"] = id.toStdString();
    meta["strURL"] = pageAddress.toStdString();
    body["meta"] = std::move(meta);
    return QByteArray::fromStdString(body.dump());
}

// Sends one request and yields its status code, so a 403 is a result and not a failure. The reply
// handler holds the promise and the mask by value, as the arguments of this call may be gone when
// the answer comes.
QFuture<int> submitPost(QNetworkAccessManager& nam, const Settings& settings, const QString& id,
                        const QString& pageAddress, const QString& title, const QString& content,
                        const QString& status)
{
    const QString key = settings.submissionKey;
    // Control characters such as a line break would corrupt the header block, so such a key ends
    // the call before a request is made.
    if (!fitsInHttpHeader(key))
        return failed(QCoreApplication::translate("Publishing", "Der Übermittlungsschlüssel enthält Steuerzeichen "
                                                                "und kann nicht gesendet werden."));

    QNetworkRequest request{QUrl(settings.submitUrl())};
    request.setRawHeader("Content-Type", "application/json; charset=utf-8");
    request.setRawHeader("x-api-key", key.toUtf8());
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);

    auto promise = std::make_shared<QPromise<int>>();
    QFuture<int> future = promise->future();
    promise->start();

    QNetworkReply* reply = nam.post(request, submissionBody(id, pageAddress, title, content, status));
    // Built from the key because a transport error text is passed on to the caller in SubmitError.
    const SecretMask mask = SecretMask().add(key);
    whenReplyEnds(reply, siteRequestLimits(), [promise, mask](QNetworkReply& reply, const BoundedResult& bounded) {
        const HttpAnswer answer = takeHttpAnswer(reply, bounded);
        if (!answer.answered) {
            promise->setException(std::make_exception_ptr(SubmitError(mask.apply(answer.transportError))));
            promise->finish();
            return;
        }
        // The answer echoes the note (and may echo the key): the log names
        // its status and post number only.
        debugLog(answer.status == 200 ? sentAnswerLogLine(answer.status, answer.body)
                                      : failedAnswerLogLine(answer.status, answer.body));
        promise->addResult(answer.status);
        promise->finish();
    });
    return future;
}

} // namespace kestrova
