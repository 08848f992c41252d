#pragma once
// The site's categories and tags through the REST API: every page of a
// taxonomy, a search, and creating a term.
#include "core/site/wp_rest_client.h"

#include <QFuture>
#include <QList>
#include <QString>

#include <optional>

namespace kestrova {

struct WpTerm {
    qint64 id = 0;
    QString name;     // as text (WordPress's character references resolved)
    qint64 parent = 0;
    friend bool operator==(const WpTerm&, const WpTerm&) = default;
};

struct TermsResult {
    QList<WpTerm> terms;
    QString error;    // German (restErrorText); empty on success
};

struct TermResult {
    std::optional<WpTerm> term;
    int status = 0;   // of the answer; 0 when none came
    QString error;    // German; empty on success
};

// Every term of `taxonomy` ("categories" or "tags"): GET
// /<taxonomy>?per_page=100&page=N for N = 1 .. X-WP-TotalPages, one page
// after the other, in the site's order. Without the header, pages are read
// until one comes back with fewer than 100 terms. At most 500 pages.
QFuture<TermsResult> fetchAllTerms(const WpRestClient& client, const QString& taxonomy);

// The first 20 terms whose names contain `text`: GET
// /<taxonomy>?search=<text>&per_page=20.
QFuture<TermsResult> searchTerms(const WpRestClient& client, const QString& taxonomy, const QString& text);

// The terms with these ids (up to 100): GET /<taxonomy>?include=1,2&per_page=100.
QFuture<TermsResult> fetchTermsByIds(const WpRestClient& client, const QString& taxonomy, const QList<qint64>& ids);

// POST /<taxonomy> {"name": name}. A term of that name that exists already
// (400 term_exists) is the result too, with the id the site names.
QFuture<TermResult> createTerm(const WpRestClient& client, const QString& taxonomy, const QString& name);

// The term of that name in `terms` (case and outer blanks ignored).
std::optional<WpTerm> termNamed(const QList<WpTerm>& terms, const QString& name);

// Terms of a JSON array of WordPress terms (items without an id skipped).
QList<WpTerm> termsFromJson(const nlohmann::json& json);

} // namespace kestrova
