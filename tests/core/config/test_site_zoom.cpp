// The page zoom kept per site, and the zoom steps.
#include "core/config/site_zoom.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <filesystem>

using namespace kestrova;

TEST(SiteZoom, KeptPerSiteAcrossObjectsNewestFirstAndPlainForgotten)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("data/kestrova/site-zoom"));
    SiteZoom zoom(path);
    EXPECT_EQ(zoom.percentFor(QStringLiteral("a.example")), 100);   // no file yet

    ASSERT_TRUE(zoom.setPercent(QStringLiteral("a.example"), 125));
    ASSERT_TRUE(zoom.setPercent(QStringLiteral("b.example"), 67));
    ASSERT_TRUE(zoom.setPercent(QStringLiteral("a.example"), 150));   // again: replaced, to the front
    // Another object (another window, the next run) reads the same file.
    SiteZoom again(path);
    EXPECT_EQ(again.percentFor(QStringLiteral("a.example")), 150);
    EXPECT_EQ(again.percentFor(QStringLiteral("b.example")), 67);
    EXPECT_EQ(again.percentFor(QStringLiteral("c.example")), 100);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("a.example\t150\nb.example\t67\n"));
    file.close();
    // It names the sites visited: the owner's only.
    EXPECT_EQ(std::filesystem::status(path.toStdString()).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

    ASSERT_TRUE(again.setPercent(QStringLiteral("a.example"), 100));   // back to plain: not kept
    EXPECT_EQ(zoom.percentFor(QStringLiteral("a.example")), 100);
    EXPECT_EQ(zoom.percentFor(QStringLiteral("b.example")), 67);

    // Refused: no site, a percent that is no step, a site that would break the lines.
    EXPECT_FALSE(zoom.setPercent(QString(), 125));
    EXPECT_FALSE(zoom.setPercent(QStringLiteral("c.example"), 123));
    EXPECT_FALSE(zoom.setPercent(QStringLiteral("c\nd"), 125));
    EXPECT_EQ(zoom.percentFor(QStringLiteral("c.example")), 100);
}

TEST(SiteZoom, AMalformedFileGivesPlainZoomAndTheListStaysBounded)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("site-zoom"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("broken line\nx.example\tmany\ny.example\t9999\nz.example\t110\t7\nw.example\t90\nw.example\t200\n");
    file.close();
    SiteZoom zoom(path);
    for (const char* site : {"x.example", "y.example", "z.example"})
        EXPECT_EQ(zoom.percentFor(QString::fromLatin1(site)), 100) << site;
    EXPECT_EQ(zoom.percentFor(QStringLiteral("w.example")), 90);   // the first line of a site counts

    for (int i = 0; i < SiteZoom::kMaxSites + 5; ++i)
        ASSERT_TRUE(zoom.setPercent(QStringLiteral("s%1.example").arg(i), 110));
    EXPECT_EQ(zoom.percentFor(QStringLiteral("s%1.example").arg(SiteZoom::kMaxSites + 4)), 110);
    EXPECT_EQ(zoom.percentFor(QStringLiteral("s4.example")), 100);   // the oldest went
    EXPECT_EQ(zoom.percentFor(QStringLiteral("w.example")), 100);
}

TEST(SiteZoom, TheSiteOfAnAddress)
{
    const struct {
        const char* url;
        const char* site;
    } cases[] = {
        {"https://Example.ORG/a/b?c", "example.org"},
        {"http://127.0.0.1:8091/welcome", "127.0.0.1"},    // the port does not count
        {"http://127.0.0.1:9000/", "127.0.0.1"},
        {"http://[::1]:8000/", "::1"},
        {"file:///usr/share/doc/a.html", "file:"},
        {"about:blank", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(zoomSiteOf(QUrl(QString::fromLatin1(c.url))), QString::fromLatin1(c.site)) << c.url;
}

TEST(SiteZoom, StepsInAndOutStayAtTheEnds)
{
    const struct {
        int from;
        int direction;
        int to;
    } cases[] = {
        {100, 1, 110}, {100, -1, 90}, {110, -1, 100}, {500, 1, 500}, {25, -1, 25},
        {120, 1, 125}, {120, -1, 110},   // between steps: the next step that way
        {33, 1, 50}, {67, -1, 50},
    };
    for (const auto& c : cases)
        EXPECT_EQ(nextZoomStep(c.from, c.direction), c.to) << c.from << " " << c.direction;
}
