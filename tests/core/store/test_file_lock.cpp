// The lock beside a notes file: a lock file that names no holder (a writer
// killed after it made the file and before it wrote its process id) is taken
// over after a short while, not after the half minute a lock of a living
// writer may stand; while it is young, it is respected.
#include "core/notesfile/notes_file_errors.h"
#include "core/store/file_lock.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kestrova;

namespace {

// An empty lock file made `ageMs` ago.
void leaveEmptyLock(const QString& lockPath, int ageMs)
{
    QFile lock(lockPath);
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    ASSERT_TRUE(lock.setFileTime(QDateTime::currentDateTime().addMSecs(-ageMs), QFileDevice::FileModificationTime));
}

TEST(NotesFileLock, ALockThatNamesNoHolderIsTakenOverAfterAShortWhile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString notes = dir.filePath(QStringLiteral("notes.ksvn"));
    const QString lockPath = NotesFileLock::lockPathOf(notes);
    static_assert(NotesFileLock::kUnnamedLockMs * 4 < NotesFileLock::kStaleLockMs);

    struct Case {
        const char* name;
        int ageMs;
        qint64 atLeastMs, atMostMs;
    } cases[] = {
        {"left behind", NotesFileLock::kUnnamedLockMs * 3, 0, NotesFileLock::kUnnamedLockMs},
        // A writer may be just about to write its id: the lock stands until
        // it is old enough.
        {"just made", 0, NotesFileLock::kUnnamedLockMs - 200, NotesFileLock::kStaleLockMs / 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        leaveEmptyLock(lockPath, c.ageMs);
        NotesFileLock lock(notes);
        QElapsedTimer timer;
        timer.start();
        ASSERT_NO_THROW(lock.acquire());
        EXPECT_GE(timer.elapsed(), c.atLeastMs);
        EXPECT_LT(timer.elapsed(), c.atMostMs);
        QFile written(lockPath);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        EXPECT_TRUE(written.readAll().startsWith(QByteArray::number(QCoreApplication::applicationPid()) + '\n'))
            << "the lock is now this writer's";
        lock.release();
        EXPECT_FALSE(QFile::exists(lockPath));
    }
}

} // namespace
