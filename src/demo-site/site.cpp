#include "site.h"

#include "text_util.h"

#include <nlohmann/json.hpp>
#include <openssl/crypto.h>
#include <openssl/sha.h>

#include <algorithm>
#include <cctype>
#include <sstream>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <tuple>
#include <vector>

namespace demo {
namespace {

using json = nlohmann::ordered_json;

const char* const kJsonType = "application/json; charset=UTF-8";
const char* const kHtmlType = "text/html; charset=UTF-8";
constexpr size_t kMaxBody = 1024 * 1024;

void sendJson(httplib::Response& res, int status, const json& body)
{
    res.status = status;
    res.set_content(body.dump(), kJsonType);
}

void sendError(httplib::Response& res, int status, const std::string& code, const std::string& message)
{
    sendJson(res, status, json{{"code", code}, {"message", message}, {"data", json{{"status", status}}}});
}

std::string page(const std::string& title, const std::string& body)
{
    return "<!DOCTYPE html>\n<html lang=\"de\">\n<head>\n<meta charset=\"utf-8\">\n<title>" + htmlEscape(title)
           + "</title>\n</head>\n<body>\n" + body + "</body>\n</html>\n";
}

const char* reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 202: return "Accepted";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 304: return "Not Modified";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 413: return "Payload Too Large";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

struct RawHead {
    std::string requestLine;
    std::vector<std::pair<std::string, std::string>> headers; // in order, names and values as sent
};

// The request line and header lines of the request being handled, exactly as
// they came over the wire (httplib's parsed headers are percent-decoded).
RawHead rawHead()
{
    const std::string& raw = RecordingServer::currentRawRequest();
    RawHead result;
    const size_t end = raw.find("\r\n\r\n");
    const std::string head = raw.substr(0, end == std::string::npos ? raw.size() : end);
    size_t pos = 0;
    bool first = true;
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
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// A description of a request as it came over the wire.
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
    j["bodyBase64"] = base64Encode(req.body);
    j["rawBase64"] = base64Encode(RecordingServer::currentRawRequest());
    return j;
}

// N bytes that are no text in any format (the same bytes every time).
std::string garbage(size_t n)
{
    std::string out(n, '\0');
    uint64_t x = 0x9e3779b97f4a7c15ull;
    for (char& c : out) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        c = static_cast<char>(x >> 56);
    }
    return out;
}

// Reads a hook answer: {"status":N, "contentType":"..."|null, "body":"..." or
// "bodyBase64":"..." or "garbageBytes":N, "mode":"normal"|"delay"|"close",
// "delayMs":N, "bodyBytesBeforeClose":N}. Returns an error text, empty when
// fine.
std::string parseHookAnswer(const std::string& text, RawAnswer& out)
{
    json j;
    try {
        j = json::parse(text);
    } catch (const std::exception&) {
        return "body is not JSON";
    }
    if (!j.is_object())
        return "body is not a JSON object";
    if (!j.contains("status") || !j["status"].is_number_integer())
        return "status must be an integer";
    const int status = j["status"].get<int>();
    if (status < 200 || status > 599)
        return "status must lie between 200 and 599";

    std::optional<std::string> contentType = std::string(kJsonType);
    if (j.contains("contentType")) {
        if (j["contentType"].is_null())
            contentType.reset();
        else if (j["contentType"].is_string())
            contentType = j["contentType"].get<std::string>();
        else
            return "contentType must be a string or null";
        if (contentType && contentType->find_first_of("\r\n") != std::string::npos)
            return "contentType must not hold line breaks";
    }
    std::string body;
    constexpr size_t kMaxGarbage = 256u * 1024 * 1024;
    if (j.contains("garbageBytes")) {
        if (!j["garbageBytes"].is_number_unsigned() || j["garbageBytes"].get<size_t>() > kMaxGarbage)
            return "garbageBytes must be an integer from 0 to 268435456";
        body = garbage(j["garbageBytes"].get<size_t>());
    } else if (j.contains("bodyBase64")) {
        if (!j["bodyBase64"].is_string() || !base64Decode(j["bodyBase64"].get<std::string>(), body))
            return "bodyBase64 must be standard Base64";
    } else if (j.contains("body")) {
        if (!j["body"].is_string())
            return "body must be a string";
        body = j["body"].get<std::string>();
    }
    const std::string mode = j.value("mode", std::string("normal"));
    if (mode == "normal") out.mode = RawAnswer::Mode::Normal;
    else if (mode == "delay") out.mode = RawAnswer::Mode::Delay;
    else if (mode == "close") out.mode = RawAnswer::Mode::Close;
    else return "mode must be normal, delay or close";
    if (j.contains("delayMs")) {
        if (!j["delayMs"].is_number_integer() || j["delayMs"].get<long long>() < 0
            || j["delayMs"].get<long long>() > 600000)
            return "delayMs must be an integer from 0 to 600000";
        out.delayMs = j["delayMs"].get<int>();
    }
    size_t beforeClose = body.size() / 2;
    if (j.contains("bodyBytesBeforeClose")) {
        if (!j["bodyBytesBeforeClose"].is_number_unsigned())
            return "bodyBytesBeforeClose must be a non-negative integer";
        beforeClose = std::min<size_t>(j["bodyBytesBeforeClose"].get<size_t>(), body.size());
    }

    std::string head = "HTTP/1.1 " + std::to_string(status) + " " + reasonPhrase(status) + "\r\n";
    if (contentType)
        head += "Content-Type: " + *contentType + "\r\n";
    head += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    head += "Connection: close\r\n\r\n";
    out.cutAt = head.size() + beforeClose;
    out.bytes = head + body;
    return std::string();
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
    if (p.hasMeta)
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

// Parses a decimal integer parameter; false when it is not one.
bool parseInt(const std::string& text, long& out)
{
    if (text.empty() || text.size() > 9)
        return false;
    for (char ch : text)
        if (ch < '0' || ch > '9')
            return false;
    out = std::stol(text);
    return true;
}

// WordPress ignores the blanks it shows in an application password.
std::string withoutBlanks(const std::string& text)
{
    std::string out;
    for (char c : text)
        if (c != ' ')
            out.push_back(c);
    return out;
}

bool canPublish(const std::string& role) { return role == "author" || role == "editor" || role == "administrator"; }
bool canWrite(const std::string& role) { return canPublish(role) || role == "contributor"; }
bool canManageCategories(const std::string& role) { return role == "editor" || role == "administrator"; }

// A GMT date in WordPress's form "YYYY-MM-DDTHH:MM:SS".
bool isWpDate(const std::string& text)
{
    if (text.size() != 19)
        return false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool digit = c >= '0' && c <= '9';
        if ((i == 4 || i == 7) ? c != '-' : i == 10 ? c != 'T' : (i == 13 || i == 16) ? c != ':' : !digit)
            return false;
    }
    return true;
}

void invalidParam(httplib::Response& res, const std::string& name)
{
    sendJson(res, 400, json{{"code", "rest_invalid_param"}, {"message", "Invalid parameter(s): " + name},
                            {"data", json{{"status", 400}, {"params", json{{name, "Invalid value."}}}}}});
}

json termJson(const SiteConfig& c, const Term& t)
{
    const bool category = t.taxonomy == "category";
    json j;
    j["id"] = t.id;
    j["count"] = 0;
    j["description"] = "";
    j["link"] = c.baseUrl + (category ? "/category/" : "/tag/") + t.slug + "/";
    j["name"] = t.name;
    j["slug"] = t.slug;
    j["taxonomy"] = t.taxonomy;
    if (category)
        j["parent"] = 0;
    j["meta"] = json::array();
    return j;
}

// The post as the REST API answers a create or an update (context "edit").
json restPost(const SiteConfig& c, const Post& p, int64_t author)
{
    json j = feedItem(c, p, false);
    j["author"] = author;
    j["title"]["raw"] = p.titleRaw ? *p.titleRaw : htmlToPlainText(p.titleRendered);
    j["content"]["raw"] = p.contentRaw ? *p.contentRaw : p.contentRendered;
    return j;
}

} // namespace

Site::Site(RecordingServer& server, PostStore& store, SiteConfig config)
    : server_(server), store_(store), config_(std::move(config))
{
    if (config_.key && !config_.key->empty())
        SHA256(reinterpret_cast<const unsigned char*>(config_.key->data()), config_.key->size(), keyDigest_);
    for (const WpUser& u : config_.users) {
        const std::string password = withoutBlanks(u.appPassword);
        std::array<unsigned char, 32> digest{};
        SHA256(reinterpret_cast<const unsigned char*>(password.data()), password.size(), digest.data());
        userDigests_.push_back(digest);
    }

    server_.set_payload_max_length(kMaxBody);
    server_.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
        sendError(res, 500, "internal_error", "Interner Fehler.");
    });
    server_.set_error_handler([](const httplib::Request&, httplib::Response& res) {
        if (!res.body.empty())
            return;
        if (res.status == 404)
            res.set_content(page("Nicht gefunden", "<h1>404 &#8211; Seite nicht gefunden</h1>\n"), kHtmlType);
        else if (res.status == 413)
            sendError(res, 413, "payload_too_large", "Die Anfrage ist zu groß.");
        else if (res.status == 400)
            sendError(res, 400, "bad_request", "Ungültige Anfrage.");
    });
    if (config_.verbose) {
        server_.set_logger([](const httplib::Request& req, const httplib::Response& res) {
            std::fprintf(stderr, "%s %s %d\n", req.method.c_str(), req.path.c_str(), res.status);
        });
    }
    installPages();
    installFeed();
    installSubmission();
    installRest();
    if (config_.testHooks)
        installHooks();
}

bool Site::keyMatches() const
{
    if (!config_.key || config_.key->empty())
        return false;
    // The first x-api-key header as sent; httplib's parsed value would have
    // "%41" decoded to "A".
    const RawHead head = rawHead();
    const std::string* found = nullptr;
    for (const auto& [name, value] : head.headers) {
        if (sameNameIgnoringCase(name, "x-api-key")) {
            found = &value;
            break;
        }
    }
    if (!found)
        return false;
    const std::string& given = *found;
    unsigned char digest[32];
    SHA256(reinterpret_cast<const unsigned char*>(given.data()), given.size(), digest);
    return CRYPTO_memcmp(digest, keyDigest_, sizeof digest) == 0;
}

void Site::installPages()
{
    server_.Get("/welcome", [this](const httplib::Request&, httplib::Response& res) {
        std::string body = "<h1>Willkommen</h1>\n<p>Die Demo-Seite von Kestrova f&uuml;r Tests ohne Netz.</p>\n<ul>\n";
        body += "<li><a id=\"list\" href=\"/list/\">Liste der Beitr&auml;ge</a></li>\n";
        body += "<li><a id=\"missing\" href=\"/does-not-exist\">Eine Seite, die es nicht gibt</a></li>\n";
        if (!config_.blockedPrefix.empty()) {
            body += "<li><a id=\"blocked\" href=\"" + htmlEscape(config_.blockedPrefix + "/watch?v=demo")
                    + "\">Ein gesperrter Link</a></li>\n";
            body += "<li><a id=\"embed\" href=\"/embed\">Eine Seite mit eingebettetem Rahmen</a></li>\n";
        }
        body += "</ul>\n";
        res.set_content(page("Kestrova Demo – Willkommen", body), kHtmlType);
    });

    if (!config_.blockedPrefix.empty()) {
        server_.Get("/embed", [this](const httplib::Request&, httplib::Response& res) {
            const std::string body = "<h1>Eingebettet</h1>\n<iframe id=\"frame\" width=\"320\" height=\"180\" src=\""
                                     + htmlEscape(config_.blockedPrefix + "/embed/demo") + "\"></iframe>\n";
            res.set_content(page("Kestrova Demo – Eingebettet", body), kHtmlType);
        });
    }

    server_.Get("/list", [](const httplib::Request&, httplib::Response& res) {
        res.set_redirect("/list/", 301);
    });

    server_.Get("/list/", [this](const httplib::Request&, httplib::Response& res) {
        std::string body = "<h1>Beitr&auml;ge</h1>\n<ul id=\"posts\">\n";
        for (const auto& p : store_.published()) {
            body += "<li><a href=\"/?p=" + std::to_string(p.id) + "\">" + htmlEscape(htmlToPlainText(p.titleRendered))
                    + "</a>";
            const std::string address = p.hasMeta ? siteAddress(config_, p) : std::string();
            if (address.rfind("http://", 0) == 0 || address.rfind("https://", 0) == 0)
                body += " &#8211; <a class=\"page\" href=\"" + htmlEscape(address) + "\">" + htmlEscape(address)
                        + "</a>";
            body += "</li>\n";
        }
        body += "</ul>\n<p><a href=\"/welcome\">Zur&uuml;ck zur Startseite</a></p>\n";
        res.set_content(page("Kestrova Demo – Beiträge", body), kHtmlType);
    });

    server_.Get("/", [this](const httplib::Request& req, httplib::Response& res) {
        long id = 0;
        if (!req.has_param("p")) {
            res.set_redirect("/welcome", 302);
            return;
        }
        if (parseInt(req.get_param_value("p"), id)) {
            for (const auto& p : store_.published()) {
                if (p.id != id)
                    continue;
                const std::string title = htmlToPlainText(p.titleRendered);
                const std::string body = "<article>\n<h1>" + htmlEscape(title) + "</h1>\n<div class=\"content\">"
                                         + safePostHtml(p.contentRendered)
                                         + "</div>\n</article>\n<p><a href=\"/list/\">Alle Beitr&auml;ge</a></p>\n";
                res.set_content(page(title, body), kHtmlType);
                return;
            }
        }
        res.status = 404;
    });
}

void Site::installFeed()
{
    server_.Get("/wp-json/wp/v2/posts", [this](const httplib::Request& req, httplib::Response& res) {
        {
            std::lock_guard lock(hookMutex_);
            if (config_.testHooks)
                lastFeedRequest_ = describeRequest(req, 0).dump(-1, ' ', false, json::error_handler_t::replace);
            if (feedAnswer_) {
                RecordingServer::answerRaw(*feedAnswer_);
                res.status = 200;
                return;
            }
        }
        long perPage = 10;
        long pageNo = 1;
        if (req.has_param("per_page")
            && (!parseInt(req.get_param_value("per_page"), perPage) || perPage < 1 || perPage > 100)) {
            sendJson(res, 400,
                     json{{"code", "rest_invalid_param"},
                          {"message", "Invalid parameter(s): per_page"},
                          {"data", json{{"status", 400},
                                        {"params", json{{"per_page", "per_page must be between 1 (inclusive) and 100 (inclusive)"}}}}}});
            return;
        }
        if (req.has_param("page") && (!parseInt(req.get_param_value("page"), pageNo) || pageNo < 1)) {
            sendJson(res, 400,
                     json{{"code", "rest_invalid_param"},
                          {"message", "Invalid parameter(s): page"},
                          {"data", json{{"status", 400}}}});
            return;
        }
        const auto posts = store_.published();
        const long total = static_cast<long>(posts.size());
        const long pages = (total + perPage - 1) / perPage;
        if (pageNo > 1 && pageNo > pages) {
            sendJson(res, 400,
                     json{{"code", "rest_post_invalid_page_number"},
                          {"message", "The page number requested is larger than the number of pages available."},
                          {"data", json{{"status", 400}}}});
            return;
        }
        const bool embed = req.has_param("_embed");
        json items = json::array();
        for (long i = (pageNo - 1) * perPage; i < total && i < pageNo * perPage; ++i)
            items.push_back(feedItem(config_, posts[static_cast<size_t>(i)], embed));
        res.set_header("X-WP-Total", std::to_string(total));
        res.set_header("X-WP-TotalPages", std::to_string(pages));
        sendJson(res, 200, items);
    });
}

void Site::installSubmission()
{
    server_.Post("/submit-post/submit-post.php", [this](const httplib::Request& req, httplib::Response& res) {
        {
            std::lock_guard lock(hookMutex_);
            ++submissionCount_;
            if (config_.testHooks)
                lastSubmission_ = describeRequest(req, submissionCount_).dump(-1, ' ', false, json::error_handler_t::replace);
            if (submitAnswer_) {
                RecordingServer::answerRaw(*submitAnswer_);
                res.status = 200;
                return;
            }
        }
        if (!keyMatches()) {
            sendError(res, 401, "rest_forbidden", "Ungültiger oder fehlender API-Schlüssel.");
            return;
        }
        json j;
        try {
            j = json::parse(req.body);
        } catch (const std::exception&) {
            sendError(res, 400, "invalid_json", "Der Inhalt ist kein JSON.");
            return;
        }
        auto isString = [&](const json& o, const char* name) { return o.contains(name) && o[name].is_string(); };
        if (!j.is_object()) {
            sendError(res, 400, "invalid_post", "Erwartet wird ein JSON-Objekt.");
            return;
        }
        for (const char* name : {"title", "content", "status", "slug"}) {
            if (!isString(j, name)) {
                sendError(res, 400, "invalid_post", std::string("Feld \"") + name + "\" fehlt oder ist kein Text.");
                return;
            }
        }
        const std::string status = j["status"].get<std::string>();
        if (status != "publish" && status != "draft") {
            sendError(res, 400, "invalid_post", "Feld \"status\" muss \"publish\" oder \"draft\" sein.");
            return;
        }
        if (!j.contains("meta") || !j["meta"].is_object() || !isString(j["meta"], "strId")
            || !isString(j["meta"], "strURL")) {
            sendError(res, 400, "invalid_post", "Feld \"meta\" braucht die Texte \"strId\" und \"strURL\".");
            return;
        }
        Submission s;
        s.title = j["title"].get<std::string>();
        s.content = j["content"].get<std::string>();
        s.status = status;
        s.slug = j["slug"].get<std::string>();
        s.strId = j["meta"]["strId"].get<std::string>();
        s.strURL = j["meta"]["strURL"].get<std::string>();
        try {
            const Post p = store_.submit(s);
            sendJson(res, 200, json{{"id", p.id}, {"status", p.status}});
        } catch (const StoreError& e) {
            std::fprintf(stderr, "kestrova-demo-site: %s\n", e.what());
            sendError(res, 500, "storage_failed", "Der Beitrag konnte nicht gespeichert werden.");
        }
    });
}

std::optional<Site::Account> Site::signIn(httplib::Response& res, const char* missingCode,
                                          const char* missingMessage) const
{
    const RawHead head = rawHead();
    const std::string* found = nullptr;
    for (const auto& [name, value] : head.headers) {
        if (sameNameIgnoringCase(name, "authorization")) {
            found = &value;
            break;
        }
    }
    if (!found) {
        sendError(res, 401, missingCode, missingMessage);
        return std::nullopt;
    }
    std::string decoded;
    const std::string& value = *found;
    const bool basic = value.size() > 6 && sameNameIgnoringCase(value.substr(0, 6), "basic ");
    const size_t colon = basic && base64Decode(value.substr(6), decoded) ? decoded.find(':') : std::string::npos;
    if (colon == std::string::npos) {
        sendError(res, 401, "rest_not_logged_in", "You are not currently logged in.");
        return std::nullopt;
    }
    const std::string user = decoded.substr(0, colon);
    const std::string password = withoutBlanks(decoded.substr(colon + 1));
    unsigned char digest[32];
    SHA256(reinterpret_cast<const unsigned char*>(password.data()), password.size(), digest);
    for (size_t i = 0; i < config_.users.size(); ++i) {
        if (config_.users[i].name != user)
            continue;
        if (CRYPTO_memcmp(digest, userDigests_[i].data(), sizeof digest) != 0 || password.empty()) {
            sendError(res, 401, "incorrect_password", "The provided password is an invalid application password.");
            return std::nullopt;
        }
        return Account{static_cast<int64_t>(i) + 1, config_.users[i].name, config_.users[i].role};
    }
    sendError(res, 401, "invalid_username", "Unknown username. Check again or try your email address.");
    return std::nullopt;
}

void Site::journal(const httplib::Request& req)
{
    if (!config_.testHooks)
        return;
    std::lock_guard lock(hookMutex_);
    journal_.push_back(json{{"method", req.method}, {"target", req.target}, {"body", req.body}}
                           .dump(-1, ' ', false, json::error_handler_t::replace));
}

bool Site::recordWrite(const httplib::Request& req, httplib::Response& res)
{
    journal(req);
    std::lock_guard lock(hookMutex_);
    ++submissionCount_;
    if (config_.testHooks)
        lastSubmission_ = describeRequest(req, submissionCount_).dump(-1, ' ', false, json::error_handler_t::replace);
    if (submitAnswer_) {
        RecordingServer::answerRaw(*submitAnswer_);
        res.status = 200;
        return true;
    }
    return false;
}

void Site::restWrite(const httplib::Request& req, httplib::Response& res, std::optional<int64_t> id)
{
    if (recordWrite(req, res))
        return;
    const auto account = id ? signIn(res, "rest_cannot_edit", "Sorry, you are not allowed to edit this post.")
                            : signIn(res, "rest_cannot_create", "Sorry, you are not allowed to create posts as this user.");
    if (!account)
        return;
    if (!canWrite(account->role)) {
        if (id)
            sendError(res, 403, "rest_cannot_edit", "Sorry, you are not allowed to edit this post.");
        else
            sendError(res, 403, "rest_cannot_create", "Sorry, you are not allowed to create posts as this user.");
        return;
    }
    json j;
    try {
        j = json::parse(req.body);
    } catch (const std::exception&) {
        sendError(res, 400, "rest_invalid_json", "Invalid JSON body passed.");
        return;
    }
    if (!j.is_object()) {
        sendError(res, 400, "rest_invalid_json", "Invalid JSON body passed.");
        return;
    }
    RestFields f;
    for (auto [name, slot] : {std::pair{"title", &f.title}, std::pair{"content", &f.content},
                              std::pair{"status", &f.status}, std::pair{"slug", &f.slug}}) {
        if (!j.contains(name))
            continue;
        if (!j[name].is_string()) {
            sendJson(res, 400, json{{"code", "rest_invalid_param"}, {"message", std::string("Invalid parameter(s): ") + name},
                                    {"data", json{{"status", 400}}}});
            return;
        }
        *slot = j[name].get<std::string>();
    }
    if (f.status && *f.status != "publish" && *f.status != "future" && *f.status != "draft" && *f.status != "pending"
        && *f.status != "private") {
        invalidParam(res, "status");
        return;
    }
    if (j.contains("date_gmt")) {
        if (!j["date_gmt"].is_string() || !isWpDate(j["date_gmt"].get<std::string>())) {
            invalidParam(res, "date_gmt");
            return;
        }
        f.dateGmt = j["date_gmt"].get<std::string>();
    }
    for (auto [name, taxonomy, slot] : {std::tuple{"categories", "category", &f.categories},
                                        std::tuple{"tags", "post_tag", &f.tags}}) {
        if (!j.contains(name))
            continue;
        std::vector<int64_t> list;
        bool valid = j[name].is_array();
        for (const auto& item : valid ? j[name] : json::array()) {
            if (!item.is_number_integer() || !store_.termExists(taxonomy, item.get<int64_t>())) {
                valid = false;
                break;
            }
            list.push_back(item.get<int64_t>());
        }
        if (!valid) {
            invalidParam(res, name);
            return;
        }
        *slot = std::move(list);
    }
    if (f.status && (*f.status == "publish" || *f.status == "future" || *f.status == "private")
        && !canPublish(account->role)) {
        sendError(res, 403, "rest_cannot_publish", "Sorry, you are not allowed to publish posts in this post type.");
        return;
    }
    // Registered meta keys are kept; others are ignored, as WordPress does.
    if (j.contains("meta") && j["meta"].is_object()) {
        if (j["meta"].contains("strId") && j["meta"]["strId"].is_string())
            f.strId = j["meta"]["strId"].get<std::string>();
        if (j["meta"].contains("strURL") && j["meta"]["strURL"].is_string())
            f.strURL = j["meta"]["strURL"].get<std::string>();
    }
    try {
        if (id) {
            const std::optional<Post> p = store_.update(*id, f);
            if (!p) {
                sendError(res, 404, "rest_post_invalid_id", "Invalid post ID.");
                return;
            }
            sendJson(res, 200, restPost(config_, *p, account->id));
        } else {
            const Post p = store_.create(f);
            res.set_header("Location", config_.baseUrl + "/wp-json/wp/v2/posts/" + std::to_string(p.id));
            sendJson(res, 201, restPost(config_, p, account->id));
        }
    } catch (const StoreError& e) {
        std::fprintf(stderr, "kestrova-demo-site: %s\n", e.what());
        sendError(res, 500, "storage_failed", "Der Beitrag konnte nicht gespeichert werden.");
    }
}

void Site::installRest()
{
    server_.Get("/wp-json/", [this](const httplib::Request&, httplib::Response& res) {
        json j;
        j["name"] = "Kestrova Demo";
        j["description"] = "Die Demo-Seite von Kestrova";
        j["url"] = config_.baseUrl;
        j["home"] = config_.baseUrl;
        j["gmt_offset"] = 0;
        j["timezone_string"] = "UTC";
        j["namespaces"] = json::array({"wp/v2"});
        j["authentication"] = json{{"application-passwords",
                                    json{{"endpoints", json{{"authorization", config_.baseUrl + "/wp-admin/authorize-application.php"}}}}}};
        j["routes"] = json{{"/wp/v2/posts", json{{"methods", json::array({"GET", "POST"})}}},
                           {"/wp/v2/categories", json{{"methods", json::array({"GET", "POST"})}}},
                           {"/wp/v2/tags", json{{"methods", json::array({"GET", "POST"})}}},
                           {"/wp/v2/users/me", json{{"methods", json::array({"GET"})}}}};
        sendJson(res, 200, j);
    });
    server_.Get("/wp-json", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/wp-json/", 301); });

    server_.Get("/wp-json/wp/v2/users/me", [this](const httplib::Request& req, httplib::Response& res) {
        journal(req);
        const auto account = signIn(res, "rest_not_logged_in", "You are not currently logged in.");
        if (!account)
            return;
        json j;
        j["id"] = account->id;
        j["username"] = account->name;
        j["name"] = account->name;
        j["slug"] = account->name;
        j["roles"] = json::array({account->role});
        j["capabilities"] = json{{"read", true},
                                 {"edit_posts", canWrite(account->role)},
                                 {"publish_posts", canPublish(account->role)},
                                 {"manage_categories", canManageCategories(account->role)}};
        sendJson(res, 200, j);
    });

    server_.Post("/wp-json/wp/v2/posts", [this](const httplib::Request& req, httplib::Response& res) {
        restWrite(req, res, std::nullopt);
    });
    server_.Post(R"(/wp-json/wp/v2/posts/(\d{1,9}))", [this](const httplib::Request& req, httplib::Response& res) {
        restWrite(req, res, std::stoll(req.matches[1].str()));
    });
    server_.Get(R"(/wp-json/wp/v2/posts/(\d{1,9}))", [this](const httplib::Request& req, httplib::Response& res) {
        journal(req);
        const std::optional<Post> post = store_.find(std::stoll(req.matches[1].str()));
        const bool edit = req.get_param_value("context") == "edit";
        if (edit || !post || post->status != "publish") {
            const auto account = signIn(res, edit ? "rest_forbidden_context" : "rest_forbidden",
                                        edit ? "Sorry, you are not allowed to edit posts in this post type."
                                             : "Sorry, you are not allowed to do that.");
            if (!account)
                return;
            if (!canWrite(account->role)) {
                sendError(res, 403, "rest_forbidden_context", "Sorry, you are not allowed to edit posts in this post type.");
                return;
            }
            if (!post) {
                sendError(res, 404, "rest_post_invalid_id", "Invalid post ID.");
                return;
            }
            sendJson(res, 200, restPost(config_, *post, account->id));
            return;
        }
        sendJson(res, 200, feedItem(config_, *post, false));
    });

    for (const auto& [route, taxonomy] : {std::pair{std::string("categories"), std::string("category")},
                                          std::pair{std::string("tags"), std::string("post_tag")}}) {
        server_.Get("/wp-json/wp/v2/" + route, [this, taxonomy](const httplib::Request& req, httplib::Response& res) {
            journal(req);
            long perPage = 10;
            long pageNo = 1;
            if (req.has_param("per_page")
                && (!parseInt(req.get_param_value("per_page"), perPage) || perPage < 1 || perPage > 100)) {
                invalidParam(res, "per_page");
                return;
            }
            if (req.has_param("page") && (!parseInt(req.get_param_value("page"), pageNo) || pageNo < 1)) {
                invalidParam(res, "page");
                return;
            }
            std::vector<Term> terms = store_.terms(taxonomy, req.get_param_value("search"));
            if (req.has_param("include")) {
                // A comma-separated list of ids: only those terms.
                std::vector<int64_t> wanted;
                std::stringstream list(req.get_param_value("include"));
                for (std::string part; std::getline(list, part, ',');) {
                    long id = 0;
                    if (!parseInt(part, id)) {
                        invalidParam(res, "include");
                        return;
                    }
                    wanted.push_back(id);
                }
                std::erase_if(terms, [&](const Term& t) {
                    return std::find(wanted.begin(), wanted.end(), t.id) == wanted.end();
                });
            }
            const long total = static_cast<long>(terms.size());
            json items = json::array();
            for (long i = (pageNo - 1) * perPage; i < total && i < pageNo * perPage; ++i)
                items.push_back(termJson(config_, terms[static_cast<size_t>(i)]));
            res.set_header("X-WP-Total", std::to_string(total));
            res.set_header("X-WP-TotalPages", std::to_string((total + perPage - 1) / perPage));
            sendJson(res, 200, items);
        });
        server_.Post("/wp-json/wp/v2/" + route, [this, taxonomy](const httplib::Request& req, httplib::Response& res) {
            journal(req);
            const auto account = signIn(res, "rest_cannot_create", "Sorry, you are not allowed to create terms in this taxonomy.");
            if (!account)
                return;
            const bool allowed = taxonomy == "category" ? canManageCategories(account->role) : canWrite(account->role);
            if (!allowed) {
                sendError(res, 403, "rest_cannot_create", "Sorry, you are not allowed to create terms in this taxonomy.");
                return;
            }
            json j;
            try {
                j = json::parse(req.body);
            } catch (const std::exception&) {
                sendError(res, 400, "rest_invalid_json", "Invalid JSON body passed.");
                return;
            }
            if (!j.is_object() || !j.contains("name") || !j["name"].is_string()) {
                sendJson(res, 400, json{{"code", "rest_missing_callback_param"}, {"message", "Missing parameter(s): name"},
                                        {"data", json{{"status", 400}, {"params", json::array({"name"})}}}});
                return;
            }
            const std::string name = j["name"].get<std::string>();
            if (name.empty() || name.size() > 200) {
                invalidParam(res, "name");
                return;
            }
            try {
                bool created = false;
                const Term term = store_.createTerm(taxonomy, name, created);
                if (!created) {
                    sendJson(res, 400, json{{"code", "term_exists"},
                                            {"message", "A term with the name provided already exists in this taxonomy."},
                                            {"data", json{{"status", 400}, {"term_id", term.id}}}});
                    return;
                }
                sendJson(res, 201, termJson(config_, term));
            } catch (const StoreError& e) {
                std::fprintf(stderr, "kestrova-demo-site: %s\n", e.what());
                sendError(res, 500, "storage_failed", "Der Begriff konnte nicht gespeichert werden.");
            }
        });
    }
}

void Site::installHooks()
{
    auto setter = [this](std::optional<RawAnswer> Site::*slot) {
        return [this, slot](const httplib::Request& req, httplib::Response& res) {
            RawAnswer a;
            const std::string error = parseHookAnswer(req.body, a);
            if (!error.empty()) {
                sendError(res, 400, "invalid_hook", error);
                return;
            }
            std::lock_guard lock(hookMutex_);
            this->*slot = std::move(a);
            sendJson(res, 200, json{{"ok", true}});
        };
    };
    auto clearer = [this](std::optional<RawAnswer> Site::*slot) {
        return [this, slot](const httplib::Request&, httplib::Response& res) {
            std::lock_guard lock(hookMutex_);
            (this->*slot).reset();
            sendJson(res, 200, json{{"ok", true}});
        };
    };
    server_.Post("/__test/feed", setter(&Site::feedAnswer_));
    server_.Delete("/__test/feed", clearer(&Site::feedAnswer_));
    server_.Post("/__test/submit", setter(&Site::submitAnswer_));
    server_.Delete("/__test/submit", clearer(&Site::submitAnswer_));
    server_.Get("/__test/last-submission", [this](const httplib::Request&, httplib::Response& res) {
        std::lock_guard lock(hookMutex_);
        if (lastSubmission_.empty())
            sendError(res, 404, "none", "Noch keine Einsendung.");
        else
            res.set_content(lastSubmission_, kJsonType);
    });
    server_.Get("/__test/requests", [this](const httplib::Request&, httplib::Response& res) {
        std::lock_guard lock(hookMutex_);
        std::string body = "[";
        for (size_t i = 0; i < journal_.size(); ++i)
            body += (i ? "," : "") + journal_[i];
        res.set_content(body + "]", kJsonType);
    });
    server_.Delete("/__test/requests", [this](const httplib::Request&, httplib::Response& res) {
        std::lock_guard lock(hookMutex_);
        journal_.clear();
        sendJson(res, 200, json{{"ok", true}});
    });
    server_.Get("/__test/last-feed-request", [this](const httplib::Request&, httplib::Response& res) {
        std::lock_guard lock(hookMutex_);
        if (lastFeedRequest_.empty())
            sendError(res, 404, "none", "Noch keine Abfrage.");
        else
            res.set_content(lastFeedRequest_, kJsonType);
    });
}

} // namespace demo
