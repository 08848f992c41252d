/*
 * Serialises writers of a notes file through a lock file beside it. acquire() tries without
 * blocking, clears a leftover that names no holder, and sleeps between attempts until it succeeds
 * or throws.
 */
#include "core/store/file_lock.h"

#include "core/notesfile/notes_file_errors.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QThread>

#include <algorithm>

namespace kestrova {

namespace {

[[noreturn]] void fail(const QString& message)
{
    throw NotesFileError(message);
}

} // namespace

QString NotesFileLock::lockPathOf(const QString& path)
{
    return path + QStringLiteral(".lock");
}

NotesFileLock::NotesFileLock(const QString& path)
    : lockPath_(lockPathOf(path))
    , lock_(lockPath_)
{
    lock_.setStaleLockTime(kStaleLockMs);
}

void NotesFileLock::acquire()
{
    QDeadlineTimer deadline(kLockWaitMs);
    int pause = 2;
    for (;;) {
        if (lock_.tryLock(0)) {
            // It names this process and host: for the owner only, like the file.
            QFile::setPermissions(lockPath_, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            return;
        }
        // Only a lock held by someone else is worth waiting for; the other errors throw at once.
        switch (lock_.error()) {
        case QLockFile::LockFailedError:
            break;
        case QLockFile::PermissionError:
            fail(QStringLiteral("cannot write the file: no permission to create the lock file %1").arg(lockPath_));
        default:
            fail(QStringLiteral("cannot write the file: cannot create the lock file %1").arg(lockPath_));
        }
        if (leftUnnamed()) {
            // Takes the holder's native lock before it removes the file, so
            // a writer that has just made a new one keeps it.
            lock_.removeStaleLockFile();
        }
        if (deadline.hasExpired())
            fail(QStringLiteral("the file is locked by another program (%1)").arg(lockPath_));
        // The random part keeps waiting writers from retrying in step. The first sleep is 2 to 4
        // ms; the base doubles up to 40, which gives 40 to 80 ms.
        QThread::msleep(pause + QRandomGenerator::global()->bounded(pause + 1));
        pause = std::min(pause * 2, 40);
    }
}

bool NotesFileLock::leftUnnamed() const
{
    qint64 pid = 0;
    QString host;
    QString application;
    // A readable holder leaves the decision to QLockFile's own stale check in tryLock().
    if (lock_.getLockInfo(&pid, &host, &application))
        return false;
    const QFileInfo info(lockPath_);
    if (!info.exists())
        return false;
    const qint64 age = info.lastModified().msecsTo(QDateTime::currentDateTime());
    // The absolute value also covers a file time in the future, as after the clock was set back.
    return qAbs(age) > kUnnamedLockMs;
}

void NotesFileLock::release()
{
    lock_.unlock();
}

} // namespace kestrova
