// kestrova-cli encrypt / decrypt, run as a child process in a clean environment.
#include "cli_test_util.h"
#include "core/notesfile/notes_file.h"
#include "support/notes_file_fixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

using namespace kestrova;
using namespace kestrova::test;
using kestrova::test::CliRun;

namespace {

// The shared CLI fixture, with the stricter one-line failure check these
// commands are held to (the line ends with a line feed).
class CliStorageTest : public kestrova::test::CliTest {
protected:
    // A failure: non-zero code, nothing on stdout, exactly one line on stderr.
    static void expectOneLineFailure(const CliRun& r, const char* fragment, const std::string& what)
    {
        EXPECT_NE(r.code, 0) << what;
        EXPECT_TRUE(r.out.isEmpty()) << what << ": " << r.out.toStdString();
        // The program name in front marks the line as a message of the command itself.
        EXPECT_TRUE(r.err.startsWith("kestrova-cli: ")) << what << ": " << r.err.toStdString();
        // Together with the check for a line feed at the end, this proves a single complete line:
        // the one line feed is the last byte.
        EXPECT_EQ(r.err.count('\n'), 1) << what << ": " << r.err.toStdString();
        EXPECT_TRUE(r.err.endsWith('\n')) << what;
        // An empty fragment is found in any text, so callers pass one when the wording is left
        // open.
        EXPECT_TRUE(r.err.contains(fragment)) << what << ": " << r.err.toStdString();
    }
};

// Holds characters of two, three and four bytes in UTF-8 (ü, the dash, the emoji) and ends with
// two line feeds, so a lost byte or a trimmed or added line end shows up in the comparison.
const QByteArray kDocument = "<div id=\"2024-05-01 10:11:12-21\">Grüße aus Köln – 😀</div>\n\n";

} // namespace

TEST_F(CliStorageTest, EncryptThenDecryptGivesTheDocumentBack)
{
    // The file name goes into the key, so a name with an umlaut also tests that both commands turn
    // it into the same key text.
    const QString name = QStringLiteral("Notizen-ä.ksvn");
    // The second argument is what the command reads from stdin. The encrypted file is the sole
    // result, so stdout and stderr stay empty.
    const CliRun enc = cli({QStringLiteral("encrypt"), path(name)}, kDocument);
    ASSERT_EQ(enc.code, 0) << enc.err.toStdString();
    EXPECT_TRUE(enc.out.isEmpty());
    EXPECT_TRUE(enc.err.isEmpty());

    const CliRun dec = cli({QStringLiteral("decrypt"), path(name)});
    ASSERT_EQ(dec.code, 0) << dec.err.toStdString();
    EXPECT_EQ(dec.out, kDocument); // byte for byte, no line end added
    EXPECT_TRUE(dec.err.isEmpty());

    // A relative path: the password is still only the last component.
    EXPECT_EQ(cli({QStringLiteral("decrypt"), QStringLiteral("./") + name}).out, kDocument);

    // The same file opens through the library with the app's key text.
    const LoadResult loaded = loadNotesFile(path(name), keyText(defaultTexts(), name));
    // Checked apart from the text, so that a file that opens with wrong content can be told from
    // one that does not open.
    EXPECT_EQ(loaded.status, LoadResult::Loaded);
    EXPECT_EQ(loaded.document.toUtf8(), kDocument);

    // An empty document on stdin is a valid notes list.
    ASSERT_EQ(cli({QStringLiteral("encrypt"), path(QStringLiteral("empty.txt"))}).code, 0);
    const CliRun empty = cli({QStringLiteral("decrypt"), path(QStringLiteral("empty.txt"))});
    // The exit code is what tells an empty list from a failure, as stdout is empty in both cases.
    EXPECT_EQ(empty.code, 0);
    EXPECT_TRUE(empty.out.isEmpty());
}

TEST_F(CliStorageTest, DecryptFailuresGiveOneLineAndAnErrorCode)
{
    const QString name = QStringLiteral("notes.ksvn");
    ASSERT_EQ(cli({QStringLiteral("encrypt"), path(name)}, kDocument).code, 0);
    // The intact file is kept in memory. The damaged versions below are made from it, so a case
    // does not inherit the damage of the one before.
    const QByteArray good = read(path(name));
    ASSERT_TRUE(QFile::copy(path(name), path(QStringLiteral("renamed.ksvn"))));

    // A file whose padding is right but whose text is not UTF-8.
    const CryptoService crypto;
    const QByteArray salt = crypto.generateSalt();
    // The key belongs to this file's own name, so decryption succeeds and the text check is what
    // fails. The byte c3 opens a two-byte character, but 28 cannot continue one.
    const QByteArray key = crypto.deriveKey(keyText(defaultTexts(), QStringLiteral("bad-utf8.ksvn")), salt);
    write(path(QStringLiteral("bad-utf8.ksvn")), formatNotesFile(crypto.encrypt("ok \xc3\x28", key), salt));

    // Changes a copy and leaves the rest of the JSON as it was. For the salt, the number 1 takes
    // the place of the value and the old string moves to a member x, so the file is still valid
    // JSON.
    const auto replaced = [&](const char* from, const char* to) { return QByteArray(good).replace(from, to); };
    // Cutting the text at its quotation marks gives the data value as piece 3 and the iv value as
    // piece 7. This relies on data and iv being the first two members, in that order.
    const QString ivText = QString::fromLatin1(good).section(QLatin1Char('"'), 7, 7);
    const QString dataText = QString::fromLatin1(good).section(QLatin1Char('"'), 3, 3);
    // In the two length cases the replacement is valid Base64: 20 characters decode to 15 bytes,
    // one short of the 16 needed, so the length check is reached.
    struct Case {
        const char* what;
        QString file;
        QByteArray content; // written to notes.ksvn when not empty
        const char* fragment;
    } cases[] = {
        {"missing file", QStringLiteral("absent.ksvn"), {}, "no such file"},
        {"not JSON", name, "this is not JSON", "not valid JSON"},
        {"not an object", name, "[1,2,3]", "not a JSON object"},
        {"member not a string", name, replaced("\"salt\":\"", "\"salt\":1,\"x\":\""), "member \"salt\" is not a string"},
        {"missing member", name, replaced("\"iv\":", "\"IV\":"), "member \"iv\" is missing"},
        {"bad Base64", name, replaced("\"data\":\"", "\"data\":\"*"), "invalid Base64 in \"data\""},
        {"short iv", name, QByteArray(good).replace(ivText.toLatin1(), "AAAAAAAAAAAAAAAAAAAA"), "iv is not 16 bytes"},
        {"bad data length", name, QByteArray(good).replace(dataText.toLatin1(), "AAAAAAAAAAAAAAAAAAAA"),
         "not a multiple of 16"},
        {"wrong name", QStringLiteral("renamed.ksvn"), {}, "wrong key or damaged file (bad padding)"},
        {"invalid UTF-8", QStringLiteral("bad-utf8.ksvn"), {}, "decrypted text is not valid UTF-8"},
        {"a directory", QStringLiteral("."), {}, ""},
    };
    // The order of the cases is free except that renamed.ksvn and bad-utf8.ksvn must already
    // exist; both are made above.
    for (const Case& c : cases) {
        // Empty content means that the case uses what is on disk: the absent file, the renamed
        // copy, the file with bad text or the folder itself.
        if (!c.content.isEmpty())
            write(path(c.file), c.content);
        expectOneLineFailure(cli({QStringLiteral("decrypt"), path(c.file)}), c.fragment, c.what);
    }
}

TEST_F(CliStorageTest, EncryptFailuresLeaveTheOldFileAlone)
{
    const QString name = QStringLiteral("notes.ksvn");
    ASSERT_EQ(cli({QStringLiteral("encrypt"), path(name)}, "old notes").code, 0);
    // The raw bytes are compared later, not the decrypted text, so even a rewrite with the same
    // notes would be noticed.
    const QByteArray old = read(path(name));

    // The byte ff cannot occur in UTF-8, so the input has to be refused before the old file is
    // touched.
    expectOneLineFailure(cli({QStringLiteral("encrypt"), path(name)}, "bad \xff text"), "not valid UTF-8",
                         "invalid UTF-8 on stdin");
    EXPECT_EQ(read(path(name)), old);

    // The write itself fails: the file size limit stops the temporary file.
    const QByteArray large = QByteArray("<div>").repeated(40000);
    // The input is 40000 times 5 bytes, 200000 in all, well over the limit of 65536. The signal is
    // ignored because its default action would end the process; ignored, the write returns an
    // error that the command can report.
    const CliRun limited = cli({QStringLiteral("encrypt"), path(name)}, large, [] {
        ::signal(SIGXFSZ, SIG_IGN);
        // The two values are the soft and the hard limit. With both set, an unprivileged process
        // cannot raise its limit again.
        const rlimit limit{64 * 1024, 64 * 1024};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    });
    expectOneLineFailure(limited, "cannot write the file", "file size limit");
    EXPECT_EQ(read(path(name)), old);
    // Shows that the old file is still usable, not merely unchanged.
    EXPECT_EQ(cli({QStringLiteral("decrypt"), path(name)}).out, QByteArray("old notes"));

    // A regular file stands where the path needs a folder, so nothing can be created below it.
    write(path(QStringLiteral("plain")), "x");
    expectOneLineFailure(cli({QStringLiteral("encrypt"), path(QStringLiteral("plain/notes.ksvn"))}, "x"),
                         "cannot write the file", "folder is a file");
    // A folder already has the target's name, so the finished file cannot take its place.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.ksvn")));
    expectOneLineFailure(cli({QStringLiteral("encrypt"), path(QStringLiteral("folder.ksvn"))}, "x"),
                         "cannot write the file", "target is a folder");

    // Only the files made above: no temporary files are left behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList({QStringLiteral("folder.ksvn"), name, QStringLiteral("plain")}));

    // Both a missing and a surplus file name are refused with the same message.
    expectOneLineFailure(cli({QStringLiteral("encrypt")}), "exactly one FILE", "no file");
    expectOneLineFailure(cli({QStringLiteral("decrypt"), path(name), path(name)}), "exactly one FILE", "two files");
}

TEST_F(CliStorageTest, OtherKeyTextsCannotReadTheFile)
{
    const QString name = QStringLiteral("notes.ksvn");
    ASSERT_EQ(cli({QStringLiteral("encrypt"), path(name)}, kDocument).code, 0);

    const QString config = home.filePath(QStringLiteral("other.conf"));
    // The key text is built from the file name with a text before and after it; this file changes
    // both.
    write(config, "[notes]\nkeyTextPrefix=zz\nkeyTextSuffix=!!\n");
    // The option goes in front of the command name in the runs below.
    const QStringList withConfig = {QStringLiteral("--config"), config};

    const CliRun other = cli(withConfig + QStringList{QStringLiteral("decrypt"), path(name)});
    // The wording is left open here; what counts is one error line and no text on stdout.
    expectOneLineFailure(other, "", "other prefix and suffix");

    // The other pair works for its own files, and the defaults cannot read those.
    ASSERT_EQ(cli(withConfig + QStringList{QStringLiteral("encrypt"), path(QStringLiteral("z.ksvn"))}, kDocument).code, 0);
    EXPECT_EQ(cli(withConfig + QStringList{QStringLiteral("decrypt"), path(QStringLiteral("z.ksvn"))}).out, kDocument);
    // The reverse direction: a file made with the other texts stays closed to the default ones.
    expectOneLineFailure(cli({QStringLiteral("decrypt"), path(QStringLiteral("z.ksvn"))}), "", "default texts");
}

TEST_F(CliStorageTest, HelpOfEachCommand)
{
    for (const char* command : {"encrypt", "decrypt"}) {
        // No file name is given, so help has to be handled before the check for exactly one FILE.
        const CliRun r = cli({QString::fromLatin1(command), QStringLiteral("--help")});
        EXPECT_EQ(r.code, 0) << command;
        // Help was asked for, so it goes to stdout and counts as success; the usage line must come
        // first.
        EXPECT_TRUE(r.out.startsWith(QByteArray("Usage: kestrova-cli ") + command + " FILE\n")) << r.out.toStdString();
        EXPECT_TRUE(r.err.isEmpty());
    }
}
