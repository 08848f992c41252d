/*
 * Fetches the site's posts as a capped list and prepares their texts and addresses for display. A
 * reply passes through takeHttpAnswer() and parseWpPostsBody() into a WpPostList; with the REST
 * method and usable credentials, the user's unpublished posts are fetched alongside and joined()
 * puts them in front. A failing feed fails the whole fetch with WpFetchError, while failing
 * unpublished posts only leave a log line. wpPostsResult() turns the finished future back into
 * plain values for callers that do not want exceptions.
 */
#include "core/site/wp_posts_feed.h"

#include "core/net/bounded_reply.h"
#include "core/site/http_answer.h"
#include "core/html/character_references.h"
#include "core/json/json_depth.h"
#include "core/config/settings.h"
#include "core/config/debug_log.h"
#include "core/site/wp_rest_client.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPromise>

#include <algorithm>
#include <memory>
#include <utility>

namespace kestrova {
namespace {

using Row = std::pair<QLatin1String, QLatin1String>;

// Each row runs over the result of the rows before it, so the order of a table is part of its
// meaning. The text is taken by value and the caller's string stays as it is.
QString applyRows(QString text, const Row* rows, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        text.replace(rows[i].first, rows[i].second, Qt::CaseSensitive);
    return text;
}

} // namespace

QString decodeHtmlEntities(const QString& text)
{
    // With &amp; in the first row, "&amp;quot;" becomes "&quot;" and, three rows on, a plain
    // quotation mark. The line feed comes last, so no other row sees the inserted "<br>".
    static const Row rows[] = {
        {QLatin1String("&amp;"), QLatin1String("&")},
        {QLatin1String("&lt;"), QLatin1String("<")},
        {QLatin1String("&gt;"), QLatin1String(">")},
        {QLatin1String("&quot;"), QLatin1String("\"")},
        {QLatin1String("&#39;"), QLatin1String("'")},
        {QLatin1String("&#8211;"), QLatin1String("-")},
        {QLatin1String("&#8220;"), QLatin1String("\"")},
        {QLatin1String("&#8222;"), QLatin1String("\"")},
        {QLatin1String("&nbsp;"), QLatin1String(" ")},
        {QLatin1String("&hellip;"), QLatin1String("..")},
        {QLatin1String("&#8230;"), QLatin1String("...")},
        {QLatin1String("\n"), QLatin1String("<br>")},
    };
    return applyRows(text, rows, std::size(rows));
}

QString postDisplayText(const QString& text)
{
    // The table must run first: it turns &#8211; into a plain hyphen, whereas the general resolver
    // would give an en dash. The resolver then handles what the table lacks, such as &#8217;.
    return resolveCharacterReferences(decodeHtmlEntities(text));
}

QString decodeAdress(const QString& text)
{
    if (text.contains(QLatin1String("://")))
        return text;
    // The longer form of each ending stands before the shorter one. For "name-de-path", "-de-"
    // gives "name.de/path"; were "-de" first, the result would be "name.de-path" and the slash
    // would be lost.
    static const Row rows[] = {
        {QLatin1String("http-"), QLatin1String("http://")},
        {QLatin1String("https-"), QLatin1String("https://")},
        {QLatin1String("www-"), QLatin1String("www.")},
        {QLatin1String("-de-"), QLatin1String(".de/")},
        {QLatin1String("-de"), QLatin1String(".de")},
        {QLatin1String("-com-"), QLatin1String(".com/")},
        {QLatin1String("-com"), QLatin1String(".com")},
        {QLatin1String("-net-"), QLatin1String(".net/")},
        {QLatin1String("-net"), QLatin1String(".net")},
    };
    return applyRows(text, rows, std::size(rows));
}

bool isAbsoluteWebAddress(const QString& text)
{
    const QUrl url(text, QUrl::StrictMode);
    return url.isValid() && !url.host().isEmpty()
        && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
}

QString postAddress(const WpPost& post)
{
    const QString decoded = decodeAdress(post.strURL());
    if (isAbsoluteWebAddress(decoded))
        return decoded;
    if (isAbsoluteWebAddress(post.details().link))
        return post.details().link;
    return decoded;
}

// Gives the whole list or throws; one element that is not an object discards the posts read before
// it. Elements past the cap are not looked at, so a bad one there does no harm.
QList<WpPost> parseWpPostsBody(const QByteArray& body, const QString& contentType, qsizetype* omitted)
{
    try {
        const QString text = decodeHttpBodyText(body, contentType);
        const nlohmann::json doc = parseJsonWithDepthLimit(text.toStdString());
        if (!doc.is_array())
            throw WpFetchError(QStringLiteral("posts feed: the JSON value is not an array"));
        const qsizetype count = static_cast<qsizetype>(doc.size());
        // An array of 310 elements keeps 300 and reports 10 as omitted.
        const qsizetype kept = std::min(count, kMaxListedPosts);
        QList<WpPost> posts;
        posts.reserve(kept);
        for (qsizetype i = 0; i < kept; ++i) {
            const nlohmann::json& item = doc[static_cast<size_t>(i)];
            if (!item.is_object())
                throw WpFetchError(QStringLiteral("posts feed: an element of the array is not an object"));
            posts.append(WpPost::fromJson(item));
        }
        // Written only once every kept element has been read, so a caller's counter is untouched
        // when this throws.
        if (omitted)
            *omitted = count - kept;
        return posts;
    } catch (const WpFetchError&) {
        // Passed on as it is; the handler below would wrap the error a second time.
        throw;
    } catch (const std::exception& e) {
        throw WpFetchError(QString::fromUtf8(e.what()));
    }
}

QFuture<WpPostList> fetchWpPosts(QNetworkAccessManager& nam, const QString& siteBaseUrl)
{
    // A temporary Settings serves only to build the feed address from the base address.
    Settings site;
    site.siteBaseUrl = siteBaseUrl;
    auto promise = std::make_shared<QPromise<WpPostList>>();
    QFuture<WpPostList> future = promise->future();
    promise->start();

    QNetworkReply* reply = nam.get(QNetworkRequest(QUrl(site.postsFeedUrl())));
    whenReplyEnds(reply, siteRequestLimits(), [promise](QNetworkReply& reply, const BoundedResult& bounded) {
        // Whatever is thrown inside is stored in the promise, and finish() after the handlers runs
        // on each path, so the future does not stay open.
        try {
            const HttpAnswer answer = takeHttpAnswer(reply, bounded);
            if (!answer.answered)
                throw WpFetchError(answer.transportError);
            if (answer.status != 200)
                throw WpFetchError(kWpFetchStatusError);
            WpPostList list;
            list.posts = parseWpPostsBody(answer.body, answer.contentType, &list.omitted);
            promise->addResult(std::move(list));
        } catch (const WpFetchError&) {
            promise->setException(std::current_exception());
        } catch (const std::exception& e) {
            promise->setException(std::make_exception_ptr(WpFetchError(QString::fromUtf8(e.what()))));
        }
        promise->finish();
    });
    return future;
}

namespace {

// The unpublished posts of the signed-in user; never fails (empty instead).
QFuture<WpPostList> fetchUnpublished(QNetworkAccessManager& nam, const Settings& settings)
{
    // A failure is delivered as an empty list, because an exception here would keep the
    // continuation in fetchPostsWithUnpublished() from running and lose the feed with it.
    auto promise = std::make_shared<QPromise<WpPostList>>();
    QFuture<WpPostList> future = promise->future();
    promise->start();
    WpRestClient(nam, settings).get(kUnpublishedPostsRoute, [promise](const RestAnswer& answer) {
        WpPostList posts;
        if (answer.ok()) {
            try {
                posts.posts = parseWpPostsBody(answer.body, answer.contentType, &posts.omitted);
            } catch (const WpFetchError& e) {
                debugLog(QStringLiteral("Unveröffentlichte Beiträge nicht lesbar: ") + e.message());
            }
        } else {
            debugLog(QStringLiteral("Unveröffentlichte Beiträge nicht abrufbar: ") + restErrorText(answer));
        }
        promise->addResult(posts);
        promise->finish();
    });
    return future;
}

} // namespace

namespace {

// The unpublished posts first, then the feed, cut to kMaxListedPosts.
WpPostList joined(const WpPostList& unpublished, const WpPostList& published)
{
    WpPostList all;
    // Both lists were already cut to the cap by parseWpPostsBody(), so the difference cannot be
    // negative. With 30 unpublished and 290 published posts, 270 of the latter are kept and 20 are
    // added to omitted.
    const qsizetype keptPublished = std::min(published.posts.size(), kMaxListedPosts - unpublished.posts.size());
    all.posts.reserve(unpublished.posts.size() + keptPublished);
    all.posts.append(unpublished.posts);
    all.posts.append(published.posts.first(keptPublished));
    all.omitted = unpublished.omitted + published.omitted + (published.posts.size() - keptPublished);
    return all;
}

} // namespace

QFuture<WpPostList> fetchPostsWithUnpublished(QNetworkAccessManager& nam, const Settings& settings)
{
    // Started before the unpublished posts are requested, so the two run side by side; the feed is
    // also the complete answer when the method or the credentials rule out the second request.
    QFuture<WpPostList> feed = fetchWpPosts(nam, settings.siteBaseUrl);
    if (settings.publishMethod != PublishMethod::rest || WpRestClient::credentialsProblem(settings))
        return feed;
    // The outer continuation returns the future of the inner one, and unwrap() flattens the two
    // into one. If the feed fails, joined() is not called and its error reaches the caller.
    return fetchUnpublished(nam, settings)
        .then(QtFuture::Launch::Sync,
              [feed](const WpPostList& unpublished) mutable {
                  return feed.then(QtFuture::Launch::Sync, [unpublished](const WpPostList& published) {
                      return joined(unpublished, published);
                  });
              })
        .unwrap();
}

std::optional<QList<WpPost>> wpPostsResult(const QFuture<WpPostList>& finished, QString* error, qsizetype* omitted)
{
    // The copy shares its state with the argument and is needed because waitForFinished() is not
    // const. That call blocks if the fetch is still running and rethrows a stored failure.
    QFuture<WpPostList> f = finished;
    try {
        f.waitForFinished();
    } catch (const WpFetchError& e) {
        if (error)
            *error = e.message();
        return std::nullopt;
    } catch (const std::exception& e) {
        if (error)
            *error = QString::fromUtf8(e.what());
        return std::nullopt;
    }
    // A cancelled future ends without an exception and without a result, so this test must come
    // before resultAt(0).
    if (f.resultCount() == 0) {
        if (error)
            *error = QStringLiteral("posts feed: the fetch was cancelled");
        return std::nullopt;
    }
    const WpPostList list = f.resultAt(0);
    if (omitted)
        *omitted = list.omitted;
    return list.posts;
}

} // namespace kestrova
