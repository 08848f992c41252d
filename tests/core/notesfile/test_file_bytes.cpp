// What readFileBytes reads and refuses: only regular files, at once, and
// none beyond its size limit.
#include "core/notesfile/file_bytes.h"
#include "core/notesfile/notes_file_errors.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace kestrova;

namespace {

// Gives the message of the refusal. A read that succeeds, and also a missing file, which gives
// nullopt and does not throw, ends in a fixed text that matches no expected error, so the
// comparison fails and shows it.
std::string readError(const QString& path, qint64 maxBytes = kMaxNotesFileBytes)
{
    try {
        readFileBytes(path, maxBytes);
    } catch (const NotesFileError& e) {
        return e.what();
    }
    return "read without an error";
}

} // namespace

TEST(FileBytes, OnlyRegularFilesAreReadAndTheRestRefusedAtOnce)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("fifo.ksvn"));
    // Nothing ever opens this FIFO for writing, so a plain blocking open for reading would wait
    // here without end.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString toZero = dir.filePath(QStringLiteral("zero.ksvn"));
    // The device never reports an end of file, so reading until the end would stop only at a size
    // limit.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), toZero));
    const QString toFifo = dir.filePath(QStringLiteral("to-fifo.ksvn"));
    ASSERT_TRUE(QFile::link(fifo, toFifo));
    const QString socketPath = dir.filePath(QStringLiteral("socket.ksvn"));
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray encoded = QFile::encodeName(socketPath);
    // The path field is a short fixed array, so a long temporary folder name has to stop the test
    // before the copy below overruns it. Strictly less also leaves a zero byte after the path, as
    // the address starts zeroed.
    ASSERT_LT(size_t(encoded.size()), sizeof address.sun_path);
    std::copy(encoded.begin(), encoded.end(), address.sun_path);
    // Binding alone creates the socket's entry in the folder; nothing needs to listen on it.
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

    const std::string irregular = "cannot read the file: it is not a regular file (a FIFO, a device or a socket)";
    const struct {
        const char* name;
        QString path;
        std::string error;
    } cases[] = {
        {"a FIFO without a writer", fifo, irregular},
        {"a link to /dev/zero", toZero, irregular},
        {"a link to a FIFO", toFifo, irregular},
        {"/dev/null itself", QStringLiteral("/dev/null"), irregular},
        {"a socket", socketPath, irregular},
        {"a folder", dir.path(), "cannot read the file: it is a directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QElapsedTimer clock;
        clock.start();
        EXPECT_EQ(readError(c.path), c.error);
        // Peeking has to refuse with the same message as the full read. If it succeeds, the lambda
        // returns an empty string, which equals none of the expected errors.
        EXPECT_EQ([&] {
            try {
                peekFileBytes(c.path, 64);
                return std::string();
            } catch (const NotesFileError& e) {
                return std::string(e.what());
            }
        }(), c.error);
        // One clock covers both calls. It catches a wait that ends late; an open that blocks for
        // good would hang the test before this line.
        EXPECT_LT(clock.elapsed(), 1000);
    }
    ::close(sock);

    // A regular file, also through a link, reads whole; none is nullopt.
    const QString plain = dir.filePath(QStringLiteral("notes.ksvn"));
    QFile f(plain);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(100000, 'x'));
    f.close();
    const QString toPlain = dir.filePath(QStringLiteral("link.ksvn"));
    ASSERT_TRUE(QFile::link(plain, toPlain));
    EXPECT_EQ(readFileBytes(toPlain), QByteArray(100000, 'x'));
    EXPECT_EQ(peekFileBytes(plain, 5), QByteArray("xxxxx"));
    EXPECT_FALSE(readFileBytes(dir.filePath(QStringLiteral("none.ksvn"))));
}

TEST(FileBytes, TheSizeLimitHoldsToTheByte)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("notes.ksvn"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(4096, 'x'));
    f.close();
    // The limit is inclusive: 4096 bytes pass a limit of 4096, and a limit of 4095 refuses them.
    // The message gives the limit in whole megabytes, so 4095 bytes appear as 0 MB.
    EXPECT_EQ(readFileBytes(path, 4096)->size(), 4096);
    EXPECT_EQ(readError(path, 4095), "cannot read the file: it is larger than 0 MB, the limit for a notes file");

    // A sparse file past the real limit is refused on its size, unread.
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // Growing the file by resizing writes no data, so one byte past the limit costs little time or
    // disk space where the file system supports holes.
    ASSERT_TRUE(f.resize(kMaxNotesFileBytes + 1));
    f.close();
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(readError(path), "cannot read the file: it is larger than 256 MB, the limit for a notes file");
    EXPECT_LT(clock.elapsed(), 1000);
}
