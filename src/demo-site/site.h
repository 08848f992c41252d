#pragma once
// The demo site's pages, posts feed, submission endpoint and test hooks.
#include "post_store.h"
#include "recording_server.h"

#include <mutex>
#include <optional>
#include <string>

namespace demo {

struct SiteConfig {
    std::string baseUrl;                  // e.g. http://127.0.0.1:43121
    std::optional<std::string> key;       // none or empty: every submission is refused
    bool testHooks = false;
    std::string blockedPrefix;            // empty: no links into it, no /embed page
    bool verbose = false;                 // one line per request on stderr
};

class Site {
public:
    Site(RecordingServer& server, PostStore& store, SiteConfig config);

private:
    void installPages();
    void installFeed();
    void installSubmission();
    void installHooks();

    bool keyMatches() const;

    RecordingServer& server_;
    PostStore& store_;
    SiteConfig config_;
    unsigned char keyDigest_[32] = {};

    // Test hook state.
    std::mutex hookMutex_;
    std::optional<RawAnswer> feedAnswer_;
    std::optional<RawAnswer> submitAnswer_;
    std::string lastSubmission_;   // JSON text, empty before the first one
    std::string lastFeedRequest_;  // JSON text
    long submissionCount_ = 0;
};

} // namespace demo
