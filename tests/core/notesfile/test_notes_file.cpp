#include "core/notesfile/notes_file.h"

#include "core/crypto/aes_cbc.h"
#include "core/crypto/crypto_service.h"
#include "core/crypto/hmac_sha256.h"
#include "core/notesfile/base64.h"
#include "core/notesfile/base64_stages.h"
#include "core/notesfile/cipher_stages.h"
#include "core/notesfile/text_stages.h"
#include "core/notesfile/utf8.h"
#include "support/notes_file_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QCryptographicHash>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>

using namespace kestrova;
using namespace kestrova::test;

namespace {

const QString kKeyText = QStringLiteral("k7notes.ksvn#Q");

QByteArray readFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray("<unreadable>");
    return f.readAll();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(bytes);
}

// A text of count code points mixing ASCII, umlauts, other BMP letters and
// characters outside the BMP.
QString mixedText(int count)
{
    static const char32_t kPoints[] = {U'a', U'ä', U'<', U'ß', U'€', U'Ö', U'\n', U'😀', U'z', U'\"'};
    QString s;
    for (int i = 0; i < count; ++i) {
        const char32_t c = kPoints[(i * 7 + count) % std::size(kPoints)];
        s.append(QString::fromUcs4(&c, 1));
    }
    return s;
}

class NotesFileTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return dir.filePath(name); }

    QTemporaryDir dir;
};

} // namespace

// ---- Base64 and UTF-8 ---------------------------------------------------------

TEST(NotesFileCodecs, Base64MatchesRfc4648AndRoundTrips)
{
    const std::pair<const char*, const char*> vectors[] = {
        {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},          {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
    };
    for (const auto& [plain, encoded] : vectors) {
        QByteArray out("prefix:");
        appendBase64(out, QByteArray(plain));
        EXPECT_EQ(out, QByteArray("prefix:") + encoded);
        EXPECT_EQ(decodeBase64Strict(encoded), QByteArray(plain)) << encoded;
    }
    QByteArray all;
    for (int i = 0; i < 256; ++i)
        all.append(char(i));
    QByteArray encoded;
    appendBase64(encoded, all);
    EXPECT_EQ(encoded, all.toBase64());
    EXPECT_EQ(decodeBase64Strict(encoded.toStdString()), all);
}

TEST(NotesFileCodecs, Base64RejectsEverythingNotCanonical)
{
    const char* bad[] = {
        "Zg",        // padding left off
        "Zg=",       // short padding
        "Zh==",      // unused bits set
        "Zm9=",      // unused bits set
        "Zg==Zg==",  // padding inside
        "Z===",      // too much padding
        "====",      // only padding
        "Zm9v\n",    // line end
        " Zm9v",     // blank
        "Zm9v Zm9v", // blank inside
        "Zm-v",      // URL-safe alphabet
        "Zm_v",      // URL-safe alphabet
        "Zm9v=",     // length not a multiple of 4
        "Zm\xc3\xa4",
    };
    for (const char* text : bad)
        EXPECT_FALSE(decodeBase64Strict(text).has_value()) << text;
}

TEST(NotesFileCodecs, Utf8DecodingIsStrict)
{
    EXPECT_EQ(decodeUtf8Strict(QByteArray("Gr\xc3\xbc\xc3\x9f" "e \xe2\x82\xac \xf0\x9f\x98\x80")),
              QStringLiteral("Grüße € 😀"));
    EXPECT_EQ(decodeUtf8Strict(QByteArray("\xef\xbb\xbfx")), QStringLiteral("\uFEFFx")); // BOM kept
    EXPECT_EQ(decodeUtf8Strict(QByteArray("a\0b", 3)), QString(QStringLiteral("a")) + QChar(0) + QLatin1Char('b'));
    EXPECT_EQ(decodeUtf8Strict(QByteArray()), QString());

    const char* bad[] = {
        "\xc0\xaf",         // overlong "/"
        "\xe0\x80\xaf",     // overlong, three bytes
        "\xf0\x8f\xbf\xbf", // overlong, four bytes
        "\xed\xa0\x80",     // high surrogate
        "\xed\xbf\xbf",     // low surrogate
        "\xf4\x90\x80\x80", // above U+10FFFF
        "\x80",             // lone continuation byte
        "ab\xc3",           // cut off at the end
        "\xe2\x82",         // cut off at the end
        "\xff",
        "\xc3\x28", // bad continuation
    };
    for (const char* text : bad)
        EXPECT_FALSE(decodeUtf8Strict(QByteArray(text)).has_value()) << QByteArray(text).toHex().toStdString();

    // Bytes that come in pieces split anywhere, also inside a character:
    // characters of every length, a byte order mark inside, and a fault at
    // either end or in the middle.
    const QString piece = QStringLiteral("aä€😀﻿");
    const QString longText = piece.repeated(20000);
    const QByteArray longUtf8 = longText.toUtf8();
    auto decodeInPieces = [](QByteArrayView bytes, qsizetype size) -> std::optional<QString> {
        Utf8Decoder decoder(bytes.size());
        for (qsizetype at = 0; at < bytes.size(); at += size)
            decoder.write(bytes.sliced(at, std::min(size, bytes.size() - at)));
        decoder.finish();
        return decoder.ok() ? std::optional(decoder.takeText()) : std::nullopt;
    };
    for (const qsizetype size : {1, 2, 3, 5, 7, 4096, 65537}) {
        EXPECT_EQ(decodeInPieces(longUtf8, size), longText) << size;
        for (const qsizetype at : {qsizetype(0), longUtf8.size() / 2, longUtf8.size() / 2 + 1, longUtf8.size() - 1}) {
            QByteArray broken = longUtf8;
            broken[at] = '\xff';
            EXPECT_FALSE(decodeInPieces(broken, size).has_value()) << size << " " << at;
        }
        EXPECT_FALSE(decodeInPieces(longUtf8.chopped(1), size).has_value()) << size; // cut inside a character
    }
}

// ---- Format and round trips ---------------------------------------------------

TEST_F(NotesFileTest, SaveWritesCompactJsonThatLoadsBack)
{
    const QString document = QStringLiteral("<div id=\"x\">Grüße aus Köln – 😀</div>");
    const SaveResult saved = saveNotesFile(path("notes.ksvn"), kKeyText, document);
    ASSERT_TRUE(saved.ok) << saved.error.toStdString();
    EXPECT_EQ(saved.key.size(), 32);

    const QByteArray text = readFile(path("notes.ksvn"));
    static const QRegularExpression format(QStringLiteral(
        R"(^\{"data":"(?:[A-Za-z0-9+/]{4})+","iv":"[A-Za-z0-9+/]{22}==","salt":"[A-Za-z0-9+/]{22}=="\}$)"));
    EXPECT_TRUE(format.match(QString::fromLatin1(text)).hasMatch()) << text.toStdString();

    const LoadResult loaded = loadNotesFile(path("notes.ksvn"), kKeyText);
    ASSERT_EQ(loaded.status, LoadResult::Loaded) << loaded.error.toStdString();
    EXPECT_EQ(loaded.document, document);
    EXPECT_EQ(loaded.key, saved.key); // same key text and salt give the same key
}

TEST_F(NotesFileTest, EmptyDocumentIsOneBlockAndSameDocumentGivesNewFiles)
{
    ASSERT_TRUE(saveNotesFile(path("a.ksvn"), kKeyText, QString()).ok);
    const auto json = nlohmann::json::parse(readFile(path("a.ksvn")).toStdString());
    EXPECT_EQ(decodeBase64Strict(json["data"].get<std::string>())->size(), 16);
    const LoadResult empty = loadNotesFile(path("a.ksvn"), kKeyText);
    EXPECT_EQ(empty.status, LoadResult::Loaded);
    EXPECT_TRUE(empty.document.isEmpty());

    const QString document = QStringLiteral(" ");
    ASSERT_TRUE(saveNotesFile(path("a.ksvn"), kKeyText, document).ok);
    const QByteArray first = readFile(path("a.ksvn"));
    ASSERT_TRUE(saveNotesFile(path("a.ksvn"), kKeyText, document).ok);
    const QByteArray second = readFile(path("a.ksvn"));
    const auto j1 = nlohmann::json::parse(first.toStdString());
    const auto j2 = nlohmann::json::parse(second.toStdString());
    EXPECT_NE(j1["data"], j2["data"]);
    EXPECT_NE(j1["iv"], j2["iv"]);
    EXPECT_NE(j1["salt"], j2["salt"]);
    EXPECT_EQ(loadNotesFile(path("a.ksvn"), kKeyText).document, document);
    writeFile(path("a.ksvn"), first);
    EXPECT_EQ(loadNotesFile(path("a.ksvn"), kKeyText).document, document);
}

// The file text that a save writes through its stages is exactly the one
// made from the whole cipher text at once (the raw primitives and the
// frame): both versions, the document given as texts in parts (each part's
// bytes as toUtf8 gives them, lone surrogates included).
TEST_F(NotesFileTest, SaveWritesTheTextOfTheWholeCipherText)
{
    const CryptoService crypto;
    const QByteArray salt = crypto.generateSalt();
    const QByteArray keyMaterial = crypto.generateSalt() + crypto.generateSalt() + crypto.generateSalt()
        + crypto.generateSalt();
    const QByteArray key = keyMaterial.first(CryptoService::kKeyLength);
    constexpr int kIterations = 7;
    auto expected = [&](int version, QByteArray utf8, const QByteArray& iv) {
        const QByteArray cipher = aesCbcEncrypt(pkcs7Pad(utf8), key, iv);
        if (version == 1)
            return formatNotesFile({cipher, iv}, salt);
        const QByteArray mac = hmacSha256(keyMaterial.sliced(CryptoService::kKeyLength), {iv, cipher});
        return formatNotesFileV2({cipher, iv}, salt, kIterations, mac);
    };

    QString longText;
    while (longText.size() < 300'000)
        longText += QStringLiteral("aä€😀﻿<div>");
    const QString lone = QString(QChar(0xD800));
    const std::vector<std::vector<QString>> partsCases = {
        {},
        {QString()},
        {QStringLiteral("a"), QString(), QStringLiteral("ä€")},
        {QStringLiteral("x") + lone, QString(QChar(0xDC00)) + QStringLiteral("y")}, // two lone halves
        {QStringLiteral("😀"), longText, QStringLiteral("😀")},
        {QStringLiteral("<div>") + lone, longText + lone, QString(QChar(0xDC00))},
        {QString(32 * 1024 - 1, u'x') + QStringLiteral("😀") + longText}, // a pair across two slices
    };
    for (const int version : {1, NotesFileV2::kVersion}) {
        const NotesFileKey fileKey{{version, salt, version == 1 ? 0 : kIterations}, version == 1 ? key : keyMaterial};
        for (std::size_t i = 0; i < partsCases.size(); ++i) {
            QByteArray utf8;
            std::vector<QStringView> views;
            for (const QString& part : partsCases[i]) {
                utf8 += part.toUtf8();
                views.push_back(part);
            }
            const WrittenNotesFile written = writeNotesFile(path("n.ksvn"), views, fileKey);
            const QByteArray text = readFile(path("n.ksvn"));
            const auto iv = decodeBase64Strict(nlohmann::json::parse(text.toStdString())["iv"].get<std::string>());
            ASSERT_TRUE(iv.has_value());
            EXPECT_EQ(text, expected(version, utf8, *iv)) << version << " " << i;
            EXPECT_EQ(written.size, text.size());
            EXPECT_EQ(written.sha256, QCryptographicHash::hash(text, QCryptographicHash::Sha256));
        }
    }
    EXPECT_THROW(encryptNotesDocument(QStringLiteral("x"), {{1, salt, 0}, key.first(20)}), CryptoError);
    EXPECT_THROW(encryptNotesDocument(QStringLiteral("x"), {{NotesFileV2::kVersion, salt, kIterations}, key}),
                 NotesFileError);
}

// The cipher and Base64 stages take their bytes in pieces of any size.
TEST(NotesFileStages, PiecesOfEverySizeGiveTheWholeText)
{
    const QByteArray key(32, 'k'), iv(16, 'i');
    QByteArray plain;
    for (int i = 0; plain.size() < 200'000; ++i)
        plain.append(char(i * 31 + (i >> 8)));
    QByteArray whole;
    appendBase64(whole, aesCbcEncrypt(pkcs7Pad(plain), key, iv));
    for (const qsizetype size : {1, 2, 3, 15, 16, 17, 65537}) {
        ByteArraySink out;
        Base64Encoder base64(out);
        CbcStage cipher(AesCbc::Encrypt, key, iv, base64);
        for (qsizetype at = 0; at < plain.size(); at += size)
            cipher.write(QByteArrayView(plain).sliced(at, std::min(size, plain.size() - at)));
        cipher.finish();
        const QByteArray text = out.take();
        EXPECT_EQ(text, whole) << size;

        ByteArraySink back;
        CbcStage decipher(AesCbc::Decrypt, key, iv, back);
        ASSERT_TRUE(decodeBase64To(std::string_view(text.constData(), size_t(text.size())), decipher));
        EXPECT_EQ(back.take(), plain) << size;
    }
}

TEST(NotesFileBlocks, RoundTripsEveryShortLengthAndLargeDocuments)
{
    const CryptoService crypto;
    const QByteArray salt = crypto.generateSalt();
    const QByteArray key = crypto.generateSalt() + crypto.generateSalt();
    const auto keyForSalt = [&](const NotesKeyParameters& p) {
        EXPECT_EQ(p.salt, salt);
        return key;
    };
    for (int length = 0; length <= 40; ++length) {
        const QString document = mixedText(length);
        const QByteArray file = encryptNotesDocument(document, {{1, salt, 0}, key});
        EXPECT_EQ(decryptNotesFile(file, keyForSalt), document) << length;
        // Checked with another Base64 codec: standard, canonical, whole blocks.
        const QByteArray data = QByteArray::fromStdString(nlohmann::json::parse(file.toStdString())["data"]);
        const QByteArray cipher = QByteArray::fromBase64(data);
        EXPECT_EQ(cipher.toBase64(), data) << length;
        EXPECT_EQ(cipher.size(), (document.toUtf8().size() / 16 + 1) * 16) << length;
    }
    const QString large = mixedText(1'500'000);
    EXPECT_EQ(decryptNotesFile(encryptNotesDocument(large, {{1, salt, 0}, key}), keyForSalt), large);
}

TEST_F(NotesFileTest, LargeDocumentThroughAFile)
{
    const QString large = mixedText(2'000'000);
    ASSERT_TRUE(saveNotesFile(path("big.ksvn"), kKeyText, large).ok);
    const LoadResult loaded = loadNotesFile(path("big.ksvn"), kKeyText);
    ASSERT_EQ(loaded.status, LoadResult::Loaded) << loaded.error.toStdString();
    EXPECT_TRUE(loaded.document == large);
}

// ---- Reading files that are not right ---------------------------------------

TEST_F(NotesFileTest, MissingFileIsNotAnError)
{
    const LoadResult r = loadNotesFile(path("nothing-here.ksvn"), kKeyText);
    EXPECT_EQ(r.status, LoadResult::Missing);
    EXPECT_TRUE(r.error.isEmpty());
    EXPECT_FALSE(r.key.has_value());
}

TEST_F(NotesFileTest, RenamedFileNoLongerLoads)
{
    const QString document = mixedText(300);
    ASSERT_TRUE(saveNotesFile(path("Notizen.ksvn"), QStringLiteral("k7Notizen.ksvn#Q"), document).ok);
    ASSERT_TRUE(QFile::copy(path("Notizen.ksvn"), path("Notizen2.ksvn")));

    const LoadResult renamed = loadNotesFile(path("Notizen2.ksvn"), QStringLiteral("k7Notizen2.ksvn#Q"));
    EXPECT_EQ(renamed.status, LoadResult::Failed);
    EXPECT_TRUE(renamed.document.isEmpty());
    EXPECT_TRUE(renamed.key.has_value());
    EXPECT_FALSE(renamed.error.isEmpty());

    // Other fixed texts around the same name fail as well.
    EXPECT_EQ(loadNotesFile(path("Notizen.ksvn"), QStringLiteral("k8Notizen.ksvn#Q")).status,
              LoadResult::Failed);
    EXPECT_EQ(loadNotesFile(path("Notizen.ksvn"), QStringLiteral("k7Notizen.ksvn#Q")).document, document);
}

TEST(NotesFileBlocks, MalformedFilesFailWithAClearReason)
{
    const QByteArray key(32, 'k');
    const QByteArray salt(16, 's');
    const QByteArray iv(16, 'i');
    auto b64 = [](const QByteArray& bytes) {
        QByteArray out;
        appendBase64(out, bytes);
        return out.toStdString();
    };
    auto file = [&](const QByteArray& rawCipher, const std::string& extra = {}) {
        return QByteArray::fromStdString(R"({"data":")" + b64(rawCipher) + R"(","iv":")" + b64(iv) + R"(","salt":")"
                                         + b64(salt) + "\"" + extra + "}");
    };
    auto padAndEncrypt = [&](const QByteArray& plain) {
        QByteArray padded = plain;
        const int n = 16 - int(plain.size() % 16);
        padded.append(n, char(n));
        return aesCbcEncrypt(padded, key, iv);
    };
    const QByteArray goodCipher = padAndEncrypt("fine");
    const std::string data = b64(goodCipher), ivText = b64(iv), saltText = b64(salt);

    struct Case {
        const char* what;
        QByteArray text;
        const char* error; // a part of the message
        bool keyDerived;
    } cases[] = {
        {"empty file", "", "not valid JSON", false},
        {"not JSON", "data=abc", "not valid JSON", false},
        {"truncated JSON", file(goodCipher).chopped(1), "not valid JSON", false},
        {"not UTF-8", QByteArray("{\"data\":\"\xff\"}"), "not valid JSON", false},
        {"array", "[\"data\",\"iv\",\"salt\"]", "not a JSON object", false},
        {"string", "\"data\"", "not a JSON object", false},
        {"no salt", QByteArray::fromStdString(R"({"data":")" + data + R"(","iv":")" + ivText + "\"}"),
         "member \"salt\" is missing", false},
        {"salt is a number", QByteArray::fromStdString(R"({"data":")" + data + R"(","iv":")" + ivText + R"(","salt":5})"),
         "member \"salt\" is not a string", false},
        {"salt not Base64", QByteArray::fromStdString(R"({"data":")" + data + R"(","iv":")" + ivText + R"(","salt":"c2FsdA"})"),
         "invalid Base64 in \"salt\"", false},
        {"no data", QByteArray::fromStdString(R"({"iv":")" + ivText + R"(","salt":")" + saltText + "\"}"),
         "member \"data\" is missing", true},
        {"data is an array", QByteArray::fromStdString(R"({"data":[],"iv":")" + ivText + R"(","salt":")" + saltText + "\"}"),
         "member \"data\" is not a string", true},
        {"no iv", QByteArray::fromStdString(R"({"data":")" + data + R"(","salt":")" + saltText + "\"}"),
         "member \"iv\" is missing", true},
        {"iv is null", QByteArray::fromStdString(R"({"data":")" + data + R"(","iv":null,"salt":")" + saltText + "\"}"),
         "member \"iv\" is not a string", true},
        {"data not Base64", QByteArray::fromStdString(R"({"data":"@@@@","iv":")" + ivText + R"(","salt":")" + saltText + "\"}"),
         "invalid Base64 in \"data\"", true},
        {"data with line breaks",
         QByteArray::fromStdString(R"({"data":")" + data.substr(0, 12) + "\\n" + data.substr(12) + R"(","iv":")" + ivText
                                   + R"(","salt":")" + saltText + "\"}"),
         "invalid Base64 in \"data\"", true},
        {"iv not canonical", QByteArray::fromStdString(R"({"data":")" + data + R"(","iv":"aWlpaWlpaWlpaWlpaWlpaQ","salt":")" + saltText + "\"}"),
         "invalid Base64 in \"iv\"", true},
        {"iv of 15 bytes", QByteArray::fromStdString(R"({"data":")" + data + R"(","iv":")" + b64(iv.left(15)) + R"(","salt":")" + saltText + "\"}"),
         "iv is not 16 bytes", true},
        {"iv of 17 bytes", QByteArray::fromStdString(R"({"data":")" + data + R"(","iv":")" + b64(iv + 'x') + R"(","salt":")" + saltText + "\"}"),
         "iv is not 16 bytes", true},
        {"empty data", file(QByteArray()), "data is empty", true},
        {"data of 15 bytes", file(goodCipher.left(15)), "not a multiple of 16", true},
        {"data of 17 bytes", file(goodCipher + 'x'), "not a multiple of 16", true},
        {"last byte 0", file(aesCbcEncrypt(QByteArray(15, 'a') + '\0', key, iv)), "bad padding", true},
        {"last byte 20", file(aesCbcEncrypt(QByteArray(31, 'a') + '\x14', key, iv)), "bad padding", true},
        {"pad bytes differ", file(aesCbcEncrypt(QByteArray(13, 'a') + "\x03\x02\x03", key, iv)), "bad padding", true},
        {"damaged cipher text", file(goodCipher.left(15) + char(goodCipher[15] ^ 1)), "bad padding", true},
        {"invalid UTF-8", file(padAndEncrypt("ok \xc3\x28")), "not valid UTF-8", true},
        {"surrogate", file(padAndEncrypt("\xed\xa0\x80")), "not valid UTF-8", true},
        {"overlong", file(padAndEncrypt("\xc0\xaf")), "not valid UTF-8", true},
    };
    for (const Case& c : cases) {
        bool derived = false;
        try {
            decryptNotesFile(c.text, [&](const NotesKeyParameters& p) {
                derived = true;
                EXPECT_EQ(p.salt, salt) << c.what;
                return key;
            });
            ADD_FAILURE() << c.what << ": accepted";
        } catch (const NotesFileError& e) {
            EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << c.what << ": " << e.what();
        }
        EXPECT_EQ(derived, c.keyDerived) << c.what;
    }
    // The well-formed base of the table does load.
    EXPECT_EQ(decryptNotesFile(file(goodCipher), [&](const NotesKeyParameters&) { return key; }), QStringLiteral("fine"));
}

TEST(NotesFileBlocks, ReaderToleratesOrderWhiteSpaceEscapesAndExtraMembers)
{
    const QByteArray salt(16, 's');
    const QByteArray key(32, 'k');
    const QString document = QStringLiteral("Grüße");
    const auto json = nlohmann::json::parse(encryptNotesDocument(document, {{1, salt, 0}, key}).toStdString());
    const std::string data = json["data"], iv = json["iv"], saltText = json["salt"];
    // JSON escapes inside the Base64 text: "\/" and a \u escape.
    std::string escapedData = "\\u00" + QByteArray(1, data[0]).toHex().toStdString();
    for (size_t i = 1; i < data.size(); ++i)
        escapedData += data[i] == '/' ? std::string("\\/") : std::string(1, data[i]);

    const std::string variants[] = {
        R"({"salt":")" + saltText + R"(","iv":")" + iv + R"(","data":")" + data + "\"}",
        "\n{ \"iv\" : \"" + iv + "\" ,\r\n\t\"data\":\n\"" + data + "\",  \"salt\" :\"" + saltText + "\" }\n",
        R"({"version":2,"data":")" + data + R"(","note":{"data":"x"},"iv":")" + iv + R"(","salt":")" + saltText
            + R"(","list":[1,2,null]})",
        R"({"data":")" + escapedData + R"(","iv":")" + iv + R"(","salt":")" + saltText + "\"}",
    };
    for (const std::string& text : variants) {
        EXPECT_EQ(decryptNotesFile(QByteArray::fromStdString(text), [&](const NotesKeyParameters&) { return key; }), document)
            << text;
    }
}

TEST_F(NotesFileTest, LoadReportsTheKeyOnlyOnceTheSaltWasRead)
{
    ASSERT_TRUE(saveNotesFile(path("notes.ksvn"), kKeyText, QStringLiteral("x")).ok);
    auto json = nlohmann::json::parse(readFile(path("notes.ksvn")).toStdString());

    auto noSalt = json;
    noSalt.erase("salt");
    writeFile(path("no-salt.ksvn"), QByteArray::fromStdString(noSalt.dump()));
    const LoadResult r1 = loadNotesFile(path("no-salt.ksvn"), kKeyText);
    EXPECT_EQ(r1.status, LoadResult::Failed);
    EXPECT_FALSE(r1.key.has_value());
    EXPECT_EQ(r1.error, QStringLiteral("member \"salt\" is missing"));

    auto noData = json;
    noData.erase("data");
    writeFile(path("no-data.ksvn"), QByteArray::fromStdString(noData.dump()));
    const LoadResult r2 = loadNotesFile(path("no-data.ksvn"), kKeyText);
    EXPECT_EQ(r2.status, LoadResult::Failed);
    ASSERT_TRUE(r2.key.has_value());
    EXPECT_EQ(*r2.key, CryptoService().deriveKey(kKeyText, *decodeBase64Strict(json["salt"].get<std::string>())));

    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.ksvn")));
    const LoadResult r3 = loadNotesFile(path("folder.ksvn"), kKeyText);
    EXPECT_EQ(r3.status, LoadResult::Failed);
    EXPECT_FALSE(r3.error.isEmpty());
}

// ---- Saving: failures -------------------------------------------

TEST_F(NotesFileTest, FailedWriteIsReportedAndChangesNothing)
{
    writeFile(path("plain-file"), "not a folder");
    const SaveResult underFile = saveNotesFile(path("plain-file/notes.ksvn"), kKeyText, QStringLiteral("x"));
    EXPECT_FALSE(underFile.ok);
    EXPECT_TRUE(underFile.error.startsWith(QStringLiteral("cannot write the file"))) << underFile.error.toStdString();
    EXPECT_EQ(underFile.key.size(), 32); // the derivation ran before the write failed
    EXPECT_EQ(readFile(path("plain-file")), QByteArray("not a folder"));

    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("taken.ksvn/inner")));
    const SaveResult onFolder = saveNotesFile(path("taken.ksvn"), kKeyText, QStringLiteral("x"));
    EXPECT_FALSE(onFolder.ok);
    EXPECT_FALSE(onFolder.error.isEmpty());
    EXPECT_TRUE(QFileInfo(path("taken.ksvn/inner")).isDir());

    // No temporary file is left behind by a failed save.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size(), 2);
}
