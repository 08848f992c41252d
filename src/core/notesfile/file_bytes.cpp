#include "core/notesfile/file_bytes.h"

#include "core/notesfile/notes_file_errors.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

namespace {

[[noreturn]] void notRegular()
{
    cannotRead(QStringLiteral("it is not a regular file (a FIFO, a device or a socket)"));
}

// An open descriptor of a regular file, closed when it goes.
class RegularFile {
public:
    // Opens without blocking (a FIFO without a writer would wait for ever)
    // and checks what the descriptor names, so that nothing can be swapped
    // in between. nullopt: no file at path.
    static std::optional<RegularFile> open(const QString& path)
    {
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (fd < 0) {
            const int code = errno;
            if (code == ENOENT)
                return std::nullopt;
            if (code == EISDIR)
                cannotRead(QStringLiteral("it is a directory"));
            if (code == ENXIO) // a socket, a device without its driver
                notRegular();
            cannotRead(qt_error_string(code));
        }
        RegularFile file(fd);
        struct stat st {};
        if (::fstat(fd, &st) != 0)
            cannotRead(qt_error_string(errno));
        if (S_ISDIR(st.st_mode))
            cannotRead(QStringLiteral("it is a directory"));
        if (!S_ISREG(st.st_mode))
            notRegular();
        file.size_ = qint64(st.st_size);
        return file;
    }

    RegularFile(RegularFile&& other) noexcept : fd_(std::exchange(other.fd_, -1)), size_(other.size_) {}
    RegularFile(const RegularFile&) = delete;
    RegularFile& operator=(const RegularFile&) = delete;
    RegularFile& operator=(RegularFile&&) = delete;
    ~RegularFile()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }

    qint64 size() const { return size_; }

    // Up to `count` bytes from the start (fewer when the file is shorter).
    QByteArray read(qint64 count) const
    {
        QByteArray bytes;
        bytes.resize(qsizetype(qMin(count, qMax<qint64>(size_, 0) + 1)));
        qsizetype got = 0;
        while (got < count) {
            if (got == bytes.size())
                bytes.resize(qsizetype(qMin<qint64>(count, qint64(bytes.size()) * 2 + 4096)));
            const ssize_t n = ::read(fd_, bytes.data() + got, size_t(bytes.size() - got));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                cannotRead(qt_error_string(errno));
            if (n == 0)
                break;
            got += n;
        }
        bytes.truncate(got);
        return bytes;
    }

private:
    explicit RegularFile(int fd) : fd_(fd) {}
    int fd_;
    qint64 size_ = 0;
};

QString megabytes(qint64 bytes)
{
    return QString::number(bytes / (1024 * 1024));
}

[[noreturn]] void tooLarge(qint64 maxBytes)
{
    cannotRead(QStringLiteral("it is larger than %1 MB, the limit for a notes file").arg(megabytes(maxBytes)));
}

} // namespace

std::optional<QByteArray> readFileBytes(const QString& path, qint64 maxBytes)
{
    const std::optional<RegularFile> file = RegularFile::open(path);
    if (!file)
        return std::nullopt;
    if (file->size() > maxBytes)
        tooLarge(maxBytes);
    // The file may grow while it is read: one byte more tells.
    QByteArray bytes = file->read(maxBytes + 1);
    if (bytes.size() > maxBytes)
        tooLarge(maxBytes);
    return bytes;
}

std::optional<QByteArray> peekFileBytes(const QString& path, qint64 count)
{
    const std::optional<RegularFile> file = RegularFile::open(path);
    if (!file)
        return std::nullopt;
    return file->read(count);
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
