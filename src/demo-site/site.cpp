#include "site.h"

#include "site_answers.h"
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

// 1 MiB for any request body, hook bodies included. A planted answer larger than that can
// therefore only be made with "garbageBytes", which is a count and not the data itself.
constexpr size_t kMaxBody = 1024 * 1024;

// A status without an entry still gets a phrase, since parseHookAnswer accepts every number from
// 200 to 599: 418 yields the status line "HTTP/1.1 418 Status".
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

// N bytes that are no text in any format (the same bytes every time).
std::string garbage(size_t n)
{
    std::string out(n, '\0');
    // A xorshift generator with a fixed start value, so equal lengths give equal bytes and a
    // shorter result is the beginning of a longer one. The start value must not be zero: shifts
    // and xors would keep it zero and every byte would be the same.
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
    // The fields of `out` are filled step by step, so after an error text it may be half set and
    // the caller has to drop it.
    json j;
    try {
        j = json::parse(text);
    } catch (const std::exception&) {
        return "body is not JSON";
    }
    if (!j.is_object())
        return "body is not a JSON object";
    // Only a JSON integer passes; 200.0 and "200" are both refused.
    if (!j.contains("status") || !j["status"].is_number_integer())
        return "status must be an integer";
    const int status = j["status"].get<int>();
    if (status < 200 || status > 599)
        return "status must lie between 200 and 599";

    // Three cases: without the key the answer is labelled as JSON, null leaves the Content-Type
    // line out altogether, and a string is used as given.
    std::optional<std::string> contentType = std::string(kJsonType);
    if (j.contains("contentType")) {
        if (j["contentType"].is_null())
            contentType.reset();
        else if (j["contentType"].is_string())
            contentType = j["contentType"].get<std::string>();
        else
            return "contentType must be a string or null";
        // The text is copied into the head unchanged, so a line break in it would start another
        // header line or end the head early.
        if (contentType && contentType->find_first_of("\r\n") != std::string::npos)
            return "contentType must not hold line breaks";
    }
    std::string body;
    constexpr size_t kMaxGarbage = 256u * 1024 * 1024;
    // The first key present wins, in the order garbageBytes, bodyBase64, body; the later ones are
    // then not even checked. With none of them the body is empty.
    if (j.contains("garbageBytes")) {
        // The parser stores integers without a minus sign as unsigned, so -1 and 1.5 fail here
        // before get<size_t>() could turn them into some other count. The limit in the message is
        // 256 * 1024 * 1024.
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
    // The range is checked as long long before the value is narrowed to int, so that a huge number
    // is refused and not cut down to a small one. The upper limit is ten minutes.
    if (j.contains("delayMs")) {
        if (!j["delayMs"].is_number_integer() || j["delayMs"].get<long long>() < 0
            || j["delayMs"].get<long long>() > 600000)
            return "delayMs must be an integer from 0 to 600000";
        out.delayMs = j["delayMs"].get<int>();
    }
    // Without a given count, half of the body is sent before the connection closes: 5 bytes of 10.
    // A given count is capped at the body size, so 99 for the same body becomes 10 and cutAt can't
    // point past the end of the answer.
    size_t beforeClose = body.size() / 2;
    if (j.contains("bodyBytesBeforeClose")) {
        if (!j["bodyBytesBeforeClose"].is_number_unsigned())
            return "bodyBytesBeforeClose must be a non-negative integer";
        beforeClose = std::min<size_t>(j["bodyBytesBeforeClose"].get<size_t>(), body.size());
    }

    // The head is written by hand because a raw answer replaces everything httplib would send.
    std::string head = "HTTP/1.1 " + std::to_string(status) + " " + reasonPhrase(status) + "\r\n";
    if (contentType)
        head += "Content-Type: " + *contentType + "\r\n";
    // The full body size is announced in every mode. With Mode::Close the client is told 10 bytes,
    // gets 5 and then sees the connection end, which is how it can notice the truncation.
    head += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    head += "Connection: close\r\n\r\n";
    // cutAt counts from the first byte of the answer, not of the body. Adding the head size means
    // the head always goes out whole and only the body is cut.
    out.cutAt = head.size() + beforeClose;
    out.bytes = head + body;
    return std::string();
}

} // namespace

// The handlers registered here read config_ and the digests without a lock. That works because
// both are written in this constructor only; code that changes them later would need its own
// locking.
Site::Site(RecordingServer& server, PostStore& store, SiteConfig config)
    : server_(server), store_(store), config_(std::move(config))
{
    // Without a key the digest is left as it is; keyMatches looks at config_.key first and never
    // compares in that case.
    if (config_.key && !config_.key->empty())
        SHA256(reinterpret_cast<const unsigned char*>(config_.key->data()), config_.key->size(), keyDigest_);
    // Entry i of userDigests_ belongs to config_.users[i]; signIn relies on that shared index, so
    // every user needs an entry, in the same order. Blanks are removed here just as signIn removes
    // them from the password it receives, otherwise the digests would differ.
    for (const WpUser& u : config_.users) {
        const std::string password = withoutBlanks(u.appPassword);
        std::array<unsigned char, 32> digest{};
        SHA256(reinterpret_cast<const unsigned char*>(password.data()), password.size(), digest.data());
        userDigests_.push_back(digest);
    }

    server_.set_payload_max_length(kMaxBody);
    // Catches whatever leaves a handler, for example a JSON error, and answers with a general text
    // that reveals nothing of the exception.
    server_.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
        sendError(res, 500, "internal_error", "Interner Fehler.");
    });
    // httplib calls this for error statuses, also for those a handler set itself. An answer that
    // already has a body, such as one from sendError, must stay as it is; only bare statuses get a
    // text here. The 404 of "/?p=999" for an unknown post gets its page this way.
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
        // Logs the path without the query string. For a planted answer the status shown is the 200
        // the handler sets, not the one in the raw bytes.
        server_.set_logger([](const httplib::Request& req, const httplib::Response& res) {
            std::fprintf(stderr, "%s %s %d\n", req.method.c_str(), req.path.c_str(), res.status);
        });
    }
    installPages();
    installFeed();
    installSubmission();
    installRest();
    // The hook routes are the only code that sets feedAnswer_ and submitAnswer_, so without test
    // hooks both stay empty and the checks for them never fire.
    if (config_.testHooks)
        installHooks();
}

// Call it inside a handler only, as rawHead reads the request being handled.
bool Site::keyMatches() const
{
    // A site without a key refuses every submission instead of accepting them all.
    if (!config_.key || config_.key->empty())
        return false;
    // The first x-api-key header as sent; httplib's parsed value would have
    // "%41" decoded to "A".
    const RawHead head = rawHead();
    const std::string* found = nullptr;
    for (const auto& [name, value] : head.headers) {
        // HTTP header names do not depend on case, so "X-API-Key" counts as well. `found` points
        // into `head`, which must stay alive until the value has been hashed.
        if (sameNameIgnoringCase(name, "x-api-key")) {
            found = &value;
            break;
        }
    }
    if (!found)
        return false;
    const std::string& given = *found;
    // Comparing two digests gives CRYPTO_memcmp 32 bytes on both sides whatever the length of the
    // given key, and its run time does not show how much of them agrees.
    unsigned char digest[32];
    SHA256(reinterpret_cast<const unsigned char*>(given.data()), given.size(), digest);
    return CRYPTO_memcmp(digest, keyDigest_, sizeof digest) == 0;
}

void Site::postIndexPage(httplib::Response& res, const std::string& title) const
{
    std::string body = "<h1>" + htmlEscape(title) + "</h1>\n<ul id=\"posts\">\n";
    for (const auto& p : store_.published())
        body += "<li><a href=\"/?p=" + std::to_string(p.id) + "\">" + htmlEscape(htmlToPlainText(p.titleRendered))
                + "</a></li>\n";
    body += "</ul>\n";
    res.set_content(page("Kestrova Demo – " + title, body), kHtmlType);
}

void Site::installPages()
{
    if (config_.wordpressShape) {
        // No /welcome and no /list/: as any WordPress, 404.
        server_.Get("/", [this](const httplib::Request& req, httplib::Response& res) {
            if (!req.has_param("p")) {
                postIndexPage(res, req.get_param_value("post_type") == "post" ? "Beiträge" : "Startseite");
                return;
            }
            long id = 0;
            if (parseInt(req.get_param_value("p"), id)) {
                for (const auto& p : store_.published()) {
                    if (p.id != id)
                        continue;
                    const std::string title = htmlToPlainText(p.titleRendered);
                    res.set_content(page(title, "<article>\n<h1>" + htmlEscape(title) + "</h1>\n<div class=\"content\">"
                                                    + safePostHtml(p.contentRendered) + "</div>\n</article>\n"),
                                    kHtmlType);
                    return;
                }
            }
            res.status = 404;
        });
        return;
    }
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
        if (req.has_param("status") && req.get_param_value("status") != "publish") {
            unpublishedPosts(req, res);
            return;
        }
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
            // Counted and recorded before any check, so refused submissions show up too. REST
            // writes use the same counter and the same record, through recordWrite.
            ++submissionCount_;
            if (config_.testHooks)
                lastSubmission_ = describeRequest(req, submissionCount_).dump(-1, ' ', false, json::error_handler_t::replace);
            // A planted answer comes before the key check and nothing is stored, so tests can
            // imitate any outcome even with a wrong key.
            if (submitAnswer_) {
                RecordingServer::answerRaw(*submitAnswer_);
                res.status = 200;
                return;
            }
        }
        // The key is checked before the body is looked at, so a caller without it learns nothing
        // about what is wrong with the body.
        if (!keyMatches()) {
            sendError(res, 401, "rest_forbidden", "Ungültiger oder fehlender API-Schlüssel.");
            return;
        }
        const std::optional<json> body = jsonOf(req.body);
        if (!body) {
            sendError(res, 400, "invalid_json", "Der Inhalt ist kein JSON.");
            return;
        }
        json j = *body;
        // contains() has to come first: `o` is const, and reading a missing key of a const JSON
        // object is undefined.
        auto isString = [&](const json& o, const char* name) { return o.contains(name) && o[name].is_string(); };
        if (!j.is_object()) {
            sendError(res, 400, "invalid_post", "Erwartet wird ein JSON-Objekt.");
            return;
        }
        // Each of these fields must be present, but an empty text passes.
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
        // The order matters: j["meta"] on this non-const object would add a null entry if the key
        // were missing, so contains() is asked first.
        if (!j.contains("meta") || !j["meta"].is_object() || !isString(j["meta"], "strId")
            || !isString(j["meta"], "strURL")) {
            sendError(res, 400, "invalid_post", "Feld \"meta\" braucht die Texte \"strId\" und \"strURL\".");
            return;
        }
        // All types have been checked by now, so none of these conversions can throw.
        Submission s;
        s.title = j["title"].get<std::string>();
        s.content = j["content"].get<std::string>();
        s.status = status;
        s.slug = j["slug"].get<std::string>();
        s.strId = j["meta"]["strId"].get<std::string>();
        s.strURL = j["meta"]["strURL"].get<std::string>();
        try {
            const Post p = store_.submit(s);
            // Answers with the id and status of the stored post, not with what was sent.
            sendJson(res, 200, json{{"id", p.id}, {"status", p.status}});
        } catch (const StoreError& e) {
            // The cause goes to stderr only; the client gets a general message.
            std::fprintf(stderr, "kestrova-demo-site: %s\n", e.what());
            sendError(res, 500, "storage_failed", "Der Beitrag konnte nicht gespeichert werden.");
        }
    });
}

void Site::installHooks()
{
    // Builds one handler for either planted answer; the pointer to member tells which one. The
    // returned lambda holds copies of `this` and `slot`, so it stays valid after installHooks has
    // returned.
    auto setter = [this](std::optional<RawAnswer> Site::*slot) {
        return [this, slot](const httplib::Request& req, httplib::Response& res) {
            // Parsed into a local before the lock is taken: a faulty hook body leaves the earlier
            // planted answer in place, and producing a large body does not block other handlers.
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
            // Deleting when nothing is planted is fine and gives the same answer.
            std::lock_guard lock(hookMutex_);
            (this->*slot).reset();
            sendJson(res, 200, json{{"ok", true}});
        };
    };
    server_.Post("/__test/feed", setter(&Site::feedAnswer_));
    server_.Delete("/__test/feed", clearer(&Site::feedAnswer_));
    server_.Post("/__test/submit", setter(&Site::submitAnswer_));
    server_.Delete("/__test/submit", clearer(&Site::submitAnswer_));
    // Shows the latest write of either kind, from the submission endpoint or the REST API,
    // including one that was refused.
    server_.Get("/__test/last-submission", [this](const httplib::Request&, httplib::Response& res) {
        std::lock_guard lock(hookMutex_);
        if (lastSubmission_.empty())
            sendError(res, 404, "none", "Noch keine Einsendung.");
        else
            res.set_content(lastSubmission_, kJsonType);
    });
    server_.Get("/__test/requests", [this](const httplib::Request&, httplib::Response& res) {
        std::lock_guard lock(hookMutex_);
        // The entries are finished JSON texts, so joining them with commas is enough; an empty
        // journal gives "[]".
        std::string body = "[";
        for (size_t i = 0; i < journal_.size(); ++i)
            body += (i ? "," : "") + journal_[i];
        res.set_content(body + "]", kJsonType);
    });
    // Clears the journal only; the submission count and the last recorded submission stay.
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
