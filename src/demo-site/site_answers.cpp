#include "site_answers.h"

#include "text_util.h"

#include <cctype>
#include <cstring>

namespace demo {

// The strings in `body` must be valid UTF-8, because dump() throws otherwise; the server's
// exception handler then answers with a 500.
void sendJson(httplib::Response& res, int status, const json& body)
{
    res.status = status;
    res.set_content(body.dump(), kJsonType);
}

void sendError(httplib::Response& res, int status, const std::string& code, const std::string& message)
{
    sendJson(res, status, json{{"code", code}, {"message", message}, {"data", json{{"status", status}}}});
}

// Only the title is escaped. `body` goes in as HTML, so callers must escape any text they put into
// it.
std::string page(const std::string& title, const std::string& body)
{
    return "<!DOCTYPE html>\n<html lang=\"de\">\n<head>\n<meta charset=\"utf-8\">\n<title>" + htmlEscape(title)
           + "</title>\n</head>\n<body>\n" + body + "</body>\n</html>\n";
}

RawHead rawHead()
{
    const std::string& raw = RecordingServer::currentRawRequest();
    RawHead result;
    // The blank line separates head and body. If it was not recorded, everything there is counts
    // as head.
    const size_t end = raw.find("\r\n\r\n");
    const std::string head = raw.substr(0, end == std::string::npos ? raw.size() : end);
    size_t pos = 0;
    bool first = true;
    // Each round moves past one line and its two-byte line end. For the last line eol is
    // head.size(), so pos lands beyond the end and the loop stops.
    while (pos <= head.size()) {
        size_t eol = head.find("\r\n", pos);
        if (eol == std::string::npos) eol = head.size();
        const std::string line = head.substr(pos, eol - pos);
        if (first) {
            result.requestLine = line;
            first = false;
        } else if (!line.empty()) {
            const size_t colon = line.find(':');
            std::string name = line.substr(0, colon);
            std::string value = colon == std::string::npos ? std::string() : line.substr(colon + 1);
            const size_t b = value.find_first_not_of(" \t");
            value = b == std::string::npos ? std::string() : value.substr(b);
            while (!value.empty() && (value.back() == ' ' || value.back() == '\t'))
                value.pop_back();
            result.headers.emplace_back(std::move(name), std::move(value));
        }
        pos = eol + 2;
    }
    return result;
}

bool sameNameIgnoringCase(const std::string& a, const char* b)
{
    const size_t n = std::strlen(b);
    if (a.size() != n)
        return false;
    // The casts are needed because tolower is undefined for negative char values.
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

json describeRequest(const httplib::Request& req, long count)
{
    const RawHead head = rawHead();
    json headers = json::array();
    for (const auto& [name, value] : head.headers)
        headers.push_back(json::array({name, value}));
    json j;
    j["count"] = count;
    j["method"] = req.method;
    j["target"] = req.target;
    j["path"] = req.path;
    j["version"] = req.version;
    j["requestLine"] = head.requestLine;
    j["headers"] = headers;
    // Base64, since body and raw request may hold bytes that JSON text cannot carry.
    j["bodyBase64"] = base64Encode(req.body);
    j["rawBase64"] = base64Encode(RecordingServer::currentRawRequest());
    return j;
}

std::string siteAddress(const SiteConfig& c, const Post& p)
{
    return p.sitePath.empty() ? p.strURL : c.baseUrl + p.sitePath;
}

json feedItem(const SiteConfig& c, const Post& p, bool embed)
{
    const std::string link = c.baseUrl + "/?p=" + std::to_string(p.id);
    json j;
    j["id"] = p.id;
    j["date"] = p.date;
    j["date_gmt"] = p.date;
    j["guid"] = json{{"rendered", link}};
    j["modified"] = p.modified;
    j["modified_gmt"] = p.modified;
    j["slug"] = p.slug;
    j["status"] = p.status;
    j["type"] = "post";
    j["link"] = link;
    j["title"] = json{{"rendered", p.titleRendered}};
    j["content"] = json{{"rendered", p.contentRendered}, {"protected", false}};
    j["excerpt"] = json{{"rendered", p.excerptRendered}, {"protected", false}};
    j["author"] = 1;
    j["featured_media"] = 0;
    j["comment_status"] = "open";
    j["ping_status"] = "open";
    j["sticky"] = false;
    j["template"] = "";
    j["format"] = "standard";
    if (c.wordpressShape)
        j["meta"] = json::array();   // how WordPress writes the meta of a site that registered none
    else if (p.hasMeta)
        j["meta"] = json{{"strURL", siteAddress(c, p)}, {"strId", p.strId}};
    j["categories"] = json::array();
    for (const int64_t id : p.categories.empty() ? std::vector<int64_t>{1} : p.categories)
        j["categories"].push_back(id);
    j["tags"] = json::array();
    for (const int64_t id : p.tags)
        j["tags"].push_back(id);
    j["_links"] = json{
        {"self", json::array({json{{"href", c.baseUrl + "/wp-json/wp/v2/posts/" + std::to_string(p.id)}}})},
        {"collection", json::array({json{{"href", c.baseUrl + "/wp-json/wp/v2/posts"}}})}};
    if (embed)
        j["_embedded"] = json{{"author", json::array({json{{"id", 1}, {"name", "Demo"}, {"slug", "demo"}}})}};
    return j;
}

std::optional<json> jsonOf(const std::string& text)
{
    try {
        return json::parse(text);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

bool parseInt(const std::string& text, long& out)
{
    // At most nine digits, so the largest value, 999999999, fits a 32-bit long and stol cannot
    // throw. Signs and blanks fail too, and `out` is then left unchanged.
    if (text.empty() || text.size() > 9)
        return false;
    for (char ch : text)
        if (ch < '0' || ch > '9')
            return false;
    out = std::stol(text);
    return true;
}

std::string withoutBlanks(const std::string& text)
{
    std::string out;
    for (char c : text)
        if (c != ' ')
            out.push_back(c);
    return out;
}

} // namespace demo
