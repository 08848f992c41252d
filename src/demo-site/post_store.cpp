/*
 * Keeps the demo site's posts and terms in memory and writes them all to posts.json on each
 * change. The constructor loads that file or fills in seed data, and reading methods hand out
 * copies made under the mutex. A change runs under the same mutex on a copy of the list: the copy
 * is altered, save() writes it to disk, and only then does it replace the member. When save()
 * throws, memory and file therefore both keep the former state. Scheduled posts are not rewritten
 * when their time comes; readers work out the status from the clock.
 */
#include "post_store.h"

#include "text_util.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace demo {
namespace {

using json = nlohmann::ordered_json;

json ids(const std::vector<int64_t>& list)
{
    // A default json value is null; starting from array() makes an empty list come out as [].
    json a = json::array();
    for (const int64_t id : list)
        a.push_back(id);
    return a;
}

// Decides in apply() whether content is kept as HTML or turned into paragraphs. It is a plain,
// case-sensitive search: "<p>" and "<p class" count, while "<pre>" and a lone "<h2>" do not.
bool looksLikeHtml(const std::string& content)
{
    return content.find("<p>") != std::string::npos || content.find("<p ") != std::string::npos
           || content.find("<blockquote") != std::string::npos;
}

// The status a post has at `now`: a scheduled post whose time has come is
// published.
std::string statusAt(const Post& p, const std::string& now)
{
    // Comparing the texts compares the times, as long as both have the fixed-width form
    // 2024-03-01T09:00:00. A date equal to now already counts as published, which matches the
    // "later than now" test in apply().
    return p.status == "future" && p.date <= now ? std::string("publish") : p.status;
}

// Members without a value are left out, and fromJson() puts the defaults back, so the two must
// change together. A raw title that is set but empty is still written, since the test is on the
// optional and not on its text.
json toJson(const Post& p)
{
    json j;
    j["id"] = p.id;
    j["date"] = p.date;
    j["modified"] = p.modified;
    j["status"] = p.status;
    j["slug"] = p.slug;
    j["title"] = p.titleRendered;
    j["content"] = p.contentRendered;
    j["excerpt"] = p.excerptRendered;
    // hasMeta keeps a post without meta apart from one whose meta strings are empty, as most seed
    // posts have an empty strURL.
    if (p.hasMeta)
        j["meta"] = json{{"strURL", p.strURL}, {"strId", p.strId}};
    if (!p.sitePath.empty())
        j["sitePath"] = p.sitePath;
    if (p.titleRaw)
        j["titleRaw"] = *p.titleRaw;
    if (p.contentRaw)
        j["contentRaw"] = *p.contentRaw;
    if (!p.categories.empty())
        j["categories"] = ids(p.categories);
    if (!p.tags.empty())
        j["tags"] = ids(p.tags);
    return j;
}

// at() throws when a member is missing, and the constructor turns that into a StoreError, so one
// broken post stops the loading. Members read with value() or behind contains() may be absent.
Post fromJson(const json& j)
{
    Post p;
    p.id = j.at("id").get<int64_t>();
    p.date = j.at("date").get<std::string>();
    p.modified = j.value("modified", p.date);
    p.status = j.at("status").get<std::string>();
    p.slug = j.at("slug").get<std::string>();
    p.titleRendered = j.at("title").get<std::string>();
    p.contentRendered = j.at("content").get<std::string>();
    p.excerptRendered = j.at("excerpt").get<std::string>();
    // The check has to come first: operator[] on a const json must not be used with a key that is
    // absent.
    if (j.contains("meta")) {
        p.hasMeta = true;
        p.strURL = j["meta"].at("strURL").get<std::string>();
        p.strId = j["meta"].at("strId").get<std::string>();
    }
    p.sitePath = j.value("sitePath", std::string());
    if (j.contains("titleRaw"))
        p.titleRaw = j["titleRaw"].get<std::string>();
    if (j.contains("contentRaw"))
        p.contentRaw = j["contentRaw"].get<std::string>();
    if (j.contains("categories"))
        p.categories = j["categories"].get<std::vector<int64_t>>();
    if (j.contains("tags"))
        p.tags = j["tags"].get<std::vector<int64_t>>();
    return p;
}

json termToJson(const Term& t)
{
    // The library makes an object of this list because each element is a pair that starts with a
    // string.
    return json{{"id", t.id}, {"taxonomy", t.taxonomy}, {"name", t.name}, {"slug", t.slug}};
}

Term termFromJson(const json& j)
{
    // Filled by position, so the order here must follow the order of the members of Term.
    return Term{j.at("id").get<int64_t>(), j.at("taxonomy").get<std::string>(), j.at("name").get<std::string>(),
                j.at("slug").get<std::string>()};
}

// Changes A to Z only and does not depend on the locale. The bytes of UTF-8 letters such as "Ö"
// pass through as they are, so "KÖLN" becomes "kÖln".
std::string lower(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// Must be called before another system call can overwrite errno.
std::string errnoText() { return std::strerror(errno); }

} // namespace

// Posts for a new data directory, chosen to cover different cases: markup and entities in a title,
// an excerpt of several lines, a post without meta, umlauts and a draft. The ids run from 1 to 6,
// and the constructor's nextId_ of 7 has to stay above them.
std::vector<Post> PostStore::seeds()
{
    std::vector<Post> s;
    auto add = [&](int64_t id, const char* date, const char* slug, const char* title, const char* content,
                   const char* excerpt, bool hasMeta, const char* strURL, const char* sitePath,
                   const char* status = "publish") {
        Post p;
        p.id = id;
        p.date = p.modified = date;
        p.status = status;
        p.slug = slug;
        p.titleRendered = title;
        p.contentRendered = content;
        p.excerptRendered = excerpt;
        p.hasMeta = hasMeta;
        p.strURL = strURL;
        // Gives seeds with meta a strId such as "seed-1", so a submission with that strId updates
        // the seed instead of adding a post.
        p.strId = hasMeta ? "seed-" + std::to_string(id) : std::string();
        p.sitePath = sitePath;
        s.push_back(std::move(p));
    };
    add(1, "2024-03-01T09:00:00", "willkommen", "Willkommen auf der Demo-Seite",
        "<p>Diese Seite dient Kestrova&#8217;s Tests &#8211; ohne Netz.</p>\n",
        "<p>Diese Seite dient Kestrova&#8217;s Tests &#8211; ohne Netz.</p>\n", true, "", "/welcome");
    add(2, "2024-03-02T09:00:00", "markup-im-titel",
        "Markup im Titel: <em>betont</em> &amp; &#8220;zitiert&#8221; &#8211; ok",
        "<p>Ein Beitrag, dessen Titel <em>Auszeichnungen</em> und Entitäten enthält.</p>\n",
        "<p>Ein Beitrag, dessen Titel Auszeichnungen und Entitäten enthält &hellip;</p>\n", true, "",
        "/list/");
    add(3, "2024-03-03T09:00:00", "mehrzeiliger-auszug", "Mehrzeiliger Auszug",
        "<p>Erste Zeile<br />\nzweite Zeile<br />\ndritte Zeile</p>\n",
        "<p>Erste Zeile<br />\nzweite Zeile<br />\ndritte Zeile &#8230;</p>\n", true, "", "/welcome");
    add(4, "2024-03-04T09:00:00", "https-www-example-de-seite", "Beitrag ohne Meta",
        "<p>Die Adresse steht nur im Slug.</p>\n", "<p>Die Adresse steht nur im Slug.</p>\n", false, "", "");
    add(5, "2024-03-05T09:00:00", "gruesse-aus-koeln", "Grüße aus Köln &#8211; Übersicht",
        "<p>Schöne Grüße: äöü ÄÖÜ ß.</p>\n", "<p>Schöne Grüße: äöü ÄÖÜ ß.</p>\n", true, "", "/list/");
    add(6, "2024-03-06T09:00:00", "entwurf", "Ein Entwurf", "<p>Nicht veröffentlicht.</p>\n",
        "<p>Nicht veröffentlicht.</p>\n", true, "", "/welcome", "draft");
    return s;
}

// Categories and tags share one run of ids, 1 to 7, which is why the constructor goes on with 8.
// Category 1 is the one create() gives to a new post.
std::vector<Term> PostStore::seedTerms()
{
    return {
        {1, "category", "Allgemein", "allgemein"},     {2, "category", "Reisen", "reisen"},
        {3, "category", "Technik", "technik"},         {4, "category", "Lesen", "lesen"},
        {5, "category", "Köln & Umgebung", "koeln-umgebung"},
        {6, "post_tag", "demo", "demo"},               {7, "post_tag", "notizen", "notizen"},
    };
}

PostStore::PostStore(const std::string& dataDir)
    : dir_(dataDir), path_(dataDir + "/posts.json")
{
    std::error_code ec;
    // A directory that already exists is no error here; ec is set only when it cannot be made.
    std::filesystem::create_directories(dir_, ec);
    if (ec)
        throw StoreError("cannot create data directory " + dir_ + ": " + ec.message());

    std::ifstream in(path_, std::ios::binary);
    if (!in) {
        // A file that exists but cannot be opened must not be taken for a missing one, or the
        // seeds would replace its content.
        if (std::filesystem::exists(path_))
            throw StoreError("cannot read " + path_);
        posts_ = seeds();
        nextId_ = 7;
        terms_ = seedTerms();
        nextTermId_ = 8;
        // Posts, terms and both counters are set by now, which matters because this form of save()
        // takes the terms from the members.
        save(posts_, nextId_);
        return;
    }
    std::stringstream buf;
    buf << in.rdbuf();
    try {
        // An empty or damaged file makes parse() throw and stops the start; it is not seeded
        // again.
        const json j = json::parse(buf.str());
        nextId_ = j.at("nextId").get<int64_t>();
        for (const auto& item : j.at("posts"))
            posts_.push_back(fromJson(item));
        if (j.contains("terms")) {
            for (const auto& item : j["terms"])
                terms_.push_back(termFromJson(item));
            nextTermId_ = j.value("nextTermId", int64_t(1));
        } else {
            // A file from before terms: the seed terms.
            terms_ = seedTerms();
            nextTermId_ = 8;
        }
    } catch (const std::exception& e) {
        throw StoreError("cannot parse " + path_ + ": " + e.what());
    }
}

// Selects by the status at this moment, so a scheduled post whose time has passed is found under
// "publish" and no longer under "future". The copies carry that status while the stored post keeps
// its own. An empty list of statuses gives no posts.
std::vector<Post> PostStore::withStatus(const std::vector<std::string>& statuses) const
{
    std::vector<Post> out;
    const std::string now = nowIsoSeconds();
    {
        std::lock_guard lock(mutex_);
        for (const auto& p : posts_) {
            const std::string status = statusAt(p, now);
            if (std::find(statuses.begin(), statuses.end(), status) != statuses.end()) {
                out.push_back(p);
                out.back().status = status;
            }
        }
    }
    // Newest first, and for equal dates the higher id first. Sorting works on the copies, so the
    // mutex is already free.
    std::stable_sort(out.begin(), out.end(), [](const Post& a, const Post& b) {
        if (a.date != b.date)
            return a.date > b.date;
        return a.id > b.id;
    });
    return out;
}

std::vector<Post> PostStore::published() const
{
    std::vector<Post> out;
    const std::string now = nowIsoSeconds();
    {
        std::lock_guard lock(mutex_);
        for (const auto& p : posts_) {
            if (statusAt(p, now) == "publish") {
                out.push_back(p);
                out.back().status = "publish";
            }
        }
    }
    std::stable_sort(out.begin(), out.end(), [](const Post& a, const Post& b) {
        if (a.date != b.date)
            return a.date > b.date;
        return a.id > b.id;
    });
    return out;
}

// Finds a post whatever its status, drafts included, and returns a copy with the status it has
// now.
std::optional<Post> PostStore::find(int64_t id) const
{
    const std::string now = nowIsoSeconds();
    std::lock_guard lock(mutex_);
    for (const auto& p : posts_) {
        if (p.id == id) {
            Post copy = p;
            copy.status = statusAt(p, now);
            return copy;
        }
    }
    return std::nullopt;
}

std::vector<Term> PostStore::terms(const std::string& taxonomy, const std::string& search) const
{
    std::vector<Term> out;
    // Lowered once here and compared with each lowered name, so "LE" finds "Lesen". An empty
    // search returns the whole taxonomy.
    const std::string wanted = lower(search);
    {
        std::lock_guard lock(mutex_);
        for (const auto& t : terms_)
            if (t.taxonomy == taxonomy && (wanted.empty() || lower(t.name).find(wanted) != std::string::npos))
                out.push_back(t);
    }
    std::stable_sort(out.begin(), out.end(), [](const Term& a, const Term& b) {
        const std::string la = lower(a.name);
        const std::string lb = lower(b.name);
        return la != lb ? la < lb : a.id < b.id;
    });
    return out;
}

// The id alone is not enough: among the seed terms id 6 is a tag, so asking for category 6 gives
// false.
bool PostStore::termExists(const std::string& taxonomy, int64_t id) const
{
    std::lock_guard lock(mutex_);
    for (const auto& t : terms_)
        if (t.id == id && t.taxonomy == taxonomy)
            return true;
    return false;
}

// Returns the existing term when the taxonomy already has the name, ignoring ASCII case, and
// reports through created which case it was. The lock spans both the search and the saving, so two
// calls with one name cannot both add it.
Term PostStore::createTerm(const std::string& taxonomy, const std::string& name, bool& created)
{
    std::lock_guard lock(mutex_);
    for (const auto& t : terms_) {
        if (t.taxonomy == taxonomy && lower(t.name) == lower(name)) {
            created = false;
            return t;
        }
    }
    std::vector<Term> terms = terms_;
    Term term{nextTermId_, taxonomy, name, makeSlug(name)};
    // A name that yields no slug gets its id as the slug.
    if (term.slug.empty())
        term.slug = std::to_string(term.id);
    terms.push_back(term);
    // The counter is written one ahead of the member, which follows only after the file is in
    // place.
    save(posts_, nextId_, terms, nextTermId_ + 1);
    terms_ = std::move(terms);
    ++nextTermId_;
    created = true;
    return term;
}

// Adds a post or, when strId is known, overwrites the post that carries it; its id and date then
// stay and modified moves on. An empty strId matches nothing, so each such submission adds a post.
// Unlike apply(), it takes the status as given, without weighing it against the date.
Post PostStore::submit(const Submission& s)
{
    std::lock_guard lock(mutex_);
    std::vector<Post> posts = posts_;
    int64_t nextId = nextId_;
    const std::string now = nowIsoSeconds();

    Post* target = nullptr;
    if (!s.strId.empty()) {
        for (auto& p : posts)
            if (p.hasMeta && p.strId == s.strId)
                target = &p;
    }
    if (!target) {
        Post fresh;
        fresh.id = nextId++;
        fresh.date = now;
        posts.push_back(std::move(fresh));
        // Taken after push_back(), which may move the elements and would leave an earlier pointer
        // dangling.
        target = &posts.back();
    }
    target->modified = now;
    target->status = s.status;
    target->slug = makeSlug(s.slug);
    if (target->slug.empty())
        target->slug = std::to_string(target->id);
    target->titleRendered = renderTitle(s.title);
    target->contentRendered = renderContent(s.content);
    target->excerptRendered = renderExcerpt(s.content);
    target->hasMeta = true;
    target->strId = s.strId;
    target->strURL = s.strURL;
    target->sitePath.clear();
    const Post result = *target;

    save(posts, nextId);
    posts_ = std::move(posts);
    nextId_ = nextId;
    return result;
}

// Carries the fields that are set over to p and leaves the others alone. Both create() and
// update() call it on a copy with the mutex held. p.id must already be set, as it is the last
// resort for the slug.
void PostStore::apply(Post& p, const RestFields& f, const std::string& now)
{
    p.modified = now;
    if (f.status)
        p.status = *f.status;
    // The date has to be in place before the status is settled below. With now at
    // 2024-05-01T12:00:00, "publish" and a date of 2024-05-02T08:00:00 become "future"; a draft
    // with the same date stays a draft.
    if (f.dateGmt)
        p.date = *f.dateGmt;
    // As in WordPress: a post to be published at a later time is scheduled,
    // a scheduled one whose time has passed is published.
    if (p.status == "publish" || p.status == "future")
        p.status = p.date > now ? "future" : "publish";
    if (f.slug)
        p.slug = makeSlug(*f.slug);
    // Without a slug of its own a post gets one made from its title.
    if (p.slug.empty() && f.title)
        p.slug = makeSlug(*f.title);
    if (p.slug.empty())
        p.slug = std::to_string(p.id);
    if (f.title) {
        p.titleRaw = *f.title;
        p.titleRendered = renderTitle(*f.title);
    }
    if (f.content) {
        // Content through the REST API is HTML; text without paragraphs is
        // given paragraphs, as WordPress's automatic paragraphs do.
        p.contentRaw = *f.content;
        // HTML is kept as sent, and its excerpt is made from the plain text so that tags do not
        // end up in it. Other text goes through the same rendering as in submit().
        if (looksLikeHtml(*f.content)) {
            p.contentRendered = *f.content + "\n";
            p.excerptRendered = renderExcerpt(htmlToPlainText(*f.content));
        } else {
            p.contentRendered = renderContent(*f.content);
            p.excerptRendered = renderExcerpt(*f.content);
        }
    }
    // A given list replaces the old one entirely; an empty list removes all categories.
    if (f.categories)
        p.categories = *f.categories;
    if (f.tags)
        p.tags = *f.tags;
    if (f.strId || f.strURL) {
        p.hasMeta = true;
        if (f.strId)
            p.strId = *f.strId;
        if (f.strURL)
            p.strURL = *f.strURL;
        p.sitePath.clear();
    }
}

Post PostStore::create(const RestFields& f)
{
    std::lock_guard lock(mutex_);
    std::vector<Post> posts = posts_;
    int64_t nextId = nextId_;
    const std::string now = nowIsoSeconds();
    Post fresh;
    fresh.id = nextId++;
    fresh.date = now;
    // Defaults set before apply(), so that the request's own status and categories can override
    // them.
    fresh.status = "draft";
    fresh.categories = {1};
    apply(fresh, f, now);
    posts.push_back(fresh);
    save(posts, nextId);
    posts_ = std::move(posts);
    nextId_ = nextId;
    return fresh;
}

// Returns nullopt for an unknown id, without writing the file. Otherwise it follows create(),
// except that no id is used up.
std::optional<Post> PostStore::update(int64_t id, const RestFields& f)
{
    std::lock_guard lock(mutex_);
    std::vector<Post> posts = posts_;
    Post* target = nullptr;
    for (auto& p : posts)
        if (p.id == id)
            target = &p;
    if (!target)
        return std::nullopt;
    apply(*target, f, nowIsoSeconds());
    const Post result = *target;
    save(posts, nextId_);
    posts_ = std::move(posts);
    return result;
}

// For changes that touch posts only: the terms are written as they stand in the members. Neither
// form of save() locks, so callers other than the constructor must hold mutex_.
void PostStore::save(const std::vector<Post>& posts, int64_t nextId) const
{
    save(posts, nextId, terms_, nextTermId_);
}

// Replaces posts.json in one step: the text goes to a temporary file, is flushed to disk and then
// renamed over the old one. Whoever opens the file sees the old or the new content, never half of
// it.
void PostStore::save(const std::vector<Post>& posts, int64_t nextId, const std::vector<Term>& terms,
                     int64_t nextTermId) const
{
    json j;
    j["nextId"] = nextId;
    j["posts"] = json::array();
    for (const auto& p : posts)
        j["posts"].push_back(toJson(p));
    j["nextTermId"] = nextTermId;
    j["terms"] = json::array();
    for (const auto& t : terms)
        j["terms"].push_back(termToJson(t));
    const std::string text = j.dump(1) + "\n";

    // In the data directory itself because rename() cannot cross file systems. mkstemp() writes
    // the real name into tmpl and makes the file accessible to its owner only, a mode that
    // posts.json takes over with the rename.
    std::string tmpl = dir_ + "/.posts.json.XXXXXX";
    const int fd = ::mkstemp(tmpl.data());
    if (fd < 0)
        throw StoreError("cannot create a temporary file in " + dir_ + ": " + errnoText());
    size_t done = 0;
    bool ok = true;
    while (done < text.size()) {
        // write() may accept less than asked: if 4096 of 10000 bytes go out, the next round starts
        // at 4096 with 5904 left. A call interrupted by a signal is simply repeated.
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            ok = false;
            break;
        }
        done += static_cast<size_t>(n);
    }
    // Flushed before the rename, or a power failure could leave the new name on a file whose
    // content never reached the disk.
    if (ok && ::fsync(fd) != 0)
        ok = false;
    // Kept now, because close() may change errno.
    const std::string err = ok ? std::string() : errnoText();
    ::close(fd);
    // After a failed write the rename is not tried, so the old file stays. The reason is then the
    // saved text; otherwise it is read from errno before unlink() can change it.
    if (!ok || ::rename(tmpl.c_str(), path_.c_str()) != 0) {
        const std::string why = ok ? errnoText() : err;
        ::unlink(tmpl.c_str());
        throw StoreError("cannot write " + path_ + ": " + why);
    }
    // Flushing the directory makes the rename itself last through a crash. A failure here is not
    // reported, since the new file is already in place.
    const int dfd = ::open(dir_.c_str(), O_RDONLY | O_DIRECTORY);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
}

} // namespace demo
