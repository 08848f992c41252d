#pragma once
// One post of the site's posts feed.
#include <QDateTime>
#include <QString>
#include <nlohmann/json.hpp>

#include <optional>
#include <stdexcept>

namespace kestrova {

// A feed item that breaks the rules of WpPost::fromJson.
class WpPostFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What an item tells beside the five texts, read leniently (a missing or
// malformed value stays empty): the post's id, its own page on the site, its
// status and its date.
struct WpPostDetails {
    qint64 id = 0;
    QString link;                       // "link"
    QString status;                     // "status": "publish", "draft", "pending", "future", ...
    std::optional<QDateTime> date;      // "date_gmt", UTC
    bool operator==(const WpPostDetails&) const = default;
};

// Immutable record of five texts; none of them is ever null (a missing value
// is the empty text).
class WpPost {
public:
    WpPost(QString title, QString content, QString slug, QString strURL, QString excerpt,
           WpPostDetails details = {});

    // Builds a post from one feed item (a JSON object):
    //  - title, content, excerpt: member "rendered" of the object of that name;
    //    the object may be absent or null, "rendered" may be absent or null
    //    (empty text); any other form throws. The excerpt loses every tag
    //    ("<[^>]*>") and its outer white space; entities stay.
    //  - slug: the member "slug" in its text form (a number as decimal text,
    //    other non-text values as compact JSON); empty when absent or null.
    //  - strURL: the first usable value of meta.strURL, then the top-level
    //    strURL, else the slug. A value is usable when it is a text that is
    //    not blank after trimming (the trimmed text is taken), or a non-empty
    //    array whose first element is usable (only the first element counts,
    //    nested arrays are followed the same way).
    //  - meta: absent or null counts as an empty object, and so does an empty
    //    array (how WordPress writes the meta of a site that registered none);
    //    any other value that is not an object throws.
    //  - details: "id", "link", "status" and "date_gmt", where usable.
    // Throws WpPostFormatError.
    static WpPost fromJson(const nlohmann::json& item);

    // {"title","content","slug","strURL","excerpt"}, in this order.
    nlohmann::ordered_json toJson() const;

    const QString& title() const { return title_; }
    const QString& content() const { return content_; }
    const QString& slug() const { return slug_; }
    const QString& strURL() const { return strURL_; }
    const QString& excerpt() const { return excerpt_; }
    const WpPostDetails& details() const { return details_; }

    bool operator==(const WpPost&) const = default;

private:
    QString title_;
    QString content_;
    QString slug_;
    QString strURL_;
    QString excerpt_;
    WpPostDetails details_;
};

} // namespace kestrova
