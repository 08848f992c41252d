#pragma once
// The bytes of a file: read whole, or replaced atomically.
#include <QByteArray>
#include <QByteArrayView>
#include <QSaveFile>
#include <QString>

#include <optional>

namespace kestrova {

// The whole file at path, or nullopt when there is none. A folder or a
// file that cannot be read throws NotesFileError.
std::optional<QByteArray> readFileBytes(const QString& path);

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
