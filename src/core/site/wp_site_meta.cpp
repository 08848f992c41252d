/*
 * Finds out whether a site's posts accept the strURL meta by asking for the route's schema and
 * looking the name up in it; a failed request counts as no.
 */
#include "core/site/wp_site_meta.h"

#include "core/json/json_read.h"

#include <QPromise>

#include <memory>

namespace kestrova {

bool schemaKeepsStrUrl(const nlohmann::json& routeOptions)
{
    const nlohmann::json& meta = jsonMember(jsonMember(jsonMember(routeOptions, "schema"), "properties"), "meta");
    const nlohmann::json& properties = jsonMember(meta, "properties");
    return properties.is_object() && properties.contains("strURL");
}

QFuture<bool> fetchKeepsStrUrl(const WpRestClient& client)
{
    // Shared because std::function needs a copyable callable and QPromise can only be moved.
    auto promise = std::make_shared<QPromise<bool>>();
    QFuture<bool> future = promise->future();
    promise->start();
    client.options(QStringLiteral("/posts"), [promise](const RestAnswer& answer) {
        promise->addResult(answer.ok() && schemaKeepsStrUrl(answer.json()));
        promise->finish();
    });
    return future;
}

} // namespace kestrova
