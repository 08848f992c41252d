// Saving and loading notes files when the file system works against us
// (full, read-only, folder gone) and reading files made to do harm.
#include "core/json/json_depth.h"
#include "core/notesfile/notes_file.h"
#include "support/notes_file_fixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <cerrno>
#include <cstring>
#include <memory>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

using namespace kestrova;
using namespace kestrova::test;

namespace {

const QString kKeyText = QStringLiteral("k7notes.ksvn#Q");

// A tmpfs of 64 KiB mounted on a fresh folder while it lives. Mounting needs
// the right to (CAP_SYS_ADMIN); without it, mounted() is false and why()
// tells the reason.
class TinyFileSystem {
public:
    TinyFileSystem()
    {
        if (!dir_.isValid()) {
            why_ = QStringLiteral("no temporary folder");
            return;
        }
        if (::mount("tmpfs", path_.constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=64k,mode=0700") != 0) {
            why_ = QString::fromLocal8Bit(std::strerror(errno));
            return;
        }
        mounted_ = true;
    }
    ~TinyFileSystem()
    {
        if (mounted_)
            ::umount2(path_.constData(), MNT_DETACH);
    }
    TinyFileSystem(const TinyFileSystem&) = delete;
    TinyFileSystem& operator=(const TinyFileSystem&) = delete;

    bool mounted() const { return mounted_; }
    QString why() const { return why_; }
    QString path() const { return dir_.path(); }

    bool makeReadOnly()
    {
        return ::mount("tmpfs", path_.constData(), "tmpfs", MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV, "size=64k")
            == 0;
    }

private:
    QTemporaryDir dir_;
    QByteArray path_ = QFile::encodeName(dir_.path());
    bool mounted_ = false;
    QString why_;
};

// Lowers the soft limit on the size of the files this process writes while
// it lives; a write beyond it fails with EFBIG instead of raising SIGXFSZ.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &old_);
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{bytes, old_.rlim_max};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit old_{};
    void (*oldHandler_)(int) = SIG_DFL;
};

QString document(int units)
{
    QString text;
    text.reserve(units);
    for (int i = 0; i < units; ++i)
        text.append(QChar(u'a' + (i * 7) % 26));
    return text;
}

QStringList entriesOf(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
}

void expectLoads(const QString& path, const QString& expected)
{
    const LoadResult loaded = loadNotesFile(path, kKeyText);
    EXPECT_EQ(loaded.status, LoadResult::Loaded) << loaded.error.toStdString();
    EXPECT_EQ(loaded.document, expected);
}

} // namespace

TEST(StorageFaults, FullDiskKeepsThePreviousFileAndSaysWhy)
{
    // A really full file system where mounting one is allowed; otherwise the
    // file size limit stops the write in the same way, half-way through.
    TinyFileSystem fs;
    QTemporaryDir plainDir;
    const QString folder = fs.mounted() ? fs.path() : plainDir.path();
    const QString reason = fs.mounted() ? QStringLiteral("No space left on device") : QStringLiteral("File too large");
    if (!fs.mounted())
        std::printf("note: no tmpfs (%s); a file size limit stands in for the full disk\n", qPrintable(fs.why()));

    const QString path = folder + QStringLiteral("/notes.ksvn");
    ASSERT_TRUE(saveNotesFile(path, kKeyText, QStringLiteral("alte Notizen")).ok);

    SaveResult tooBig;
    {
        std::unique_ptr<FileSizeLimit> limit;
        if (!fs.mounted())
            limit = std::make_unique<FileSizeLimit>(64 * 1024);
        tooBig = saveNotesFile(path, kKeyText, document(300000));
    }
    EXPECT_FALSE(tooBig.ok);
    EXPECT_TRUE(tooBig.error.startsWith(QStringLiteral("cannot write the file: "))) << tooBig.error.toStdString();
    EXPECT_TRUE(tooBig.error.contains(reason)) << tooBig.error.toStdString();
    expectLoads(path, QStringLiteral("alte Notizen"));
    EXPECT_EQ(entriesOf(folder), QStringList{QStringLiteral("notes.ksvn")}) << "no temporary file is left";

    // Once there is room again, saving works as before.
    ASSERT_TRUE(saveNotesFile(path, kKeyText, QStringLiteral("neue Notizen")).ok);
    expectLoads(path, QStringLiteral("neue Notizen"));
}

TEST(StorageFaults, ReadOnlyFolderKeepsThePreviousFileAndSaysWhy)
{
    TinyFileSystem fs;
    QTemporaryDir plainDir;
    QString folder;
    if (fs.mounted())
        folder = fs.path();
    else if (::geteuid() != 0)
        folder = plainDir.path();
    else
        GTEST_SKIP() << "cannot mount a tmpfs (" << fs.why().toStdString()
                     << "), and for root no folder is read-only otherwise";

    const QString path = folder + QStringLiteral("/notes.ksvn");
    ASSERT_TRUE(saveNotesFile(path, kKeyText, QStringLiteral("alte Notizen")).ok);
    if (fs.mounted())
        ASSERT_TRUE(fs.makeReadOnly()) << std::strerror(errno);
    else
        ASSERT_TRUE(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));

    // Replacing the file and making a new one both fail with a reason.
    const QString fresh = folder + QStringLiteral("/neu.ksvn");
    for (const QString& target : {path, fresh}) {
        SCOPED_TRACE(target.toStdString());
        const SaveResult refused = saveNotesFile(target, kKeyText, QStringLiteral("neue Notizen"));
        EXPECT_FALSE(refused.ok);
        EXPECT_TRUE(refused.error.startsWith(QStringLiteral("cannot write the file: ")));
        EXPECT_GT(refused.error.size(), 30) << refused.error.toStdString();
    }
    expectLoads(path, QStringLiteral("alte Notizen"));
    EXPECT_EQ(entriesOf(folder), QStringList{QStringLiteral("notes.ksvn")});

    if (!fs.mounted())
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST(StorageFaults, MissingFolderIsNeitherCreatedNorAnError)
{
    // The documents folder may be gone: a save there fails with its reason
    // and creates nothing, a load finds no file.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Dokumente/kestrova.notelist.txt"));
    const SaveResult saved = saveNotesFile(path, kKeyText, QStringLiteral("x"));
    EXPECT_FALSE(saved.ok);
    EXPECT_TRUE(saved.error.startsWith(QStringLiteral("cannot write the file: "))) << saved.error.toStdString();
    EXPECT_TRUE(entriesOf(dir.path()).isEmpty());

    const LoadResult loaded = loadNotesFile(path, kKeyText);
    EXPECT_EQ(loaded.status, LoadResult::Missing);
    EXPECT_TRUE(loaded.error.isEmpty());
}

TEST(StorageFaults, HostileFilesFailFastWithTheirReason)
{
    const QByteArray iv = R"("iv":"AAAAAAAAAAAAAAAAAAAAAA==")";
    const QByteArray salt = R"("salt":"AAAAAAAAAAAAAAAAAAAAAA==")";
    const qsizetype tenMegabytes = 10 * 1024 * 1024;
    QByteArray garbage(tenMegabytes, Qt::Uninitialized);
    for (qsizetype i = 0; i < garbage.size(); ++i)
        garbage[i] = char((i * 2654435761u) >> 24);
    struct Case {
        const char* name;
        QByteArray text;
        QString error;
    } cases[] = {
        {"10 MB of garbage", garbage, QStringLiteral("not valid JSON")},
        {"a number beyond double", "{" + salt + R"(,"x":1e99999})", QStringLiteral("not valid JSON (a number out of range)")},
        {"a member nested 10 million levels deep", "{" + salt + R"(,"x":)" + QByteArray(tenMegabytes, '[') + "}",
         QStringLiteral("not a notes file: JSON nested deeper than 512 levels")},
        // 7.5 MB of zero bytes decrypt to noise under any key.
        {"10 MB of cipher text", R"({"data":")" + QByteArray(tenMegabytes, 'A') + "\"," + iv + "," + salt + "}",
         QStringLiteral("wrong key or damaged file")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QElapsedTimer clock;
        clock.start();
        try {
            decryptNotesFile(c.text, [](const NotesKeyParameters&) { return QByteArray(32, 'k'); });
            ADD_FAILURE() << "the file was read";
        } catch (const NotesFileError& e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(c.error)) << e.what();
        }
        EXPECT_LT(clock.elapsed(), 10000);
    }
}
