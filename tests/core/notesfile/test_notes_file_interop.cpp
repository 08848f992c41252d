// Notes files exchanged with the openssl command-line tool: proof that the
// format is plain PBKDF2-HMAC-SHA256 + AES-256-CBC/PKCS#7 + standard Base64,
// and with a passphrase HMAC-SHA256 over IV and cipher text.
#include "core/notesfile/notes_file.h"
#include "support/notes_file_fixture.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace kestrova;
using namespace kestrova::test;

namespace {

// A missing program is reported as a non-fatal failure and gives an empty string, so the test runs
// on and run() then adds its own failure when the start does not succeed.
QString tool(const char* name)
{
    const QString found = QStandardPaths::findExecutable(QString::fromLatin1(name));
    EXPECT_FALSE(found.isEmpty()) << name << " is not installed";
    return found;
}

// Runs a tool and returns its standard output; the test fails if the tool does.
QByteArray run(const QString& program, const QStringList& args, const QByteArray& input = {})
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForStarted(10000)) {
        ADD_FAILURE() << "cannot start " << program.toStdString();
        return {};
    }
    // The input must be written before the channel is closed, and closing it is what tells a tool
    // reading standard input that the data has ended; otherwise it would wait for more until the
    // timeout below.
    p.write(input);
    p.closeWriteChannel();
    p.waitForFinished(120000);
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    // The error output is read only if the comparison fails, since gtest evaluates the streamed
    // message just in that case.
    EXPECT_EQ(p.exitCode(), 0) << program.toStdString() << " " << args.join(' ').toStdString() << ": "
                               << p.readAllStandardError().toStdString();
    return p.readAllStandardOutput();
}

// PBKDF2-HMAC-SHA256, 100000 iterations, 32 bytes, by openssl.
QByteArray opensslKey(const QString& keyText, const QByteArray& salt)
{
    // Text and salt are passed as hex digits, so umlauts or other characters in the key text reach
    // the derivation as exact UTF-8 bytes, whatever the locale does to command arguments.
    QByteArray out = run(tool("openssl"), {"kdf", "-keylen", "32", "-kdfopt", "digest:SHA256", "-kdfopt",
                                           "hexpass:" + QString::fromLatin1(keyText.toUtf8().toHex()), "-kdfopt",
                                           "hexsalt:" + QString::fromLatin1(salt.toHex()), "-kdfopt", "iter:100000",
                                           "PBKDF2"});
    // The tool prints hex pairs split by colons and a line end. For 32 bytes, 64 digits remain
    // once these are removed.
    out = out.trimmed().replace(':', "");
    return QByteArray::fromHex(out);
}

// PBKDF2-HMAC-SHA256 of the UTF-8 bytes of text, 600000 iterations, 64 bytes, by openssl.
QByteArray opensslKeyMaterial(const QString& text, const QByteArray& salt)
{
    // The callers split these 64 bytes in half: the first 32 are the AES key, the last 32 the HMAC
    // key.
    QByteArray out = run(tool("openssl"), {"kdf", "-keylen", "64", "-kdfopt", "digest:SHA256", "-kdfopt",
                                           "hexpass:" + QString::fromLatin1(text.toUtf8().toHex()), "-kdfopt",
                                           "hexsalt:" + QString::fromLatin1(salt.toHex()), "-kdfopt", "iter:600000",
                                           "PBKDF2"});
    return QByteArray::fromHex(out.trimmed().replace(':', ""));
}

// HMAC-SHA256 of bytes under key, by openssl.
QByteArray opensslHmac(const QByteArray& key, const QByteArray& bytes)
{
    // The message goes through standard input as raw bytes; only the key is turned into hex. The
    // result is printed as plain hex, so trimming the line end is enough.
    QByteArray out = run(tool("openssl"), {"mac", "-digest", "SHA256", "-macopt",
                                           "hexkey:" + QString::fromLatin1(key.toHex()), "HMAC"},
                         bytes);
    return QByteArray::fromHex(out.trimmed());
}

// Settings with just the default texts around the file name filled in. Each test passes them to
// keyText() and gives the result both to the program and to openssl, so the two sides start from
// the same text.
Settings defaultTexts()
{
    Settings s;
    s.keyTextPrefix = QString::fromLatin1(kDefaultKeyTextPrefix);
    s.keyTextSuffix = QString::fromLatin1(kDefaultKeyTextSuffix);
    return s;
}

// Holds characters of one to four UTF-8 bytes (a, ä, –, 😀) and ends in a blank, so a wrong
// encoding or a trimmed end shows up in the comparison.
const QString kDocument = QStringLiteral("<div id=\"2024-05-01 10:11:12-21\"><a href=\"https://example.org/ä\">"
                                         "Grüße</a><div class=\"pgtit\">Straße – 😀</div>"
                                         "<div class=\"comment\">Öl, Übel, Äpfel</div></div> ");

} // namespace

// Every part of the file is made outside the program from a fixed salt and IV, then read with
// loadNotesFile(). The umlaut in the name also checks that the key text is derived from UTF-8.
TEST(NotesFileInterop, LoadsAFileMadeWithOpenssl)
{
    QTemporaryDir dir;
    const QString name = QStringLiteral("Notizen-ä.ksvn");
    const QString text = keyText(defaultTexts(), name);
    const QByteArray salt = QByteArray::fromHex("f00dfeedc0ffee0123456789abcdef42");
    const QByteArray iv = QByteArray::fromHex("0f0e0d0c0b0a09080706050403020100");

    const QByteArray key = opensslKey(text, salt);
    ASSERT_EQ(key.size(), 32);
    // Given a raw key and IV, openssl writes no salt header, just the cipher text, and adds the
    // PKCS#7 padding itself.
    const QByteArray cipher = run(tool("openssl"), {"enc", "-aes-256-cbc", "-K", QString::fromLatin1(key.toHex()),
                                                    "-iv", QString::fromLatin1(iv.toHex())},
                                  kDocument.toUtf8());
    // Without -w0 the tool would wrap long output, and line breaks inside a member make the file
    // unreadable for the strict reader.
    auto base64 = [](const QByteArray& bytes) { return run(tool("base64"), {"-w0"}, bytes); };
    const QByteArray file = "{\"data\":\"" + base64(cipher) + "\",\"iv\":\"" + base64(iv) + "\",\"salt\":\""
                            + base64(salt) + "\"}";
    {
        // The block closes the file, which flushes the buffered bytes to disk before it is loaded
        // below.
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(file);
    }

    const LoadResult loaded = loadNotesFile(dir.filePath(name), text);
    ASSERT_EQ(loaded.status, LoadResult::Loaded) << loaded.error.toStdString();
    EXPECT_EQ(loaded.document, kDocument);
    EXPECT_EQ(loaded.key, key);
}

// The opposite direction: the program chooses salt and IV, and openssl gets nothing but the saved
// members and the key text.
TEST(NotesFileInterop, OpensslDecryptsASavedFile)
{
    QTemporaryDir dir;
    const QString name = QStringLiteral("kestrova.notelist.txt");
    const QString text = keyText(defaultTexts(), name);
    const SaveResult saved = saveNotesFile(dir.filePath(name), text, kDocument);
    ASSERT_TRUE(saved.ok) << saved.error.toStdString();

    QFile f(dir.filePath(name));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const auto json = nlohmann::json::parse(f.readAll().toStdString());
    // Decodes with Qt's own Base64 codec, so the written text is not checked with the decoder of
    // the code under test.
    auto member = [&](const char* m) { return QByteArray::fromBase64(QByteArray::fromStdString(json[m].get<std::string>())); };

    const QByteArray key = opensslKey(text, member("salt"));
    EXPECT_EQ(key, saved.key);
    // On a wrong key or bad padding openssl normally exits with an error, which run() reports in
    // addition to the mismatch below.
    const QByteArray plain = run(tool("openssl"), {"enc", "-d", "-aes-256-cbc", "-K", QString::fromLatin1(key.toHex()),
                                                   "-iv", QString::fromLatin1(member("iv").toHex())},
                                 member("data"));
    EXPECT_EQ(plain, kDocument.toUtf8());
}

// The passphrase version: key material, MAC and cipher text all computed by
// openssl, in both directions.
const QString kPassphrase = QStringLiteral("Kaffee am Fluss ☕ 7");

TEST(NotesFileInterop, LoadsAPassphraseFileMadeWithOpenssl)
{
    QTemporaryDir dir;
    const QString name = QStringLiteral("Notizen-ä.ksvn");
    const QString text = keyText(defaultTexts(), name);
    const QByteArray salt = QByteArray::fromHex("00112233445566778899aabbccddeeff");
    const QByteArray iv = QByteArray::fromHex("a0a1a2a3a4a5a6a7a8a9aaabacadaeaf");

    // Key text and passphrase are joined with nothing between them, and the UTF-8 bytes of the
    // whole are the PBKDF2 password.
    const QByteArray material = opensslKeyMaterial(text + kPassphrase, salt);
    ASSERT_EQ(material.size(), 64);
    // Compares the derivation by itself first, so a difference there can be told from a fault in
    // the file format.
    EXPECT_EQ(deriveNotesKeyV2(text, kPassphrase, salt), material);
    const QByteArray cipher =
        run(tool("openssl"), {"enc", "-aes-256-cbc", "-K", QString::fromLatin1(material.first(32).toHex()), "-iv",
                              QString::fromLatin1(iv.toHex())},
            kDocument.toUtf8());
    // The MAC covers the raw bytes, IV first, and not their Base64 text; another order would give
    // another value.
    const QByteArray mac = opensslHmac(material.sliced(32), iv + cipher);
    ASSERT_EQ(mac.size(), 32);
    auto base64 = [](const QByteArray& bytes) { return run(tool("base64"), {"-w0"}, bytes); };
    const QByteArray file = R"({"v":2,"kdf":"PBKDF2-HMAC-SHA256","iter":600000,"salt":")" + base64(salt)
                            + "\",\"iv\":\"" + base64(iv) + "\",\"data\":\"" + base64(cipher) + "\",\"mac\":\""
                            + base64(mac) + "\"}";
    {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(file);
    }

    const LoadResult loaded = loadNotesFile(dir.filePath(name), text, kPassphrase);
    ASSERT_EQ(loaded.status, LoadResult::Loaded) << loaded.error.toStdString();
    EXPECT_EQ(loaded.document, kDocument);
    EXPECT_EQ(loaded.version, 2);
    // For this version the reported key is all 64 bytes, not just the AES half.
    EXPECT_EQ(loaded.key, material);
}

TEST(NotesFileInterop, OpensslChecksAndDecryptsAPassphraseFile)
{
    QTemporaryDir dir;
    const QString name = QStringLiteral("kestrova.notelist.txt");
    const QString text = keyText(defaultTexts(), name);
    const SaveResult saved = saveNotesFile(dir.filePath(name), text, kDocument, kPassphrase);
    ASSERT_TRUE(saved.ok) << saved.error.toStdString();
    EXPECT_EQ(saved.version, 2);

    QFile f(dir.filePath(name));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const auto json = nlohmann::json::parse(f.readAll().toStdString());
    auto member = [&](const char* m) { return QByteArray::fromBase64(QByteArray::fromStdString(json[m].get<std::string>())); };
    // opensslKeyMaterial() always uses 600000 iterations, so the key comparison below holds only
    // if the file names the same count.
    EXPECT_EQ(json["iter"], 600000);

    const QByteArray material = opensslKeyMaterial(text + kPassphrase, member("salt"));
    EXPECT_EQ(material, saved.key);
    EXPECT_EQ(opensslHmac(material.sliced(32), member("iv") + member("data")), member("mac"));
    // Decryption takes just the first half of the material; the second half was used up by the MAC
    // check above.
    const QByteArray plain =
        run(tool("openssl"), {"enc", "-d", "-aes-256-cbc", "-K", QString::fromLatin1(material.first(32).toHex()),
                              "-iv", QString::fromLatin1(member("iv").toHex())},
            member("data"));
    EXPECT_EQ(plain, kDocument.toUtf8());
}
