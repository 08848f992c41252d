#pragma once
// The browser tab's zoom, kept per site: zooming in, out and back to 100 %
// sets the view's zoom and keeps the percent for the site of the page shown
// (SiteZoom: the host, across runs); a page that starts loading gets the
// zoom kept for its site. Without a SiteZoom the zooms are kept for the run
// only. Pages of no site (about:blank) get 100 % and do not zoom, nor does
// the tab before its first page.
#include "app/browser/browser_state.h"

#include <QHash>
#include <QObject>

namespace kestrova {

class SiteZoom;

class PageZoom : public QObject {
    Q_OBJECT
public:
    // `kept` may be null; neither is owned.
    PageZoom(BrowserState* browser, SiteZoom* kept, QObject* parent = nullptr);

    // The zoom of the page shown, in percent.
    int percent() const { return percent_; }
    // The site whose zoom is shown; empty before the first page.
    const QString& site() const { return site_; }

public Q_SLOTS:
    void zoomIn();
    void zoomOut();
    void reset();

Q_SIGNALS:
    void percentChanged(int percent);

private:
    void pageStarted(const QString& url);
    void choose(int percent);
    void show(int percent);
    int keptPercent(const QString& site) const;

    BrowserState* browser_;
    SiteZoom* kept_;
    QHash<QString, int> runZooms_;   // without a SiteZoom
    QString site_;
    int percent_ = 100;
};

} // namespace kestrova
