// The notes file reader on arbitrary file texts, in both versions: the
// compact forms and the general JSON parse, strict Base64, the MAC check, the
// decryption and strict UTF-8.
//
// Checks beyond "no crash, no undefined behaviour, no leak":
//  - only NotesFileError leaves the reader;
//  - the key function runs at most once, and exactly once on success;
//  - the caller's buffer is never written to;
//  - the same text with a blank in front (which forces the general JSON
//    parse) gives the same outcome;
//  - a document that was read is valid Unicode and survives encryption and
//    reading again unchanged, in the version it was read from.
#include "core/crypto/crypto_service.h"
#include "core/notesfile/notes_file.h"
#include "fuzz_notes_key.h"
#include "fuzz_support.h"

using namespace kestrova;
using namespace kestrova::fuzz;

namespace {

struct Outcome {
    bool ok = false;
    QString document;
    QString error;
    int keyCalls = 0;
    int version = 0;

    bool operator==(const Outcome&) const = default;
};

Outcome readNotes(const QByteArray& text)
{
    Outcome o;
    try {
        o.document = decryptNotesFile(
            text,
            [&](const NotesKeyParameters& p) {
                ++o.keyCalls;
                return p.version == NotesFileV2::kVersion ? cheapNotesKeyMaterial(p.salt, p.iterations)
                                                          : cheapNotesKey(p.salt);
            },
            &o.version);
        o.ok = true;
    } catch (const NotesFileError& e) {
        o.error = QString::fromUtf8(e.what());
    }
    return o;
}

QString describe(const Outcome& o)
{
    return QStringLiteral("ok=%1 keyCalls=%2 error=%3 document(%4 units)")
        .arg(o.ok)
        .arg(o.keyCalls)
        .arg(o.error)
        .arg(o.document.size());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    silenceQtMessages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));

    const QByteArray kept = input;
    const Outcome handedOver = readNotes(kept);
    KESTROVA_FUZZ_CHECK(handedOver.keyCalls <= 1, describe(handedOver));
    KESTROVA_FUZZ_CHECK(!handedOver.ok || handedOver.keyCalls == 1, describe(handedOver));
    KESTROVA_FUZZ_CHECK(kept == QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)),
                        QStringLiteral("the caller's buffer was changed"));

    // A leading blank is valid JSON white space but not the compact form (it
    // goes after a byte order mark, which the JSON reader skips only at the
    // very start).
    QByteArray spaced = input;
    spaced.insert(input.startsWith("\xEF\xBB\xBF") ? 3 : 0, ' ');
    const Outcome parsed = readNotes(spaced);
    KESTROVA_FUZZ_CHECK(parsed.ok == handedOver.ok && parsed.document == handedOver.document
                            && parsed.keyCalls == handedOver.keyCalls,
                        describe(parsed) + u'\n' + describe(handedOver));

    if (handedOver.ok) {
        const QString& document = handedOver.document;
        KESTROVA_FUZZ_CHECK(QString::fromUtf8(document.toUtf8()) == document,
                            QStringLiteral("the document is not valid Unicode"));
        const QByteArray salt(CryptoService::kSaltLength, '\x5a');
        const Outcome again = readNotes(
            handedOver.version == NotesFileV2::kVersion
                ? encryptNotesDocument(document, {{NotesFileV2::kVersion, salt, NotesFileV2::kIterations},
                                                  cheapNotesKeyMaterial(salt, NotesFileV2::kIterations)})
                : encryptNotesDocument(document, {{1, salt, 0}, cheapNotesKey(salt)}));
        KESTROVA_FUZZ_CHECK(again.ok && again.document == document && again.version == handedOver.version,
                            describe(again));
    }
    return 0;
}
