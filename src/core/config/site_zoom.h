#pragma once
// The page zoom the reader chose for each site, kept across runs. A site is
// a host (lower case, without the port: the demo site on a new port each run
// keeps its zoom); local files share the site "file:". One file of lines
// "site<TAB>percent", the site zoomed last first, at most kMaxSites; read
// afresh and written at once (atomically, readable by its owner only, as it
// names the sites visited), so several windows share it. Only zooms other
// than 100 % are kept.
#include <QList>
#include <QString>
#include <QUrl>

namespace kestrova {

class SiteZoom {
public:
    static constexpr int kMaxSites = 200;
    static constexpr int kPlainPercent = 100;

    explicit SiteZoom(QString file);

    const QString& file() const { return file_; }

    // The zoom kept for `site`, in percent; 100 when none is (also for a
    // missing, unreadable or malformed file).
    int percentFor(const QString& site) const;
    // Keeps `percent` (one of zoomSteps()) for `site`, in front; 100 forgets
    // the site. False when the file cannot be written, or for an empty site
    // or a percent outside the steps.
    bool setPercent(const QString& site, int percent);

private:
    struct Kept {
        QString site;
        int percent = kPlainPercent;
    };
    QList<Kept> read() const;

    QString file_;
};

// The site of an address as its zoom is kept: the host in lower case, or
// "file:" for a local file; empty when it has neither (about:blank, data:).
QString zoomSiteOf(const QUrl& url);

// The zoom steps in percent, smallest first: 25 … 500, 100 among them.
const QList<int>& zoomSteps();
// The step after `percent` zooming in (direction > 0) or out (< 0). It stays
// at the ends; a percent between steps goes to the next step that way.
int nextZoomStep(int percent, int direction);

// $XDG_DATA_HOME/kestrova/site-zoom (XDG_DATA_HOME defaulting to ~/.local/share).
QString defaultSiteZoomFile();

} // namespace kestrova
