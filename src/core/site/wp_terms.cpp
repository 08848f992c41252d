/*
 * Reads and creates taxonomy terms through WpRestClient and hands the results out as futures. Each
 * operation starts a shared QPromise, which the reply callback keeps alive until it has added one
 * result and finished it. Failures travel as text inside that result, not as exceptions.
 * fetchAllTerms() chains one request per page through PageReader; the other operations send at
 * most one request.
 */
#include "core/site/wp_terms.h"

#include "core/json/json_read.h"

#include <QCoreApplication>
#include <QPromise>
#include <QUrl>

#include <memory>

namespace kestrova {
namespace {

// Also the limit on ids in fetchTermsByIds() and the mark of a full page in PageReader. WordPress
// accepts no larger per_page.
constexpr int kPerPage = 100;
// Ends the walk when a site keeps announcing more pages. The terms read by then, at most 50,000 at
// 100 a page, are returned as a success.
constexpr int kMaxPages = 500;

// WordPress keeps term names with character references for & < > " '.
QString termText(QString name)
{
    // "&amp;" must come last: "&amp;lt;" stands for the text "&lt;", and resolving the ampersand
    // first would turn it into "<".
    name.replace(QLatin1String("&lt;"), QLatin1String("<"))
        .replace(QLatin1String("&gt;"), QLatin1String(">"))
        .replace(QLatin1String("&quot;"), QLatin1String("\""))
        .replace(QLatin1String("&#039;"), QLatin1String("'"))
        .replace(QLatin1String("&#39;"), QLatin1String("'"))
        .replace(QLatin1String("&amp;"), QLatin1String("&"));
    return name;
}

// Does not check the id; both callers treat an id of 0 or less as no term.
WpTerm termFromJson(const nlohmann::json& o)
{
    return WpTerm{jsonInteger(jsonMember(o, "id")), termText(jsonText(jsonMember(o, "name"))),
                  jsonInteger(jsonMember(o, "parent"))};
}

// The state of one walk through the pages. It holds the client by value, so the caller's client
// need not outlive the walk.
struct PageReader {
    WpRestClient client;
    QString taxonomy;
    std::shared_ptr<QPromise<TermsResult>> promise;
    QList<WpTerm> terms;

    void read(int page)
    {
        const QString route = QStringLiteral("/%1?per_page=%2&page=%3").arg(taxonomy).arg(kPerPage).arg(page);
        // The callback owns a copy of the reader with the terms collected so far, because the
        // reader that calls this may be gone before the answer comes.
        auto self = std::make_shared<PageReader>(*this);
        client.get(route, [self, page](const RestAnswer& answer) { self->answered(answer, page); });
    }

    void answered(const RestAnswer& answer, int page)
    {
        const nlohmann::json json = answer.json();
        if (!answer.ok() || !json.is_array()) {
            QString error = restErrorText(answer);
            // A 2xx answer has no error text, and an empty error would pass for success. On a
            // failure the terms of earlier pages are dropped.
            if (error.isEmpty())
                error = QCoreApplication::translate("WpRest", "Die Liste der Seite ist kein JSON-Array.");
            promise->addResult(TermsResult{{}, error});
            promise->finish();
            return;
        }
        const QList<WpTerm> more = termsFromJson(json);
        terms += more;
        // With totalPages 3, pages 1 and 2 go on and page 3 ends the walk. Without the header the
        // raw item count decides, not the size of `more`, since a full page with a skipped item
        // would otherwise look like the last one.
        const bool morePages = answer.totalPages >= 0 ? page < answer.totalPages
                                                      : json.size() >= std::size_t(kPerPage);
        if (morePages && page < kMaxPages) {
            read(page + 1);
            return;
        }
        promise->addResult(TermsResult{terms, {}});
        promise->finish();
    }
};

// The terms of one answer (a list), or what went wrong.
TermsResult termsResultOf(const RestAnswer& answer)
{
    const nlohmann::json json = answer.json();
    if (answer.ok() && json.is_array())
        return TermsResult{termsFromJson(json), {}};
    // restErrorText() is empty for a 2xx, so "?" keeps a body that is no array from passing for
    // success.
    return TermsResult{{}, answer.ok() ? QStringLiteral("?") : restErrorText(answer)};
}

} // namespace

QList<WpTerm> termsFromJson(const nlohmann::json& json)
{
    QList<WpTerm> out;
    if (!json.is_array())
        return out;
    for (const nlohmann::json& item : json) {
        const WpTerm term = termFromJson(item);
        if (term.id > 0)
            out << term;
    }
    return out;
}

// The first match wins when several terms share the name. Fetched names have their character
// references resolved, so `name` is plain text too: "r&d" finds a term sent as "R&amp;D".
std::optional<WpTerm> termNamed(const QList<WpTerm>& terms, const QString& name)
{
    const QString wanted = name.trimmed();
    for (const WpTerm& t : terms)
        if (t.name.trimmed().compare(wanted, Qt::CaseInsensitive) == 0)
            return t;
    return std::nullopt;
}

QFuture<TermsResult> fetchAllTerms(const WpRestClient& client, const QString& taxonomy)
{
    auto promise = std::make_shared<QPromise<TermsResult>>();
    promise->start();
    QFuture<TermsResult> future = promise->future();
    PageReader reader{client, taxonomy, promise, {}};
    reader.read(1);
    return future;
}

QFuture<TermsResult> searchTerms(const WpRestClient& client, const QString& taxonomy, const QString& text)
{
    auto promise = std::make_shared<QPromise<TermsResult>>();
    promise->start();
    QFuture<TermsResult> future = promise->future();
    // Encoding keeps "a&b" as one value, "a%26b". Both values go into a single arg() call, so
    // percent signs from the encoding are not read as placeholders.
    const QString route = QStringLiteral("/%1?search=%2&per_page=20")
                              .arg(taxonomy, QString::fromLatin1(QUrl::toPercentEncoding(text.trimmed())));
    client.get(route, [promise](const RestAnswer& answer) {
        promise->addResult(termsResultOf(answer));
        promise->finish();
    });
    return future;
}

QFuture<TermsResult> fetchTermsByIds(const WpRestClient& client, const QString& taxonomy, const QList<qint64>& ids)
{
    auto promise = std::make_shared<QPromise<TermsResult>>();
    promise->start();
    QFuture<TermsResult> future = promise->future();
    // No ids means a finished, empty success without a request.
    if (ids.isEmpty()) {
        promise->addResult(TermsResult{});
        promise->finish();
        return future;
    }
    QStringList list;
    // Ids after the first 100 are not asked for, so the answer fits on one page.
    for (const qint64 id : ids.mid(0, kPerPage))
        list << QString::number(id);
    client.get(QStringLiteral("/%1?include=%2&per_page=%3").arg(taxonomy, list.join(QLatin1Char(','))).arg(kPerPage),
               [promise](const RestAnswer& answer) {
                   promise->addResult(termsResultOf(answer));
                   promise->finish();
               });
    return future;
}

QFuture<TermResult> createTerm(const WpRestClient& client, const QString& taxonomy, const QString& name)
{
    auto promise = std::make_shared<QPromise<TermResult>>();
    promise->start();
    QFuture<TermResult> future = promise->future();
    const QByteArray body = jsonCompact(nlohmann::json::object({{"name", name.trimmed().toStdString()}}));
    client.post(QStringLiteral("/") + taxonomy, body, [promise, name](const RestAnswer& answer) {
        TermResult result;
        result.status = answer.answered ? answer.status : 0;
        const nlohmann::json json = answer.json();
        if (answer.ok()) {
            const WpTerm term = termFromJson(json);
            if (term.id > 0)
                result.term = term;
            else
                result.error = QCoreApplication::translate("WpRest", "Die Antwort nennt keine Nummer des Begriffs.");
        } else if (answer.status == 400 && answer.errorCode() == QLatin1String("term_exists")) {
            // The error body names the existing term, e.g. "data":{"term_id":7}, which gives term
            // 7 with the name as the caller wrote it and parent 0, whatever the site has stored.
            // The status stays 400 although `error` is empty, so success shows in `term`, not in
            // `status`.
            const qint64 id = jsonInteger(jsonMember(jsonMember(json, "data"), "term_id"));
            if (id > 0)
                result.term = WpTerm{id, name.trimmed(), 0};
            else
                result.error = restErrorText(answer);
        } else {
            result.error = restErrorText(answer);
        }
        promise->addResult(result);
        promise->finish();
    });
    return future;
}

} // namespace kestrova
