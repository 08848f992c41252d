/*
 * Builds the text before and after the cipher text of a notes file, and takes a whole file text
 * apart again. Reading first tries an exact match of the two compact forms and hands whatever does
 * not match to the JSON parser; the outcome lands in Parsed, where the accessors look at the
 * compact members before the JSON. Head and tail must stay byte for byte what matchCompactForm
 * expects, or written files would take the slower parse. Members are checked when asked for, not
 * on construction.
 */
#include "core/notesfile/notes_file_frame.h"

#include "core/json/json_depth.h"
#include "core/notesfile/base64.h"
#include "core/notesfile/notes_file_errors.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <optional>

namespace kestrova {
namespace {

// Stops right before the digits of the count. Writer and matcher share this text, so the two
// cannot drift apart.
constexpr std::string_view kV2Head = R"({"v":2,"kdf":"PBKDF2-HMAC-SHA256","iter":)";
// Must equal the name inside kV2Head, since member("kdf") answers with it for a compact file.
constexpr std::string_view kKdf = "PBKDF2-HMAC-SHA256";

[[noreturn]] void fail(const QString& message)
{
    throw NotesFileError(message);
}

// The members of a file in the writer's own compact form,
//   {"data":"B","iv":"B","salt":"B"}  or
//   {"v":2,"kdf":"PBKDF2-HMAC-SHA256","iter":N,"salt":"B","iv":"B","data":"B","mac":"B"}
// where every B is canonical Base64 and N is a whole number of at
// most 9 digits without a leading zero. Such a text is valid JSON whose
// string values are exactly the characters between the quotes, so it needs
// no general parse (which is slow for multi-megabyte strings).
struct CompactMembers {
    int version = 1;
    qint64 iterations = 0;
    // Views into the file text, not copies; mac stays empty for version 1.
    std::string_view data, iv, salt, mac;
};

// Reads a compact file text from the front: fixed texts, runs of Base64
// characters and digits.
struct CompactReader {
    std::string_view text;
    std::size_t at = 0;

    bool literal(std::string_view expected)
    {
        // `at` moves only over text that was found, so it never passes the end and substr cannot
        // throw. A mismatch leaves it where it was.
        if (text.substr(at, expected.size()) != expected)
            return false;
        at += expected.size();
        return true;
    }
    // A string member's value up to its closing quote, canonical Base64
    // (anything else is left to the JSON parser, and fails there).
    bool base64String(std::string_view& value)
    {
        const std::size_t end = text.find('"', at);
        if (end == std::string_view::npos)
            return false;
        value = text.substr(at, end - at);
        // Stops on the closing quote, not after it: the literal that follows begins with that
        // quote. An escaped quote would end the value in a backslash, which is not Base64.
        at = end;
        return isCanonicalBase64(value);
    }
    bool number(qint64& value)
    {
        const std::size_t start = at;
        // Ten digits are enough to see that nine were exceeded, and they cannot overflow a qint64.
        // "600000" gives 600000; "0600000" is refused below for its leading zero.
        while (at < text.size() && at - start < 10 && text[at] >= '0' && text[at] <= '9')
            value = value * 10 + (text[at++] - '0');
        const std::size_t digits = at - start;
        return digits > 0 && digits <= 9 && !(digits > 1 && text[start] == '0');
    }
    // The closing brace, and nothing after it.
    bool end() { return literal(R"("})") && at == text.size(); }
};

std::optional<CompactMembers> matchCompactForm(std::string_view text)
{
    CompactReader r{text};
    CompactMembers m;
    // A failed match consumes nothing, so the version 2 attempt still starts at the front.
    if (r.literal(R"({"data":")")) {
        if (r.base64String(m.data) && r.literal(R"(","iv":")") && r.base64String(m.iv)
            && r.literal(R"(","salt":")") && r.base64String(m.salt) && r.end())
            return m;
        return std::nullopt;
    }
    m.version = NotesFileV2::kVersion;
    if (r.literal(kV2Head) && r.number(m.iterations) && r.literal(R"(,"salt":")") && r.base64String(m.salt)
        && r.literal(R"(","iv":")") && r.base64String(m.iv) && r.literal(R"(","data":")")
        && r.base64String(m.data) && r.literal(R"(","mac":")") && r.base64String(m.mac) && r.end())
        return m;
    return std::nullopt;
}

// The version a parsed notes file declares: 1 without "v", 2 for "v":2;
// anything else throws UnsupportedVersionError.
int declaredVersion(const nlohmann::json& object)
{
    const auto it = object.find("v");
    if (it == object.end())
        return 1;
    // 2.0 is a floating-point number and "2" a string, so both are refused, as is an explicit 1:
    // version 1 is told only by the absence of "v".
    if (it->is_number_integer() && it->get<qint64>() == NotesFileV2::kVersion)
        return NotesFileV2::kVersion;
    // "v" can be a long string or a nested object; the cut keeps the message short.
    std::string shown = it->dump();
    if (shown.size() > 20)
        shown = shown.substr(0, 20) + "…";
    throw UnsupportedVersionError("notes file version " + shown + " is not supported by this program");
}

} // namespace

// With `compact` set, `json` stays null and must not be consulted.
struct NotesFileFrame::Parsed {
    std::optional<CompactMembers> compact;
    nlohmann::json json; // when the text is not in the compact form
};

QByteArray notesFileHead(const NotesKeyParameters& parameters, const QByteArray& iv)
{
    QByteArray head;
    // In version 1 the IV and salt follow the cipher text, so the head is constant and both are
    // left to notesFileTail.
    if (parameters.version != NotesFileV2::kVersion)
        return QByteArrayLiteral("{\"data\":\"");
    head.append(kV2Head.data(), qsizetype(kV2Head.size()));
    head.append(QByteArray::number(parameters.iterations));
    head.append(",\"salt\":\"");
    appendBase64(head, parameters.salt);
    head.append("\",\"iv\":\"");
    appendBase64(head, iv);
    head.append("\",\"data\":\"");
    return head;
}

QByteArray notesFileTail(const NotesKeyParameters& parameters, const QByteArray& iv, const QByteArray& mac)
{
    QByteArray tail;
    if (parameters.version == NotesFileV2::kVersion) {
        // The leading quote closes the "data" value that the head opened.
        tail.append("\",\"mac\":\"");
        appendBase64(tail, mac);
    } else {
        tail.append("\",\"iv\":\"");
        appendBase64(tail, iv);
        tail.append("\",\"salt\":\"");
        appendBase64(tail, parameters.salt);
    }
    tail.append("\"}");
    return tail;
}

NotesFileFrame::NotesFileFrame(QByteArrayView fileText)
    : parsed_(std::make_unique<Parsed>())
{
    const std::string_view text(fileText.data(), std::size_t(fileText.size()));
    parsed_->compact = matchCompactForm(text);
    if (parsed_->compact) {
        version_ = parsed_->compact->version;
        return;
    }
    nlohmann::json& json = parsed_->json;
    // The parser's exceptions are turned into NotesFileError here, so callers need not know the
    // JSON library.
    try {
        json = parseJsonWithDepthLimit(text);
    } catch (const nlohmann::json::parse_error& e) {
        fail(QStringLiteral("not valid JSON (at byte %1)").arg(e.byte));
    } catch (const nlohmann::json::out_of_range&) {
        fail(QStringLiteral("not valid JSON (a number out of range)"));
    } catch (const JsonTooDeepError& e) {
        fail(QStringLiteral("not a notes file: %1").arg(QLatin1String(e.what())));
    }
    if (!json.is_object())
        fail(QStringLiteral("not a JSON object"));
    version_ = declaredVersion(json);
}

// Defined here because unique_ptr needs the complete Parsed to delete it.
NotesFileFrame::~NotesFileFrame() = default;

std::string_view NotesFileFrame::member(const char* name) const
{
    if (const auto& c = parsed_->compact) {
        // As a string_view, so that == compares characters and not pointers.
        const std::string_view n(name);
        if (n == "data")
            return c->data;
        if (n == "iv")
            return c->iv;
        if (n == "salt")
            return c->salt;
        if (n == "mac" && c->version == NotesFileV2::kVersion)
            return c->mac;
        // Not stored by the matcher: a version 2 match already proved this name.
        if (n == "kdf" && c->version == NotesFileV2::kVersion)
            return kKdf;
        fail(QStringLiteral("member \"%1\" is missing").arg(QLatin1String(name)));
    }
    const auto it = parsed_->json.find(name);
    if (it == parsed_->json.end())
        fail(QStringLiteral("member \"%1\" is missing").arg(QLatin1String(name)));
    if (!it->is_string())
        fail(QStringLiteral("member \"%1\" is not a string").arg(QLatin1String(name)));
    // A reference into the JSON kept by parsed_, so the view stays valid as long as the frame; a
    // copied string would leave it dangling.
    return it->get_ref<const std::string&>();
}

QByteArray NotesFileFrame::base64Member(const char* name) const
{
    std::optional<QByteArray> bytes = decodeBase64Strict(member(name));
    if (!bytes)
        fail(QStringLiteral("invalid Base64 in \"%1\"").arg(QLatin1String(name)));
    return std::move(*bytes);
}

// A compact file needs no "kdf" check, as its head matched. Its count still passes the range check
// below, which also refuses a compact version 1 file, whose count is 0.
int NotesFileFrame::iterations() const
{
    qint64 iterations = 0;
    if (parsed_->compact) {
        iterations = parsed_->compact->iterations;
    } else {
        if (member("kdf") != kKdf)
            fail(QStringLiteral("unknown key derivation in \"kdf\""));
        const auto it = parsed_->json.find("iter");
        if (it == parsed_->json.end())
            fail(QStringLiteral("member \"iter\" is missing"));
        if (!it->is_number_integer())
            fail(QStringLiteral("member \"iter\" is not a whole number"));
        // Clamped before the conversion to signed: 18446744073709551615 would otherwise become -1
        // in the message. At 2^62 it is still far above the accepted range.
        iterations = it->is_number_unsigned() ? qint64(std::min<quint64>(it->get<quint64>(), quint64(1) << 62))
                                              : it->get<qint64>();
    }
    if (iterations < NotesFileV2::kMinIterations || iterations > NotesFileV2::kMaxIterations)
        fail(QStringLiteral("iteration count %1 is outside %2 to %3")
                 .arg(iterations)
                 .arg(NotesFileV2::kMinIterations)
                 .arg(NotesFileV2::kMaxIterations));
    // Fits, as the upper bound is 10000000.
    return int(iterations);
}

} // namespace kestrova
