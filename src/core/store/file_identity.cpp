/*
 * Takes file stamps and builds the identity by which a later check recognises the same file
 * version.
 */
#include "core/store/file_identity.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace kestrova {

std::optional<NotesFileStamp> stampOf(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    // A file whose two times both fall on a whole second gets no stamp either, even if the clock
    // is finer.
    if (st.st_mtim.tv_nsec == 0 && st.st_ctim.tv_nsec == 0)
        return std::nullopt;
    NotesFileStamp s;
    s.device = quint64(st.st_dev);
    s.inode = quint64(st.st_ino);
    s.size = qint64(st.st_size);
    s.modifiedSec = qint64(st.st_mtim.tv_sec);
    s.modifiedNsec = qint64(st.st_mtim.tv_nsec);
    s.changedSec = qint64(st.st_ctim.tv_sec);
    s.changedNsec = qint64(st.st_ctim.tv_nsec);
    return s;
}

NotesFileIdentity identityOf(const QString& path, qint64 size, const QByteArray& sha256, bool written)
{
    NotesFileIdentity identity{true, size, QFileInfo(path).lastModified(), sha256, std::nullopt};
    if (written) {
        const std::optional<NotesFileStamp> stamp = stampOf(path);
        // A different size means the file on disk is no longer the one just written, so its stamp
        // must not vouch for these bytes.
        if (stamp && stamp->size == size)
            identity.stamp = stamp;
    }
    return identity;
}

} // namespace kestrova
