#pragma once
// The demo site's pages, posts feed, submission endpoint and test hooks.
#include "post_store.h"
#include "recording_server.h"

#include <array>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace demo {

// A WordPress user who signs in with an application password. Roles as in
// WordPress: "author" publishes, "contributor" writes drafts only,
// "subscriber" writes nothing.
struct WpUser {
    std::string name;
    std::string role;
    std::string appPassword;  // as shown by WordPress; blanks do not count
};

struct SiteConfig {
    std::string baseUrl;                  // e.g. http://127.0.0.1:43121
    std::optional<std::string> key;       // none or empty: every submission is refused
    bool testHooks = false;
    std::string blockedPrefix;            // empty: no links into it, no /embed page
    bool verbose = false;                 // one line per request on stderr
    std::vector<WpUser> users;            // REST API users; none: every REST write is refused
    // As an unmodified WordPress: no /welcome and no /list/ (404), the home
    // page and the post index (/?post_type=post) list the posts, no strURL
    // meta (the feed's "meta" is [], writes drop it) and slugs made from
    // the title.
    bool wordpressShape = false;
};

class Site {
public:
    Site(RecordingServer& server, PostStore& store, SiteConfig config);

private:
    void installPages();
    void installFeed();
    void installSubmission();
    void installRest();
    void installHooks();

    bool keyMatches() const;

    // The signed-in REST user, or the error answer already written to `res`
    // (401 for a missing or wrong Authorization; `missingCode` and
    // `missingMessage` name the error for a request without one).
    struct Account {
        int64_t id;
        std::string name;
        std::string role;
    };
    std::optional<Account> signIn(httplib::Response& res, const char* missingCode, const char* missingMessage) const;
    // With test hooks: notes a REST request (method, target, body) in the journal.
    void journal(const httplib::Request& req);
    // Records a REST write like a submission; true when a hook answered it.
    bool recordWrite(const httplib::Request& req, httplib::Response& res);
    void restWrite(const httplib::Request& req, httplib::Response& res, std::optional<int64_t> id);
    // GET /wp-json/wp/v2/posts?status=draft,pending,future&context=edit.
    void unpublishedPosts(const httplib::Request& req, httplib::Response& res);
    void postIndexPage(httplib::Response& res, const std::string& title) const;

    RecordingServer& server_;
    PostStore& store_;
    SiteConfig config_;
    unsigned char keyDigest_[32] = {};
    std::vector<std::array<unsigned char, 32>> userDigests_;  // SHA-256 of each user's password without blanks

    // Test hook state.
    std::mutex hookMutex_;
    std::optional<RawAnswer> feedAnswer_;
    std::optional<RawAnswer> submitAnswer_;
    std::string lastSubmission_;   // JSON text, empty before the first one
    std::string lastFeedRequest_;  // JSON text
    long submissionCount_ = 0;
    std::vector<std::string> journal_;   // JSON texts of the REST requests, in order
};

} // namespace demo
