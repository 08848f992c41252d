// The list of the notes files opened or saved last.
#include "core/config/recent_files.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kestrova;

TEST(RecentFiles, NewestFirstWithoutRepeatsAtMostFiveAndTheNewestThatExists)
{
    QTemporaryDir dir;
    RecentFiles recent(dir.filePath(QStringLiteral("data/kestrova/recent-files")));
    EXPECT_TRUE(recent.paths().isEmpty());
    EXPECT_TRUE(recent.lastExisting().isEmpty());

    QStringList made;
    for (int i = 1; i <= 6; ++i) {
        const QString path = dir.filePath(QStringLiteral("n%1.ksvn").arg(i));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        made << path;
        ASSERT_TRUE(recent.add(path));
    }
    ASSERT_TRUE(recent.add(made[3]));   // again: to the front, not twice
    const QStringList expected{made[3], made[5], made[4], made[2], made[1]};
    EXPECT_EQ(recent.paths(), expected);

    // A file that went is skipped at start; none left: the default applies.
    QFile::remove(made[3]);
    EXPECT_EQ(recent.lastExisting(), made[5]);
    for (const QString& path : made)
        QFile::remove(path);
    EXPECT_TRUE(recent.lastExisting().isEmpty());

    // Another list object (another window) reads the same file.
    EXPECT_EQ(RecentFiles(recent.listFile()).paths(), expected);
}
