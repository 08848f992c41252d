#pragma once
// The bytes of a file: read whole, or replaced atomically.
#include <QByteArray>
#include <QByteArrayView>
#include <QSaveFile>
#include <QString>

#include <optional>

namespace kestrova {

// The largest notes file read: 256 MiB (a list of 100,000 long notes takes
// well under a third of it).
inline constexpr qint64 kMaxNotesFileBytes = qint64(256) * 1024 * 1024;

// The whole file at path, or nullopt when there is none. Only a regular file
// (also through a symbolic link) is read: a folder, a FIFO, a device or a
// socket is refused at once, without waiting for a writer or reading without
// end, and so is a file larger than `maxBytes`. These, and a file that cannot
// be read, throw NotesFileError ("cannot read the file: …").
std::optional<QByteArray> readFileBytes(const QString& path, qint64 maxBytes = kMaxNotesFileBytes);

// The first `count` bytes of the regular file at path, under the rules of
// readFileBytes but without its size limit; nullopt when there is no file.
std::optional<QByteArray> peekFileBytes(const QString& path, qint64 count);

// A file replaced atomically: written to a temporary file beside it, which
// takes its place on commit() and is removed when it is not committed. A
// new file is readable by its owner only (mode 600); a replaced file keeps
// its mode. Failures throw NotesFileError; the file at path is then as it was.
class AtomicFile {
public:
    explicit AtomicFile(const QString& path);
    void write(QByteArrayView data);
    void commit();

private:
    QSaveFile file_;
};

// Replaces the file at path with data through an AtomicFile.
void writeFileAtomically(const QString& path, QByteArrayView data);

} // namespace kestrova
