#pragma once
// The state of the posts tab: the running or finished fetch of the posts
// feed, the refresh, and opening a post in the browser tab. No widgets here;
// the tab binds to it.
#include "app/services/text_controller.h"
#include "core/config/settings.h"
#include "core/site/wp_post.h"
#include "core/site/wp_posts_feed.h"

#include <QFuture>
#include <QFutureWatcher>
#include <QList>
#include <QObject>
#include <functional>
#include <memory>

class QNetworkAccessManager;

namespace kestrova {

// What the home screen lends the posts tab.
struct WpPostsTabDeps {
    TextController* addressController = nullptr;   // lent by the home screen
    TextController* noteTextController = nullptr;  // lent by the home screen
    // Loads an address in the browser tab; false when the load was refused
    // at once (not a valid address, or none the browser may load).
    std::function<bool(const QString&)> onOpenInBrowser;
    std::function<void(int)> moveToTab;            // the home screen's tab controller
    QNetworkAccessManager* network = nullptr;
    // The site, and with the REST method the user whose unpublished posts
    // the tab lists too.
    Settings settings;
};

class WpPostsTabState : public QObject {
    Q_OBJECT
public:
    using Fetch = std::function<QFuture<WpPostList>()>;

    // Starts the first fetch at once. `fetch` defaults to
    // fetchPostsWithUnpublished with the network and the settings of `deps`.
    explicit WpPostsTabState(const WpPostsTabDeps& deps, Fetch fetch = {}, QObject* parent = nullptr);
    ~WpPostsTabState() override;

    // What the tab shows for the present fetch, in this order of checks.
    enum class Phase { waiting, failed, empty, list };
    Phase phase() const { return phase_; }
    // The posts of the finished fetch (empty unless phase() is list).
    const QList<WpPost>& posts() const { return posts_; }
    // How many posts of the site's answer were left out past kMaxListedPosts.
    qsizetype omittedPosts() const { return omitted_; }
    // The fetch whose result the tab shows.
    QFuture<WpPostList> futurePosts() const { return futurePosts_; }

    // Starts a new fetch that replaces the present one and returns at once;
    // the tab shows the progress indicator until the new fetch ends. The
    // result of a replaced fetch is ignored.
    void refreshPosts();

    // Puts the post's address (postAddress) into the address field and its
    // excerpt into the note field, then loads the address in the browser tab
    // and moves to it.
    // When the load is refused the operation stops before the tab change.
    void openPostInBrowseTab(const WpPost& post);

Q_SIGNALS:
    // The phase or the posts changed: the tab rebuilds.
    void stateUpdated();

private:
    void startFetch();
    void fetchFinished();

    WpPostsTabDeps deps_;
    Fetch fetch_;
    QFuture<WpPostList> futurePosts_;
    // Observes futurePosts_ alone; replaced with each new fetch so that an
    // earlier fetch can no longer report.
    std::unique_ptr<QFutureWatcher<WpPostList>> watcher_;
    Phase phase_ = Phase::waiting;
    QList<WpPost> posts_;
    qsizetype omitted_ = 0;
};

} // namespace kestrova
