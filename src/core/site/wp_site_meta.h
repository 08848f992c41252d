#pragma once
// Whether a WordPress site keeps the strURL meta of its posts: only a site
// that registered it for the REST API (the Kestrova site does) stores it and
// shows it in the feed; any other site drops it without a word.
#include "core/site/wp_rest_client.h"

#include <QFuture>

#include <nlohmann/json.hpp>

namespace kestrova {

// Reads the answer to OPTIONS /wp-json/wp/v2/posts: true when its schema
// names "strURL" among the properties of "meta".
bool schemaKeepsStrUrl(const nlohmann::json& routeOptions);

// Asks the site (OPTIONS /wp-json/wp/v2/posts). False also when the site does
// not answer the question: the slug is then left to WordPress.
QFuture<bool> fetchKeepsStrUrl(const WpRestClient& client);

} // namespace kestrova
