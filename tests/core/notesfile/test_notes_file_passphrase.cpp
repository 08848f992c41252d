// Notes files with a passphrase: format, authentication before decryption,
// the accepted iteration counts, and switching between the two versions.
#include "core/crypto/crypto_service.h"
#include "core/notesfile/notes_file.h"
#include "support/notes_file_fixture.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace kestrova;
using namespace kestrova::test;

namespace {

// The tests hand this text straight to save and load, so a renamed file is simulated by passing
// another text; the file itself never moves.
const QString kKeyText = QStringLiteral("k7notes.ksvn#Q");
const QString kPassphrase = QStringLiteral("geheim genug");
// Umlauts, a dash and an emoji outside the Basic Multilingual Plane put the text conversion to the
// test. The text must also stay long enough for the 48 bytes of cipher text that the byte-flip
// test asserts.
const QString kDocument = QStringLiteral("<div id=\"x\">Grüße aus Köln – 😀, drei Blöcke lang oder mehr</div> ");

// A file that cannot be opened gives a marker text, not an empty array, so a comparison with real
// content fails and shows why.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray("<unreadable>");
    return f.readAll();
}

// A failed ASSERT leaves only this helper, not the calling test. The file is closed when f goes
// out of scope, so the bytes are out before the caller loads them.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(bytes);
}

QByteArray base64(const QByteArray& bytes)
{
    return bytes.toBase64();
}

// The members of a version-2 file, decoded, to be changed and put back together.
struct V2Members {
    // These hold raw bytes; base64 exists only in the file text, which of() decodes and text()
    // encodes again.
    QByteArray salt, iv, data, mac;
    qint64 iter = 0;

    // Expects a complete version-2 text: malformed JSON makes parse() throw, and each member is
    // read without checking that it is there.
    static V2Members of(const QByteArray& fileText)
    {
        const auto json = nlohmann::json::parse(fileText.toStdString());
        auto bytes = [&](const char* m) {
            return QByteArray::fromBase64(QByteArray::fromStdString(json[m].get<std::string>()));
        };
        return {bytes("salt"), bytes("iv"), bytes("data"), bytes("mac"), json["iter"].get<qint64>()};
    }

    // Writes the members in the writer's own order and without white space, so an unchanged copy
    // gives back the saved file byte for byte. The version is always written as 2, as of() does
    // not keep it.
    QByteArray text() const
    {
        return R"({"v":2,"kdf":"PBKDF2-HMAC-SHA256","iter":)" + QByteArray::number(iter) + R"(,"salt":")" + base64(salt)
               + R"(","iv":")" + base64(iv) + R"(","data":")" + base64(data) + R"(","mac":")" + base64(mac) + "\"}";
    }
};

class PassphraseFileTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return dir.filePath(name); }

    // A saved version-2 file of kDocument and its key material.
    void saveV2()
    {
        const SaveResult saved = saveNotesFile(file, kKeyText, kDocument, kPassphrase);
        ASSERT_TRUE(saved.ok) << saved.error.toStdString();
        ASSERT_EQ(saved.version, 2);
        // Kept so that tests can open the file again without repeating the 600000 iterations.
        material = saved.key;
        fileText = readFile(file);
    }

    // Must be declared before file, whose initializer calls path() and so needs the directory to
    // exist already.
    QTemporaryDir dir;
    QString file = path(QStringLiteral("notes.ksvn"));
    QByteArray material;
    QByteArray fileText;
};

// The pointer must not be null, as rethrowing a null one is undefined. An exception not derived
// from std::exception passes through to the caller.
QString describe(const std::exception_ptr& e)
{
    try {
        std::rethrow_exception(e);
    } catch (const std::exception& x) {
        return QString::fromUtf8(x.what());
    }
}

} // namespace

TEST_F(PassphraseFileTest, WritesTheMembersInOrderAndLoadsOnlyWithThePassphrase)
{
    saveV2();
    // The lengths follow from base64: 22 characters and "==" are 16 bytes of salt or IV, 43
    // characters and "=" are 32 bytes of MAC.
    static const QRegularExpression format(QStringLiteral(
        R"(^\{"v":2,"kdf":"PBKDF2-HMAC-SHA256","iter":600000,"salt":"[A-Za-z0-9+/]{22}==","iv":"[A-Za-z0-9+/]{22}==",)"
        R"("data":"[A-Za-z0-9+/]+=*","mac":"[A-Za-z0-9+/]{43}="\}$)"));
    EXPECT_TRUE(format.match(QString::fromLatin1(fileText)).hasMatch()) << fileText.toStdString();
    EXPECT_EQ(material.size(), 64);

    const LoadResult loaded = loadNotesFile(file, kKeyText, kPassphrase);
    ASSERT_EQ(loaded.status, LoadResult::Loaded) << loaded.error.toStdString();
    EXPECT_EQ(loaded.document, kDocument);
    EXPECT_EQ(loaded.version, 2);

    struct Case {
        const char* what;
        QString keyText;
        std::optional<QString> passphrase;
        LoadResult::Status status;
    };
    // A missing or empty passphrase is told apart from a wrong one. Another key text leads to
    // another key, which looks just like a wrong passphrase, hence the same status for the renamed
    // file.
    const Case cases[] = {
        {"no passphrase", kKeyText, std::nullopt, LoadResult::PassphraseNeeded},
        {"empty passphrase", kKeyText, QString(), LoadResult::PassphraseNeeded},
        {"wrong passphrase", kKeyText, QStringLiteral("geheim genau"), LoadResult::PassphraseWrong},
        {"passphrase of another case", kKeyText, QStringLiteral("Geheim genug"), LoadResult::PassphraseWrong},
        {"file renamed", QStringLiteral("k7other.ksvn#Q"), kPassphrase, LoadResult::PassphraseWrong},
    };
    for (const Case& c : cases) {
        const LoadResult r = loadNotesFile(file, c.keyText, c.passphrase);
        EXPECT_EQ(r.status, c.status) << c.what << ": " << r.error.toStdString();
        // The version is reported even when the load fails, so a caller can tell what kind of file
        // it could not open.
        EXPECT_EQ(r.version, 2) << c.what;
        EXPECT_TRUE(r.document.isEmpty()) << c.what;
        EXPECT_FALSE(r.error.isEmpty()) << c.what;
        // A key comes back for a wrong passphrase too, so its presence does not mean that the file
        // was opened.
        EXPECT_EQ(r.key.has_value(), c.status == LoadResult::PassphraseWrong) << c.what;
    }
    EXPECT_EQ(readFile(file), fileText); // nothing was written
}

// Every changed byte of IV, cipher text or MAC is caught by the MAC before
// decryption: a change in the last block would otherwise give bad padding,
// one elsewhere garbled text, and both other errors.
TEST_F(PassphraseFileTest, AnyChangedByteOfIvDataOrMacFailsBeforeDecryption)
{
    saveV2();
    const V2Members original = V2Members::of(fileText);
    // Three blocks of 16 bytes at least, so that the flips below reach a first, a middle and a
    // last block.
    ASSERT_GE(original.data.size(), 48);
    // Without an exact round trip, a failure below could come from the rebuilt text and not from
    // the one changed byte.
    ASSERT_EQ(original.text(), fileText);

    int derivations = 0;
    // Returns what decryption threw, or null if it succeeded. While salt and count are unchanged
    // the callback returns the saved key: 16 IV, 48 data and 32 MAC bytes with two flips each are
    // at least 192 attempts, far too many to derive a key for each.
    auto attempt = [&](const QByteArray& text) -> std::exception_ptr {
        try {
            decryptNotesFile(text, [&](const NotesKeyParameters& p) {
                // This ends up in the catch below like any other exception and is then reported,
                // as it is not a PassphraseMismatchError.
                if (p.version != NotesFileV2::kVersion)
                    throw std::logic_error("not version 2");
                ++derivations;
                return p.salt == original.salt && p.iterations == original.iter
                           ? material
                           : deriveNotesKeyV2(kKeyText, kPassphrase, p.salt, p.iterations);
            });
        } catch (...) {
            return std::current_exception();
        }
        return nullptr;
    };

    // The salt is left out here because changing it needs a new derivation; it gets a single case
    // further down.
    for (QByteArray V2Members::*member : {&V2Members::iv, &V2Members::data, &V2Members::mac}) {
        for (qsizetype i = 0; i < (original.*member).size(); ++i) {
            // The lowest and the highest bit. XOR with a nonzero value always changes the byte,
            // whatever it held.
            for (const char flip : {char(0x01), char(0x80)}) {
                // A fresh copy each time, so exactly one byte differs from the saved file.
                V2Members changed = original;
                (changed.*member)[i] = char((changed.*member)[i] ^ flip);
                const std::exception_ptr e = attempt(changed.text());
                ASSERT_TRUE(e) << "byte " << i << " was not noticed";
                try {
                    std::rethrow_exception(e);
                } catch (const PassphraseMismatchError&) {
                } catch (...) {
                    // Does not stop the test, so one run lists every byte that raised the wrong
                    // error.
                    ADD_FAILURE() << "byte " << i << ": " << describe(e).toStdString();
                }
            }
        }
    }

    // The salt and the iteration count change the key, and so the MAC.
    V2Members otherSalt = original;
    otherSalt.salt[3] = char(otherSalt.salt[3] ^ 0x10);
    V2Members otherIter = original;
    // One more than the saved count and still within the accepted range, so the file gets as far
    // as the derivation and fails at the MAC, not at the range check.
    otherIter.iter = 600001;
    for (const V2Members& changed : {otherSalt, otherIter}) {
        const std::exception_ptr e = attempt(changed.text());
        ASSERT_TRUE(e);
        EXPECT_THROW(std::rethrow_exception(e), PassphraseMismatchError);
    }

    // A cut-off or extended cipher text, a MAC of the wrong length.
    V2Members shorter = original;
    // A whole block goes, so the length stays a multiple of 16 and does not itself give the cut
    // away.
    shorter.data.chop(16);
    V2Members shortMac = original;
    shortMac.mac.chop(1);
    EXPECT_THROW(std::rethrow_exception(attempt(shorter.text())), PassphraseMismatchError);
    EXPECT_THROW(std::rethrow_exception(attempt(shortMac.text())), NotesFileError);

    // Opening the unchanged file shows that the failures above came from the changes and not from
    // attempt() itself, and that one opening asks for the key exactly once.
    derivations = 0;
    EXPECT_FALSE(attempt(original.text())) << "the unchanged file must still open";
    EXPECT_EQ(derivations, 1);
}

TEST_F(PassphraseFileTest, IterationCountOutsideTheRangeFailsBeforeAnyDerivation)
{
    saveV2();
    const std::string text = fileText.toStdString();
    struct Case {
        const char* iter;
        bool accepted;
    };
    // The values go in as raw JSON, so types are tested as well as limits: 6e5 equals 600000 but
    // is parsed as a floating-point number and refused. 18446744073709551615 would become -1 if it
    // were forced into a signed 64-bit integer.
    const Case cases[] = {
        {"100000", true},  {"99999", false},  {"10000001", false}, {"0", false},
        {"-600000", false}, {"6e5", false},   {"600000.5", false}, {"\"600000\"", false},
        {"18446744073709551615", false},      {"null", false},
    };
    for (const Case& c : cases) {
        std::string changed = text;
        // The first match is the count itself, since "iter" stands before the base64 members,
        // which could contain the same digits by chance.
        changed.replace(changed.find("600000"), 6, c.iter);
        int derivations = 0;
        auto run = [&] {
            return decryptNotesFile(QByteArray::fromStdString(changed), [&](const NotesKeyParameters& p) {
                ++derivations;
                return deriveNotesKeyV2(kKeyText, kPassphrase, p.salt, p.iterations);
            });
        };
        if (c.accepted) {
            // The right key for 100000 iterations still fails the MAC made with 600000.
            EXPECT_THROW(run(), PassphraseMismatchError) << c.iter;
            EXPECT_EQ(derivations, 1) << c.iter;
        } else {
            EXPECT_THROW(run(), NotesFileError) << c.iter;
            // The count comes from the file, so it has to be refused before it can set the cost of
            // a derivation.
            EXPECT_EQ(derivations, 0) << c.iter;
        }
    }
    // A file made with the lowest accepted count opens.
    V2Members low = V2Members::of(fileText);
    low.iter = 100000;
    // Salt and count must be the same here as in the parameters written below, because the reader
    // derives its key from what the file states.
    const QByteArray lowMaterial = deriveNotesKeyV2(kKeyText, kPassphrase, low.salt, 100000);
    writeFile(file, encryptNotesDocument(kDocument, {{NotesFileV2::kVersion, low.salt, 100000}, lowMaterial}));
    const LoadResult loaded = loadNotesFile(file, kKeyText, kPassphrase);
    ASSERT_EQ(loaded.status, LoadResult::Loaded) << loaded.error.toStdString();
    EXPECT_EQ(loaded.document, kDocument);
}

TEST_F(PassphraseFileTest, SetAndRemoveRoundTripAndAVersionOneFileStaysVersionOne)
{
    ASSERT_TRUE(saveNotesFile(file, kKeyText, kDocument).ok);
    const QByteArray v1 = readFile(file);
    ASSERT_TRUE(v1.startsWith("{\"data\":\""));
    LoadResult r = loadNotesFile(file, kKeyText);
    ASSERT_EQ(r.status, LoadResult::Loaded);
    EXPECT_EQ(r.version, 1);
    // A passphrase given for a version-1 file changes nothing.
    r = loadNotesFile(file, kKeyText, kPassphrase);
    ASSERT_EQ(r.status, LoadResult::Loaded);
    EXPECT_EQ(r.version, 1);

    // Saved again without a passphrase: version 1, as before.
    SaveResult saved = saveNotesFile(file, kKeyText, r.document + QStringLiteral("x"));
    ASSERT_TRUE(saved.ok);
    EXPECT_EQ(saved.version, 1);
    // A version-1 key has 32 bytes, against 64 for version 2.
    EXPECT_EQ(saved.key.size(), 32);
    EXPECT_TRUE(readFile(file).startsWith("{\"data\":\""));

    // Set: version 2, opens with the passphrase only.
    saved = saveNotesFile(file, kKeyText, kDocument, kPassphrase);
    ASSERT_TRUE(saved.ok);
    EXPECT_TRUE(readFile(file).startsWith("{\"v\":2,"));
    EXPECT_EQ(loadNotesFile(file, kKeyText).status, LoadResult::PassphraseNeeded);
    r = loadNotesFile(file, kKeyText, kPassphrase);
    ASSERT_EQ(r.status, LoadResult::Loaded);
    EXPECT_EQ(r.document, kDocument);

    // Remove: version 1 again, opens without.
    saved = saveNotesFile(file, kKeyText, r.document);
    // Saving without a passphrase is all that removing it takes; the old one is not asked for when
    // the version-2 file is replaced.
    ASSERT_TRUE(saved.ok);
    r = loadNotesFile(file, kKeyText);
    ASSERT_EQ(r.status, LoadResult::Loaded);
    EXPECT_EQ(r.version, 1);
    EXPECT_EQ(r.document, kDocument);

    // An empty passphrase is no passphrase to save with.
    saved = saveNotesFile(file, kKeyText, kDocument, QString());
    EXPECT_FALSE(saved.ok);
    EXPECT_EQ(loadNotesFile(file, kKeyText).status, LoadResult::Loaded);
}

TEST_F(PassphraseFileTest, ReaderToleratesOrderAndWhiteSpaceButChecksKdf)
{
    saveV2();
    const V2Members m = V2Members::of(fileText);
    // The order is reversed, white space is added and an unknown member "x" is put in. That this
    // still opens means the MAC does not depend on how the JSON is laid out.
    const QByteArray loose = "{ \"mac\" : \"" + base64(m.mac) + "\",\n \"data\":\"" + base64(m.data) + "\", \"iv\":\""
                             + base64(m.iv) + "\", \"salt\":\"" + base64(m.salt)
                             + "\", \"iter\": 600000, \"kdf\": \"PBKDF2-HMAC-SHA256\", \"v\": 2, \"x\": [1] }";
    writeFile(file, loose);
    LoadResult r = loadNotesFile(file, kKeyText, kPassphrase);
    ASSERT_EQ(r.status, LoadResult::Loaded) << r.error.toStdString();
    EXPECT_EQ(r.document, kDocument);

    QByteArray otherKdf = fileText;
    // Only the name changes, while salt, count and MAC stay valid, so the refusal can come from
    // nothing but the check of "kdf".
    otherKdf.replace("PBKDF2-HMAC-SHA256", "PBKDF2-HMAC-SHA1");
    writeFile(file, otherKdf);
    r = loadNotesFile(file, kKeyText, kPassphrase);
    EXPECT_EQ(r.status, LoadResult::Failed);
    EXPECT_FALSE(r.key.has_value());
}

TEST_F(PassphraseFileTest, OtherVersionsFailClearlyAndAreNeverWrittenOver)
{
    saveV2();
    // Only the integer 2 counts as version 2, not "2" or 2.0, and a stated 1 is refused as well.
    // The fifth text names its version last, so looking at the start is not enough; the sixth
    // lacks all other members, yet the error must still speak of the version.
    const QByteArray cases[] = {
        QByteArray(fileText).replace("\"v\":2", "\"v\":3"),
        QByteArray(fileText).replace("\"v\":2", "\"v\":1"),
        QByteArray(fileText).replace("\"v\":2", "\"v\":\"2\""),
        QByteArray(fileText).replace("\"v\":2", "\"v\":2.0"),
        "{\"iv\":\"" + base64(QByteArray(16, 'b')) + "\",\"data\":\"" + base64(QByteArray(16, 'a'))
            + "\",\"salt\":\"" + base64(QByteArray(16, 'c')) + "\",\"v\":7}",
        R"( {"v":12,"cipher":"something new"})",
    };
    for (const QByteArray& text : cases) {
        writeFile(file, text);
        const LoadResult r = loadNotesFile(file, kKeyText, kPassphrase);
        EXPECT_EQ(r.status, LoadResult::Failed) << text.toStdString();
        EXPECT_EQ(r.version, -1) << text.toStdString();
        EXPECT_TRUE(r.error.contains(QStringLiteral("version"))) << r.error.toStdString();
        EXPECT_FALSE(r.key.has_value());

        // Tried without and with a passphrase, as either kind of save has to look at the existing
        // file before replacing it.
        for (const std::optional<QString>& passphrase : {std::optional<QString>(), std::optional(kPassphrase)}) {
            const SaveResult saved = saveNotesFile(file, kKeyText, kDocument, passphrase);
            EXPECT_FALSE(saved.ok) << text.toStdString();
            EXPECT_EQ(readFile(file), text);
        }
    }
}

// One place picks the derivation from what the file says: the key text
// alone for version 1, key text and passphrase for version 2 (an empty
// passphrase counts as none), and a new file's version from the passphrase.
TEST(NotesFileKeysTest, DerivationFollowsTheFileAndTheNewFileFollowsThePassphrase)
{
    const QByteArray salt(16, 's');
    const NotesFileKeys plain(kKeyText);
    const NotesFileKeys empty(kKeyText, QString());
    const NotesFileKeys withPassphrase(kKeyText, kPassphrase);
    // The iteration count is 0 because the version-1 key is derived from key text and salt alone.
    const NotesKeyParameters v1{1, salt, 0};
    // The lowest count the reader accepts, which keeps the derivations in this test short.
    const NotesKeyParameters v2{NotesFileV2::kVersion, salt, 100000};

    const QByteArray v1Key = CryptoService().deriveKey(kKeyText, salt);
    EXPECT_EQ(plain.forFile(v1).key, v1Key);
    EXPECT_EQ(withPassphrase.forFile(v1).key, v1Key); // a version-1 file ignores the passphrase
    EXPECT_EQ(withPassphrase.forFile(v2).key, deriveNotesKeyV2(kKeyText, kPassphrase, salt, 100000));
    EXPECT_THROW(plain.forFile(v2), PassphraseRequiredError);
    EXPECT_THROW(empty.forFile(v2), PassphraseRequiredError);
    EXPECT_THROW(plain.forFile({3, salt, 0}), UnsupportedVersionError);

    // An empty passphrase gives a version-1 key here, whereas saveNotesFile() refuses to save with
    // one.
    const NotesFileKey newPlain = empty.forNewFile();
    EXPECT_EQ(newPlain.parameters.version, 1);
    // The salt is made inside forNewFile(), so the expected key can only be worked out from the
    // salt it returns.
    EXPECT_EQ(newPlain.key, CryptoService().deriveKey(kKeyText, newPlain.parameters.salt));
    const NotesFileKey newV2 = withPassphrase.forNewFile();
    EXPECT_EQ(newV2.parameters.version, NotesFileV2::kVersion);
    EXPECT_EQ(newV2.parameters.iterations, NotesFileV2::kIterations);
    EXPECT_EQ(newV2.parameters.salt.size(), 16);
    // Each new key gets its own salt; two random ones of 16 bytes are practically never equal.
    EXPECT_NE(newV2.parameters.salt, newPlain.parameters.salt);
    EXPECT_EQ(newV2.key.size(), NotesFileV2::kKeyMaterialLength);
}
