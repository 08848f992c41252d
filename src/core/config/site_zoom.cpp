/*
 * Remembers page zoom percentages per site in a small text file and moves through a fixed list of
 * zoom steps. The object caches nothing: percentFor() parses the file on each call, and
 * setPercent() parses it, changes the list and writes all of it back. The site passed to both is
 * the key that zoomSiteOf() makes from an address.
 */
#include "core/config/site_zoom.h"

#include "core/config/private_files.h"

#include <QFile>
#include <QStandardPaths>

#include <algorithm>

namespace kestrova {

namespace {

constexpr qint64 kMaxFileBytes = 64 * 1024;

bool isStep(int percent)
{
    return zoomSteps().contains(percent);
}

} // namespace

SiteZoom::SiteZoom(QString file)
    : file_(std::move(file))
{
}

QList<SiteZoom::Kept> SiteZoom::read() const
{
    QFile file(file_);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<Kept> out;
    for (const QByteArray& line : file.read(kMaxFileBytes).split('\n')) {
        const QList<QByteArray> fields = line.split('\t');
        if (fields.size() != 2)
            continue;
        const QString site = QString::fromUtf8(fields[0]).trimmed();
        bool number = false;
        const int percent = fields[1].trimmed().toInt(&number);
        const bool seen = std::any_of(out.begin(), out.end(), [&](const Kept& k) { return k.site == site; });
        // The first valid line for a site wins, which is the newest one, and a line with 100 is
        // dropped because a missing site already means 100.
        if (site.isEmpty() || !number || !isStep(percent) || percent == kPlainPercent || seen)
            continue;
        out.append({site, percent});
        if (out.size() == kMaxSites)
            break;
    }
    return out;
}

int SiteZoom::percentFor(const QString& site) const
{
    for (const Kept& k : read())
        if (k.site == site)
            return k.percent;
    return kPlainPercent;
}

bool SiteZoom::setPercent(const QString& site, int percent)
{
    // Tab and newline separate the fields and lines of the file, so a site containing either could
    // not be read back.
    if (site.isEmpty() || site.contains(QLatin1Char('\t')) || site.contains(QLatin1Char('\n')) || !isStep(percent))
        return false;
    QList<Kept> kept = read();
    // Removing first keeps one entry per site and lets a changed one move to the front; for 100
    // the removal is the whole change.
    kept.removeIf([&](const Kept& k) { return k.site == site; });
    if (percent != kPlainPercent)
        kept.prepend({site, percent});
    while (kept.size() > kMaxSites)
        kept.removeLast();
    QByteArray text;
    for (const Kept& k : kept)
        text += k.site.toUtf8() + '\t' + QByteArray::number(k.percent) + '\n';
    return writePrivateFile(file_, text);
}

QString zoomSiteOf(const QUrl& url)
{
    if (url.isLocalFile() || url.scheme() == QLatin1String("file"))
        return QStringLiteral("file:");
    return url.host().toLower();
}

const QList<int>& zoomSteps()
{
    // The steps web browsers offer.
    static const QList<int> steps{25, 33, 50, 67, 75, 80, 90, 100, 110, 125, 150, 175, 200, 250, 300, 400, 500};
    return steps;
}

int nextZoomStep(int percent, int direction)
{
    const QList<int>& steps = zoomSteps();
    if (direction > 0) {
        // The first step strictly above: 100 and 105 both give 110, and 500 stays 500.
        const auto next = std::upper_bound(steps.begin(), steps.end(), percent);
        return next == steps.end() ? steps.last() : *next;
    }
    if (direction < 0) {
        // The step before the first one not below percent is strictly smaller: 100 gives 90, 105
        // gives 100, and 25 stays 25.
        const auto atOrAbove = std::lower_bound(steps.begin(), steps.end(), percent);
        return atOrAbove == steps.begin() ? steps.first() : *(atOrAbove - 1);
    }
    return percent;
}

QString defaultSiteZoomFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/kestrova/site-zoom");
}

} // namespace kestrova
