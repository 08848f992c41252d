#pragma once
// The client of the site's posts feed and the two replacement tables that
// prepare a post's texts and address for the screen.
#include "core/site/wp_post.h"

#include <QByteArray>
#include <QFuture>
#include <QList>
#include <QString>

#include <optional>
#include <stdexcept>

class QNetworkAccessManager;

namespace kestrova {

struct Settings;

// Why a fetch failed. The message is "Fehler beim Abrufen der Beiträge." for
// an answer whose status code is not 200, the transport's error text when no
// answer came, and the underlying parse or conversion error otherwise.
class WpFetchError : public std::runtime_error {
public:
    explicit WpFetchError(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message)
    {
    }
    const QString& message() const { return message_; }

private:
    QString message_;
};

// The text of the failure for status codes other than 200.
inline const QString kWpFetchStatusError = QStringLiteral("Fehler beim Abrufen der Beiträge.");

// Replaces a fixed list of HTML entities, row by row (plain, case-sensitive
// replace-all): &amp; &lt; &gt; &quot; &#39; &#8211; &#8220; &#8222; &nbsp;
// &hellip; (two full stops) &#8230; (three) and finally every line feed by
// "<br>".
QString decodeHtmlEntities(const QString& text);

// What the posts tab shows of a post's title or excerpt: decodeHtmlEntities,
// then every character reference still left (numeric or named, as HTML reads
// them; see resolveCharacterReferences) resolved. Markup stays text.
QString postDisplayText(const QString& text);

// Turns an address in slug form back into an address ("https-www-name-de-path"
// -> "https://www.name.de/path"), row by row like decodeHtmlEntities. A text
// that already holds "://" is an address and is returned unchanged.
QString decodeAdress(const QString& text);

// The address a post opens: its strURL turned back from slug form
// (decodeAdress) when that is an absolute http or https address, else the
// post's own page on the site (its "link") when that is one, else the
// decoded strURL as it is. Posts that were not sent from a note (a slug such
// as "hello-world", no strURL) so open their own page.
QString postAddress(const WpPost& post);

// Whether `text` is an absolute http or https address with a host.
bool isAbsoluteWebAddress(const QString& text);

// The posts tab and `kestrova-cli posts` list at most this many posts (ten
// pages of the feed's 30): a site that ignores per_page cannot make the list
// grow without bound. The rest of an answer is counted, not read.
inline constexpr qsizetype kMaxListedPosts = 300;

// What a fetch yields: the posts in feed order, at most kMaxListedPosts, and
// how many posts of the answers were left out past that cap.
struct WpPostList {
    QList<WpPost> posts;
    qsizetype omitted = 0;
};

// Decodes and parses a feed body (status 200 already checked): the body text
// by the character set rule of decodeHttpBodyText, then JSON that must be an
// array, whose first kMaxListedPosts elements must be objects, each turned
// into a post by WpPost::fromJson, in order; the number of elements past the
// cap goes to *omitted. Linear in the body's length.
// Throws WpFetchError carrying the underlying error's text; no partial results.
QList<WpPost> parseWpPostsBody(const QByteArray& body, const QString& contentType, qsizetype* omitted = nullptr);

// Fetches the posts feed: GET siteBaseUrl + "/wp-json/wp/v2/posts?_embed&per_page=30"
// through `nam`, without headers of its own, retry or cache, under the
// site's request limits (siteRequestLimits: an answer past the size cap, the
// overall deadline or the idle timeout fails the fetch with that reason);
// TLS certificates are verified as the manager does by default.
//
// The future finishes on the manager's thread with exactly one result (the
// posts in feed order) or fails with a WpFetchError stored in it (result(),
// waitForFinished() and onFailed() see it). Each call sends a fresh request.
//
// Consumers that may start a new fetch before the old one ends keep only the
// newest future, e.g. in one QFutureWatcher that they point at each new
// future with setFuture(): the watcher then reports the newest fetch alone,
// and the result of a replaced fetch is ignored. If the manager is destroyed
// first, the future ends cancelled without a result.
QFuture<WpPostList> fetchWpPosts(QNetworkAccessManager& nam, const QString& siteBaseUrl);

// The route of the signed-in user's unpublished posts (drafts, pending and
// scheduled), below /wp-json/wp/v2.
inline const QString kUnpublishedPostsRoute =
    QStringLiteral("/posts?status=draft,pending,future&context=edit&per_page=30");

// The posts the posts tab and `kestrova-cli posts` list: the feed, and with
// the REST method and a user with an application password also that user's
// unpublished posts (GET kUnpublishedPostsRoute signed in), those first in
// the site's order. The feed's failure is the fetch's; when only the
// unpublished posts cannot be read, the feed comes alone and the debug log
// says why (never with a secret). Both requests run at once. Together they
// keep at most kMaxListedPosts posts.
QFuture<WpPostList> fetchPostsWithUnpublished(QNetworkAccessManager& nam, const Settings& settings);

// Reads a finished fetch: its posts, or std::nullopt with the failure's
// message in *error (also for a cancelled fetch); *omitted gets the number of
// posts left out past kMaxListedPosts.
std::optional<QList<WpPost>> wpPostsResult(const QFuture<WpPostList>& finished, QString* error = nullptr,
                                           qsizetype* omitted = nullptr);

} // namespace kestrova
