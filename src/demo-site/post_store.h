#pragma once
// The demo site's posts, kept in memory and in one JSON file in the data
// directory. Every change is written to disk before it becomes visible.
#include <cstdint>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace demo {

struct Post {
    int64_t id = 0;
    std::string date;      // "YYYY-MM-DDTHH:MM:SS", UTC
    std::string modified;
    std::string status;    // "publish" or "draft"
    std::string slug;
    std::string titleRendered;
    std::string contentRendered;
    std::string excerptRendered;
    bool hasMeta = false;  // false: the feed item carries no "meta" member
    std::string strURL;
    std::string strId;
    // When set, the address of the post is the site's own page at this path:
    // the feed shows base address + sitePath as meta.strURL. Used by the seed
    // posts, whose base address changes from run to run.
    std::string sitePath;
};

struct Submission {
    std::string title;
    std::string content;
    std::string status;
    std::string slug;
    std::string strId;
    std::string strURL;
};

// The fields of a WordPress REST create or update; a field that is not set
// keeps its value (an update) or gets the default (a create).
struct RestFields {
    std::optional<std::string> title;
    std::optional<std::string> content;
    std::optional<std::string> status;
    std::optional<std::string> slug;
    std::optional<std::string> strId;   // meta.strId, kept as registered meta
    std::optional<std::string> strURL;  // meta.strURL
};

class StoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class PostStore {
public:
    // Loads DIR/posts.json; creates the directory and the file with the seed
    // posts when the file does not exist yet. Throws StoreError when the file
    // cannot be read or parsed (it is never overwritten then).
    explicit PostStore(const std::string& dataDir);

    // Published posts, newest first.
    std::vector<Post> published() const;

    // Stores a submission. A post that carries the same non-empty strId is
    // updated in place (so "draft" takes a published post off the feed);
    // otherwise a new post is created. Returns the stored post. Throws
    // StoreError when the file cannot be written; memory is unchanged then.
    Post submit(const Submission& s);

    // A REST create: always a new post (status "draft" unless given).
    Post create(const RestFields& f);
    // A REST update of the post with this id; nullopt when there is none.
    std::optional<Post> update(int64_t id, const RestFields& f);

    const std::string& filePath() const { return path_; }

private:
    static void apply(Post& p, const RestFields& f, const std::string& now);
    void save(const std::vector<Post>& posts, int64_t nextId) const;
    static std::vector<Post> seeds();

    std::string dir_;
    std::string path_;
    mutable std::mutex mutex_;
    std::vector<Post> posts_;
    int64_t nextId_ = 1;
};

} // namespace demo
