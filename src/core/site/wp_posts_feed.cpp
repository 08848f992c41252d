#include "core/site/wp_posts_feed.h"

#include "core/net/bounded_reply.h"
#include "core/site/http_answer.h"
#include "core/html/character_references.h"
#include "core/json/json_depth.h"
#include "core/config/settings.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPromise>

#include <memory>
#include <utility>

namespace kestrova {
namespace {

using Row = std::pair<QLatin1String, QLatin1String>;

QString applyRows(QString text, const Row* rows, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        text.replace(rows[i].first, rows[i].second, Qt::CaseSensitive);
    return text;
}

} // namespace

QString decodeHtmlEntities(const QString& text)
{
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
    return resolveCharacterReferences(decodeHtmlEntities(text));
}

QString decodeAdress(const QString& text)
{
    if (text.contains(QLatin1String("://")))
        return text;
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

QList<WpPost> parseWpPostsBody(const QByteArray& body, const QString& contentType)
{
    try {
        const QString text = decodeHttpBodyText(body, contentType);
        const nlohmann::json doc = parseJsonWithDepthLimit(text.toStdString());
        if (!doc.is_array())
            throw WpFetchError(QStringLiteral("posts feed: the JSON value is not an array"));
        QList<WpPost> posts;
        posts.reserve(static_cast<qsizetype>(doc.size()));
        for (const auto& item : doc) {
            if (!item.is_object())
                throw WpFetchError(QStringLiteral("posts feed: an element of the array is not an object"));
            posts.append(WpPost::fromJson(item));
        }
        return posts;
    } catch (const WpFetchError&) {
        throw;
    } catch (const std::exception& e) {
        throw WpFetchError(QString::fromUtf8(e.what()));
    }
}

QFuture<QList<WpPost>> fetchWpPosts(QNetworkAccessManager& nam, const QString& siteBaseUrl)
{
    Settings site;
    site.siteBaseUrl = siteBaseUrl;
    auto promise = std::make_shared<QPromise<QList<WpPost>>>();
    QFuture<QList<WpPost>> future = promise->future();
    promise->start();

    QNetworkReply* reply = nam.get(QNetworkRequest(QUrl(site.postsFeedUrl())));
    whenReplyEnds(reply, siteRequestLimits(), [promise](QNetworkReply& reply, const BoundedResult& bounded) {
        try {
            const HttpAnswer answer = takeHttpAnswer(reply, bounded);
            if (!answer.answered)
                throw WpFetchError(answer.transportError);
            if (answer.status != 200)
                throw WpFetchError(kWpFetchStatusError);
            promise->addResult(parseWpPostsBody(answer.body, answer.contentType));
        } catch (const WpFetchError&) {
            promise->setException(std::current_exception());
        } catch (const std::exception& e) {
            promise->setException(std::make_exception_ptr(WpFetchError(QString::fromUtf8(e.what()))));
        }
        promise->finish();
    });
    return future;
}

std::optional<QList<WpPost>> wpPostsResult(const QFuture<QList<WpPost>>& finished, QString* error)
{
    QFuture<QList<WpPost>> f = finished;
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
    if (f.resultCount() == 0) {
        if (error)
            *error = QStringLiteral("posts feed: the fetch was cancelled");
        return std::nullopt;
    }
    return f.resultAt(0);
}

} // namespace kestrova
