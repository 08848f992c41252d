/*
 * Applies a zoom percent to the web view and remembers it under the site of the last page start. A
 * page start sets site_ and shows the kept percent; the three slots go through choose(), which
 * shows the new percent first and then stores it, in kept_ or else in runZooms_.
 */
#include "app/browser/page_zoom.h"

#include "core/config/debug_log.h"
#include "core/config/site_zoom.h"

#include <QUrl>

namespace kestrova {

PageZoom::PageZoom(BrowserState* browser, SiteZoom* kept, QObject* parent)
    : QObject(parent)
    , browser_(browser)
    , kept_(kept)
{
    connect(browser_, &BrowserState::pageStarted, this, &PageZoom::pageStarted);
}

int PageZoom::keptPercent(const QString& site) const
{
    if (site.isEmpty())
        return SiteZoom::kPlainPercent;
    if (kept_)
        return kept_->percentFor(site);
    return runZooms_.value(site, SiteZoom::kPlainPercent);
}

void PageZoom::pageStarted(const QString& url)
{
    site_ = zoomSiteOf(QUrl(url));
    show(keptPercent(site_));
}

void PageZoom::zoomIn()
{
    choose(nextZoomStep(percent_, 1));
}

void PageZoom::zoomOut()
{
    choose(nextZoomStep(percent_, -1));
}

void PageZoom::reset()
{
    choose(SiteZoom::kPlainPercent);
}

void PageZoom::choose(int percent)
{
    // Before the first page (the start page shows) and on a page of no
    // site there is nothing to zoom for.
    if (site_.isEmpty())
        return;
    show(percent);
    if (!kept_) {
        // Without kept_ the percent lives in memory; with it, a failed write is only logged and
        // the view stays zoomed.
        runZooms_.insert(site_, percent);
    } else if (!kept_->setPercent(site_, percent)) {
        debugLog(QStringLiteral("The zoom of %1 could not be kept in %2.").arg(site_, kept_->file()));
    }
}

void PageZoom::show(int percent)
{
    WebViewController* view = browser_->webViewController();
    // Compared with the view's own factor, not with percent_, so a view that has drifted is set
    // again even when the percent is unchanged.
    if (view && !qFuzzyCompare(view->zoomFactor(), percent / 100.0))
        view->setZoomFactor(percent / 100.0);
    if (percent == percent_)
        return;
    percent_ = percent;
    Q_EMIT percentChanged(percent);
}

} // namespace kestrova
