// The demo site's WordPress REST API: sign-in with application passwords,
// posts (create, update, read for editing), categories and tags.
#include "site.h"
#include "site_answers.h"
#include "text_util.h"

#include <openssl/crypto.h>
#include <openssl/sha.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <sstream>

namespace demo {
namespace {

// The three role checks build on each other: whoever may publish may also write, and managing
// categories takes an editor or administrator. A role not named here, such as "subscriber", may do
// none of it.
bool canPublish(const std::string& role) { return role == "author" || role == "editor" || role == "administrator"; }
bool canWrite(const std::string& role) { return canPublish(role) || role == "contributor"; }
bool canManageCategories(const std::string& role) { return role == "editor" || role == "administrator"; }

// A GMT date in WordPress's form "YYYY-MM-DDTHH:MM:SS".
bool isWpDate(const std::string& text)
{
    // Only the form is checked, and it must match in full: a trailing "Z" makes 20 characters and
    // is refused.
    if (text.size() != 19)
        return false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool digit = c >= '0' && c <= '9';
        // Picks the expected character by position: '-' at 4 and 7, 'T' at 10, ':' at 13 and 16, a
        // digit everywhere else. The whole expression is true when the character does not fit.
        if ((i == 4 || i == 7) ? c != '-' : i == 10 ? c != 'T' : (i == 13 || i == 16) ? c != ':' : !digit)
            return false;
    }
    return true;
}

// Names the parameter twice, in the message for people and as a key under "params" for programs.
void invalidParam(httplib::Response& res, const std::string& name)
{
    sendJson(res, 400, json{{"code", "rest_invalid_param"}, {"message", "Invalid parameter(s): " + name},
                            {"data", json{{"status", 400}, {"params", json{{name, "Invalid value."}}}}}});
}

// The count is a constant; posts that use the term are not counted. Only categories get a
// "parent", since WordPress tags have no hierarchy.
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
    // Starts from the feed's form of the post, so both views stay alike, and replaces the fixed
    // author there with the given one.
    json j = feedItem(c, p, false);
    j["author"] = author;
    // feedItem has made "title" and "content" objects, so "raw" joins "rendered" there. A post
    // stored without raw texts falls back to the rendered ones, the title reduced to plain text.
    j["title"]["raw"] = p.titleRaw ? *p.titleRaw : htmlToPlainText(p.titleRendered);
    j["content"]["raw"] = p.contentRaw ? *p.contentRaw : p.contentRendered;
    return j;
}

} // namespace

// On nullopt a 401 has been written to `res` already, so a caller must return without writing
// another answer. The error code tells the cases apart: the caller's own code for no header, then
// an unreadable header, a wrong password and an unknown name.
std::optional<Site::Account> Site::signIn(httplib::Response& res, const char* missingCode,
                                          const char* missingMessage) const
{
    const RawHead head = rawHead();
    const std::string* found = nullptr;
    // Takes the first Authorization header from the raw request, in the same way keyMatches reads
    // its key.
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
    // The scheme is compared without regard to case and together with its blank, and at least one
    // character must follow it.
    const bool basic = value.size() > 6 && sameNameIgnoringCase(value.substr(0, 6), "basic ");
    // A different scheme, bad Base64 and a missing colon all end as npos and share one error. The
    // split is at the first colon, so "anna:ab:cd" means user "anna" with password "ab:cd"; a user
    // name therefore cannot hold a colon.
    const size_t colon = basic && base64Decode(value.substr(6), decoded) ? decoded.find(':') : std::string::npos;
    if (colon == std::string::npos) {
        sendError(res, 401, "rest_not_logged_in", "You are not currently logged in.");
        return std::nullopt;
    }
    const std::string user = decoded.substr(0, colon);
    // WordPress shows the password in groups. Both "abcd efgh" and "abcdefgh" must lead to the
    // digest made in the constructor, which removes blanks the same way.
    const std::string password = withoutBlanks(decoded.substr(colon + 1));
    unsigned char digest[32];
    SHA256(reinterpret_cast<const unsigned char*>(password.data()), password.size(), digest);
    for (size_t i = 0; i < config_.users.size(); ++i) {
        // Names are compared exactly, including case. Both outcomes below return, so if a name is
        // configured twice only its first entry counts.
        if (config_.users[i].name != user)
            continue;
        // The extra test for an empty password keeps out a user who was configured without one,
        // although the digests would match.
        if (CRYPTO_memcmp(digest, userDigests_[i].data(), sizeof digest) != 0 || password.empty()) {
            sendError(res, 401, "incorrect_password", "The provided password is an invalid application password.");
            return std::nullopt;
        }
        // The id is the position in the configuration plus one, so the first user is 1. Reordering
        // the configured users changes their ids.
        return Account{static_cast<int64_t>(i) + 1, config_.users[i].name, config_.users[i].role};
    }
    sendError(res, 401, "invalid_username", "Unknown username. Check again or try your email address.");
    return std::nullopt;
}

// Takes hookMutex_ itself, so it must not be called by code that already holds it.
void Site::journal(const httplib::Request& req)
{
    // Without test hooks nobody can read or clear the journal, so nothing is collected and it does
    // not grow.
    if (!config_.testHooks)
        return;
    std::lock_guard lock(hookMutex_);
    // The replace handler keeps a body that is not UTF-8 from making dump() throw; the record then
    // holds substitutes for those bytes.
    journal_.push_back(json{{"method", req.method}, {"target", req.target}, {"body", req.body}}
                           .dump(-1, ' ', false, json::error_handler_t::replace));
}

bool Site::recordWrite(const httplib::Request& req, httplib::Response& res)
{
    // Must run before the lock below: journal locks the same mutex, which is not recursive, so the
    // other order would block forever.
    journal(req);
    std::lock_guard lock(hookMutex_);
    // The counter is shared with the submission endpoint, so the number runs on across both kinds
    // of write.
    ++submissionCount_;
    if (config_.testHooks)
        lastSubmission_ = describeRequest(req, submissionCount_).dump(-1, ' ', false, json::error_handler_t::replace);
    // The planted answer for submissions serves REST writes as well. On true the answer is
    // complete and the caller must stop.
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
    const std::optional<json> body = jsonOf(req.body);
    if (!body || !body->is_object()) {
        sendError(res, 400, "rest_invalid_json", "Invalid JSON body passed.");
        return;
    }
    json j = *body;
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
    if (!config_.wordpressShape && j.contains("meta") && j["meta"].is_object()) {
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

void Site::unpublishedPosts(const httplib::Request& req, httplib::Response& res)
{
    journal(req);
    std::vector<std::string> statuses;
    std::stringstream list(req.get_param_value("status"));
    for (std::string part; std::getline(list, part, ',');) {
        if (part != "publish" && part != "future" && part != "draft" && part != "pending" && part != "private") {
            invalidParam(res, "status");
            return;
        }
        statuses.push_back(part);
    }
    // Only a writer may see posts that are not published, as in WordPress.
    const auto account = signIn(res, "rest_forbidden_status", "Status is forbidden.");
    if (!account)
        return;
    if (!canWrite(account->role)) {
        sendError(res, 403, "rest_forbidden_status", "Status is forbidden.");
        return;
    }
    long perPage = 10;
    if (req.has_param("per_page")
        && (!parseInt(req.get_param_value("per_page"), perPage) || perPage < 1 || perPage > 100)) {
        invalidParam(res, "per_page");
        return;
    }
    const bool edit = req.get_param_value("context") == "edit";
    json items = json::array();
    for (const Post& p : store_.withStatus(statuses)) {
        if (static_cast<long>(items.size()) == perPage)
            break;
        items.push_back(edit ? restPost(config_, p, account->id) : feedItem(config_, p, false));
    }
    sendJson(res, 200, items);
}

void Site::installRest()
{
    // The posts route's description: its schema names the registered meta.
    server_.Options("/wp-json/wp/v2/posts", [this](const httplib::Request&, httplib::Response& res) {
        json metaProperties = json::array();
        if (!config_.wordpressShape)
            metaProperties = json{{"strURL", json{{"type", "string"}, {"default", ""}}},
                                  {"strId", json{{"type", "string"}, {"default", ""}}}};
        json j;
        j["namespace"] = "wp/v2";
        j["methods"] = json::array({"GET", "POST"});
        j["schema"] = json{{"title", "post"},
                           {"type", "object"},
                           {"properties", json{{"meta", json{{"type", "object"}, {"properties", metaProperties}}}}}};
        sendJson(res, 200, j);
    });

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
            const std::optional<json> body = jsonOf(req.body);
            if (!body) {
                sendError(res, 400, "rest_invalid_json", "Invalid JSON body passed.");
                return;
            }
            json j = *body;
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

} // namespace demo
