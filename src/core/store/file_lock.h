#pragma once
// The inter-process lock of a notes file: "<file>.lock" beside it, held by
// whoever writes the file (stores in any process, sync); readable by its
// owner only.
#include <QLockFile>
#include <QString>

namespace kestrova {

class NotesFileLock {
public:
    // How long a lock file may stand before another writer takes it over.
    static constexpr int kStaleLockMs = 30000;
    // How long a writer waits for the lock before it gives up.
    static constexpr int kLockWaitMs = 60000;
    // How long a lock file that names no holder may stand. A writer creates
    // the file first and writes its process id into it next; one killed in
    // between leaves an empty file, which nothing else would take over
    // before kStaleLockMs.
    static constexpr int kUnnamedLockMs = 2000;

    // The lock file of the notes file at `path`.
    static QString lockPathOf(const QString& path);

    explicit NotesFileLock(const QString& path);
    // Takes the lock, waiting for another writer up to kLockWaitMs; a lock
    // left by a killed process is taken over at once, one that names no
    // holder after kUnnamedLockMs, any older than kStaleLockMs as well.
    // Throws NotesFileError when it cannot.
    void acquire();
    // Removes the lock file (also done when the object goes).
    void release();

private:
    bool leftUnnamed() const;

    QString lockPath_;
    QLockFile lock_;
};

} // namespace kestrova
