#pragma once
// What the demo site's pages, feed, submission endpoint and REST API share:
// JSON and HTML answers, the request as it came over the wire, a post as the
// feed shows it, and small readers of parameters.
#include "post_store.h"
#include "recording_server.h"
#include "site.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace demo {

using json = nlohmann::ordered_json;

inline const char* const kJsonType = "application/json; charset=UTF-8";
inline const char* const kHtmlType = "text/html; charset=UTF-8";

void sendJson(httplib::Response& res, int status, const json& body);
void sendError(httplib::Response& res, int status, const std::string& code, const std::string& message);
// A whole HTML page in the site's language.
std::string page(const std::string& title, const std::string& body);

struct RawHead {
    std::string requestLine;
    std::vector<std::pair<std::string, std::string>> headers; // in order, names and values as sent
};
// The request line and header lines of the request being handled, exactly as
// they came over the wire (httplib's parsed headers are percent-decoded).
RawHead rawHead();
bool sameNameIgnoringCase(const std::string& a, const char* b);
// A description of a request as it came over the wire.
json describeRequest(const httplib::Request& req, long count);

// The address a post is about: its page on this site, or the address it names.
std::string siteAddress(const SiteConfig& c, const Post& p);
// A post as the posts feed lists it.
json feedItem(const SiteConfig& c, const Post& p, bool embed);
// A request body as JSON; nullopt when it is none.
std::optional<json> jsonOf(const std::string& text);
// Parses a decimal integer parameter; false when it is not one.
bool parseInt(const std::string& text, long& out);
// WordPress ignores the blanks it shows in an application password.
std::string withoutBlanks(const std::string& text);

} // namespace demo
