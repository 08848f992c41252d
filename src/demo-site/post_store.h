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
    std::string status;    // "publish", "future", "draft", "pending" or "private"
    std::string slug;
    std::string titleRendered;
    std::string contentRendered;
    std::string excerptRendered;
    // As sent through the REST API (the "edit" context); empty for posts
    // from the submission endpoint and the seeds, which show the rendered ones.
    std::optional<std::string> titleRaw;
    std::optional<std::string> contentRaw;
    std::vector<int64_t> categories;   // empty: the default category (1)
    std::vector<int64_t> tags;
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
    std::optional<std::string> dateGmt; // "YYYY-MM-DDTHH:MM:SS"
    std::optional<std::vector<int64_t>> categories;
    std::optional<std::vector<int64_t>> tags;
};

// A category or a tag. Ids are shared by both taxonomies, as in WordPress.
struct Term {
    int64_t id = 0;
    std::string taxonomy;   // "category" or "post_tag"
    std::string name;
    std::string slug;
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

    // Published posts, newest first (a scheduled post whose time has come
    // counts as published).
    std::vector<Post> published() const;
    // The posts whose status is now one of `statuses`, newest first.
    std::vector<Post> withStatus(const std::vector<std::string>& statuses) const;
    // Any post by id, with the status it has now.
    std::optional<Post> find(int64_t id) const;

    // The terms of a taxonomy whose names contain `search` (any case; empty:
    // all), by name.
    std::vector<Term> terms(const std::string& taxonomy, const std::string& search = std::string()) const;
    bool termExists(const std::string& taxonomy, int64_t id) const;
    // Creates a term; when one of that name (any case) exists, returns it
    // with `created` false.
    Term createTerm(const std::string& taxonomy, const std::string& name, bool& created);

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
    void save(const std::vector<Post>& posts, int64_t nextId, const std::vector<Term>& terms, int64_t nextTermId) const;
    static std::vector<Post> seeds();
    static std::vector<Term> seedTerms();

    std::string dir_;
    std::string path_;
    mutable std::mutex mutex_;
    std::vector<Post> posts_;
    int64_t nextId_ = 1;
    std::vector<Term> terms_;
    int64_t nextTermId_ = 1;
};

} // namespace demo
