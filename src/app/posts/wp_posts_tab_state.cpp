#include "app/posts/wp_posts_tab_state.h"

#include "core/site/wp_posts_feed.h"

#include <QPromise>

namespace kestrova {

namespace {

QFuture<WpPostList> failedFetch(const QString& message)
{
    QPromise<WpPostList> promise;
    QFuture<WpPostList> future = promise.future();
    promise.start();
    promise.setException(std::make_exception_ptr(WpFetchError(message)));
    promise.finish();
    return future;
}

} // namespace

WpPostsTabState::WpPostsTabState(const WpPostsTabDeps& deps, Fetch fetch, QObject* parent)
    : QObject(parent)
    , deps_(deps)
    , fetch_(std::move(fetch))
{
    if (!fetch_) {
        fetch_ = [network = deps_.network, settings = deps_.settings]() {
            if (!network)
                return failedFetch(QStringLiteral("no network access is available"));
            return fetchPostsWithUnpublished(*network, settings);
        };
    }
    startFetch();
}

WpPostsTabState::~WpPostsTabState() = default;

void WpPostsTabState::startFetch()
{
    futurePosts_ = fetch_();
    phase_ = Phase::waiting;
    posts_.clear();
    omitted_ = 0;
    // A new watcher for each fetch: dropping the old one drops whatever the
    // replaced fetch might still report.
    watcher_ = std::make_unique<QFutureWatcher<WpPostList>>();
    QFutureWatcher<WpPostList>* watcher = watcher_.get();
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher]() {
        if (watcher == watcher_.get())
            fetchFinished();
    });
    watcher->setFuture(futurePosts_);
}

void WpPostsTabState::fetchFinished()
{
    if (!futurePosts_.isFinished())
        return;
    // Every failure looks the same to the reader; the error itself is not shown.
    qsizetype omitted = 0;
    const std::optional<QList<WpPost>> posts = wpPostsResult(futurePosts_, nullptr, &omitted);
    omitted_ = posts ? omitted : 0;
    if (!posts) {
        phase_ = Phase::failed;
        posts_.clear();
    } else if (posts->isEmpty()) {
        phase_ = Phase::empty;
        posts_.clear();
    } else {
        phase_ = Phase::list;
        posts_ = *posts;
    }
    Q_EMIT stateUpdated();
}

void WpPostsTabState::refreshPosts()
{
    startFetch();
    Q_EMIT stateUpdated();
}

void WpPostsTabState::openPostInBrowseTab(const WpPost& post)
{
    const QString address = postAddress(post);
    if (deps_.addressController)
        deps_.addressController->setText(address);
    if (deps_.noteTextController)
        deps_.noteTextController->setText(postDisplayText(post.excerpt()));
    // A refused load ends the operation here: the fields keep their new
    // texts and the posts tab stays in view.
    if (!deps_.onOpenInBrowser || !deps_.onOpenInBrowser(address))
        return;
    if (deps_.moveToTab)
        deps_.moveToTab(0);
}

} // namespace kestrova
