// The files the app keeps beside the notes (post ids, send log) are readable
// by their owner only, in a folder only the owner can enter, also where an
// older version left them open to others.
#include "core/config/private_files.h"
#include "core/site/post_id_map.h"
#include "core/site/post_send_log.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace kestrova;

namespace {

int modeOf(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return int(st.st_mode & 0777);
}

} // namespace

TEST(PrivateFiles, PostIdsAndSendLogAreOwnerOnly)
{
    QTemporaryDir home;
    const QString folder = home.filePath(QStringLiteral("share/kestrova"));
    const QString ids = folder + QStringLiteral("/post-ids.json");
    const QString sends = postSendLogBeside(ids);
    const QString site = QStringLiteral("https://blog.example");

    // A new folder and new files.
    ASSERT_TRUE(PostIdMap(ids).remember(site, QStringLiteral("01.01.2024.10.00.00.20"), 7));
    ASSERT_TRUE(PostSendLog(sends).record(site, 7, QDateTime::currentDateTimeUtc()));
    EXPECT_EQ(modeOf(folder), 0700);
    EXPECT_EQ(modeOf(ids), 0600);
    EXPECT_EQ(modeOf(sends), 0600);

    // What an older version left readable to all is made private on the next write.
    ASSERT_TRUE(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                                  | QFileDevice::ReadOther | QFileDevice::ExeOther));
    for (const QString& file : {ids, sends})
        ASSERT_TRUE(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther));
    ASSERT_TRUE(PostIdMap(ids).remember(site, QStringLiteral("01.01.2024.10.00.01.20"), 8));
    ASSERT_TRUE(PostSendLog(sends).record(site, 8, QDateTime::currentDateTimeUtc()));
    EXPECT_EQ(modeOf(folder), 0700);
    EXPECT_EQ(modeOf(ids), 0600);
    EXPECT_EQ(modeOf(sends), 0600);
    EXPECT_EQ(PostIdMap(ids).find(site, QStringLiteral("01.01.2024.10.00.00.20")), 7);
}

TEST(PrivateFiles, AFailedWriteLeavesTheFileAsItWas)
{
    QTemporaryDir home;
    const QString path = home.filePath(QStringLiteral("kestrova/x.json"));
    ASSERT_TRUE(writePrivateFile(path, "eins"));
    // A folder in the way of the file: the write fails, nothing changes.
    EXPECT_FALSE(writePrivateFile(home.filePath(QStringLiteral("kestrova")), "zwei"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("eins"));
}
