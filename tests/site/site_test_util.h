#pragma once
// Helpers shared by the site tests.
#include "support/demo_site.h"

#include <QString>
#include <nlohmann/json.hpp>

namespace kestrova::test {

// The posts feed as JSON (status must be 200).
inline nlohmann::json feedJson(DemoSite& site, const QString& query = QStringLiteral("?_embed&per_page=30"))
{
    const HttpResult r = site.get(QStringLiteral("/wp-json/wp/v2/posts") + query);
    if (r.status != 200)
        throw std::runtime_error("feed answered " + std::to_string(r.status));
    return nlohmann::json::parse(r.body.toStdString());
}

// Posts a submission body with an optional key header.
inline HttpResult submitRaw(DemoSite& site, const QByteArray& body, std::optional<QByteArray> key)
{
    HeaderList headers{{"Content-Type", "application/json; charset=utf-8"}};
    if (key)
        headers.append({"x-api-key", *key});
    return site.post(QStringLiteral("/submit-post/submit-post.php"), body, headers);
}

inline QByteArray submissionJson(const std::string& strId, const std::string& status,
                                 const std::string& slug = "https://www.example.de/seite",
                                 const std::string& title = "Titel")
{
    nlohmann::ordered_json j{{"title", title},
                             {"content", "Bemerkung"},
                             {"status", status},
                             {"slug", slug},
                             {"meta", {{"strId", strId}, {"strURL", slug}}}};
    return QByteArray::fromStdString(j.dump());
}

// The feed item whose meta.strId is strId, or null.
inline nlohmann::json feedItemWithStrId(const nlohmann::json& feed, const std::string& strId)
{
    for (const auto& item : feed)
        if (item.contains("meta") && item["meta"].value("strId", "") == strId)
            return item;
    return nullptr;
}

} // namespace kestrova::test
