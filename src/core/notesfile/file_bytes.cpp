/*
 * Reads a file whole or replaces it through QSaveFile, turning failures into NotesFileError. A
 * replacement goes through construction, write() and commit() in that order; if an exception ends
 * it before the commit, the destructor discards the temporary file and the old one stays.
 */
#include "core/notesfile/file_bytes.h"

#include "core/notesfile/notes_file_errors.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>

namespace kestrova {
namespace {

[[noreturn]] void cannotRead(const QString& why)
{
    throw NotesFileError(QStringLiteral("cannot read the file: %1").arg(why));
}

[[noreturn]] void cannotWrite(const QString& why)
{
    throw NotesFileError(QStringLiteral("cannot write the file: %1").arg(why));
}

} // namespace

std::optional<QByteArray> readFileBytes(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return std::nullopt;
    if (info.isDir())
        cannotRead(QStringLiteral("it is a directory"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        cannotRead(file.errorString());
    QByteArray bytes = file.readAll();
    // readAll() returns what it got even after an error, so without this test a partly read file
    // would pass as whole.
    if (file.error() != QFileDevice::NoError)
        cannotRead(file.errorString());
    return bytes;
}

AtomicFile::AtomicFile(const QString& path)
    : file_(path)
{
    const bool created = !QFileInfo::exists(path);
    if (!file_.open(QIODevice::WriteOnly))
        cannotWrite(file_.errorString());
    // QSaveFile carries over the mode of an existing file, so only a new one is restricted, and
    // that before any data is written.
    if (created && !file_.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        file_.cancelWriting();
        cannotWrite(QStringLiteral("cannot make it private: %1").arg(file_.errorString()));
    }
}

void AtomicFile::write(QByteArrayView data)
{
    if (file_.write(data.data(), data.size()) != data.size()) {
        // A short write (file size limit, full disk) may leave no error on
        // the device; errno still tells why.
        const int code = errno;
        // The reason is taken before cancelWriting(), which sets an error of its own.
        const QString why = file_.error() != QFileDevice::NoError ? file_.errorString() : qt_error_string(code);
        file_.cancelWriting();
        cannotWrite(why);
    }
}

void AtomicFile::commit()
{
    if (!file_.commit())
        cannotWrite(file_.errorString());
}

void writeFileAtomically(const QString& path, QByteArrayView data)
{
    AtomicFile file(path);
    file.write(data);
    file.commit();
}

} // namespace kestrova
