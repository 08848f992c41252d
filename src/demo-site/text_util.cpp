/*
 * Turns submitted texts into the forms the demo site needs: escaped HTML, plain text, slugs and
 * Base64, plus a UTC time stamp. The functions share no changing state, so they can be called in
 * any order. renderContent and renderExcerpt send their text through renderTitle before adding
 * markup of their own. makeSlug chains the code point helpers: decodeUtf8 reads a character,
 * isSeparator and toLowerCodePoint judge and map it, and appendUtf8 turns it back into bytes.
 */
#include "text_util.h"

#include <regex>

#include <cctype>
#include <cstdint>
#include <ctime>
#include <sstream>
#include <vector>

namespace demo {
namespace {

// Does no checking of its own: callers must pass a code point up to 0x10FFFF that is no surrogate.
// 0xE9 gives 0xC0 | 3 = 0xC3 and 0x80 | 0x29 = 0xA9.
void appendUtf8(std::string& out, uint32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Decodes one UTF-8 sequence at s[i]. Returns its length, or 0 when the bytes
// there are not a well-formed sequence.
size_t decodeUtf8(const std::string& s, size_t i, uint32_t& cp)
{
    const auto b0 = static_cast<unsigned char>(s[i]);
    size_t len;
    uint32_t min;
    // 0xC0 and 0xC1 could only start overlong forms, and 0xF5 up would exceed 0x10FFFF, so none is
    // accepted. min is the smallest value that needs the length.
    if (b0 >= 0xC2 && b0 <= 0xDF) { len = 2; cp = b0 & 0x1F; min = 0x80; }
    else if (b0 >= 0xE0 && b0 <= 0xEF) { len = 3; cp = b0 & 0x0F; min = 0x800; }
    else if (b0 >= 0xF0 && b0 <= 0xF4) { len = 4; cp = b0 & 0x07; min = 0x10000; }
    else return 0;
    if (i + len > s.size())
        return 0;
    for (size_t k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (b & 0x3F);
    }
    // Catches what the lead byte cannot show: 0xE0 0x80 0x80 has the right shape but yields 0,
    // below min 0x800. cp is already written by then, so callers must ignore it when 0 is
    // returned.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return len;
}

// Non-ASCII code points that separate words in a slug: Latin-1 controls,
// punctuation and symbols (except the letters ª µ º), × and ÷, general
// punctuation, currency signs, arrows, mathematical and technical symbols,
// box drawing, shapes, dingbats, CJK punctuation, small and full-width
// punctuation, the byte order mark and the emoji planes.
bool isSeparator(uint32_t cp)
{
    if (cp >= 0x80 && cp <= 0xBF)
        return cp != 0xAA && cp != 0xB5 && cp != 0xBA;
    if (cp == 0xD7 || cp == 0xF7)
        return true;
    struct Range { uint32_t lo, hi; };
    static constexpr Range ranges[] = {
        {0x2000, 0x206F}, {0x20A0, 0x20CF}, {0x2190, 0x23FF}, {0x2500, 0x27BF},
        {0x2900, 0x2BFF}, {0x3000, 0x303F}, {0xFE10, 0xFE1F}, {0xFE30, 0xFE6F},
        {0xFEFF, 0xFEFF}, {0xFF01, 0xFF0F}, {0xFF1A, 0xFF20}, {0xFF3B, 0xFF40},
        {0xFF5B, 0xFF65}, {0x1F000, 0x1FAFF},
    };
    for (const auto& r : ranges)
        if (cp >= r.lo && cp <= r.hi)
            return true;
    return false;
}

// Lower case of the capital letters of Latin-1, Latin Extended-A, Greek and
// Cyrillic (what mb_strtolower does for them); other code points unchanged.
uint32_t toLowerCodePoint(uint32_t cp)
{
    if (cp >= 0xC0 && cp <= 0xDE && cp != 0xD7)
        return cp + 0x20;
    if (cp >= 0x100 && cp <= 0x17F) {
        // These exceptions must come before the parity rule, which would turn 0x130 into 0x131 and
        // 0x178 into 0x179.
        if (cp == 0x130) return 0x69;   // İ -> i
        if (cp == 0x178) return 0xFF;   // Ÿ -> ÿ
        if (cp == 0x138 || cp == 0x149 || cp == 0x17F) return cp;
        // Capital and small letters alternate, with the capital on the even value except in these
        // two stretches: 0x100 becomes 0x101, but 0x139 becomes 0x13A.
        const bool oddCapitals = (cp >= 0x139 && cp <= 0x148) || (cp >= 0x179 && cp <= 0x17E);
        if (oddCapitals)
            return cp % 2 == 1 ? cp + 1 : cp;
        return cp % 2 == 0 ? cp + 1 : cp;
    }
    if (cp >= 0x391 && cp <= 0x3AB && cp != 0x3A2)
        return cp + 0x20;
    if (cp >= 0x410 && cp <= 0x42F)
        return cp + 0x20;
    if (cp >= 0x400 && cp <= 0x40F)
        return cp + 0x50;
    return cp;
}

std::vector<std::string> splitWords(const std::string& text)
{
    std::vector<std::string> words;
    std::istringstream in(text);
    std::string w;
    while (in >> w)
        words.push_back(w);
    return words;
}

} // namespace

std::string htmlEscape(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c;
        }
    }
    return out;
}

// Works in two passes, tags first and references second, so that a '<' decoded from "&lt;" is not
// mistaken for the start of a tag.
std::string htmlToPlainText(const std::string& html)
{
    std::string noTags;
    bool inTag = false;
    for (char c : html) {
        if (c == '<') inTag = true;
        else if (c == '>' && inTag) inTag = false;
        else if (!inTag) noTags += c;
    }
    static const struct { const char* name; uint32_t cp; } named[] = {
        {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''},
        {"nbsp", 0xA0}, {"hellip", 0x2026}, {"ndash", 0x2013}, {"mdash", 0x2014},
    };
    std::string out;
    for (size_t i = 0; i < noTags.size(); ++i) {
        if (noTags[i] == '&') {
            const size_t semi = noTags.find(';', i + 1);
            // Leaves room for nine characters between '&' and ';', enough for the names in the
            // table and for "#x10FFFF".
            if (semi != std::string::npos && semi - i <= 10) {
                const std::string name = noTags.substr(i + 1, semi - i - 1);
                uint32_t cp = 0;
                bool ok = false;
                if (name.size() > 1 && name[0] == '#') {
                    // stoul throws when no digits follow, as in "&#x;", and stops early in
                    // "&#12a;", which the used count exposes. Zero, surrogates and values above
                    // 0x10FFFF are refused, so appendUtf8 gets only what it can encode.
                    try {
                        size_t used = 0;
                        const bool hex = name[1] == 'x' || name[1] == 'X';
                        const unsigned long v = std::stoul(name.substr(hex ? 2 : 1), &used, hex ? 16 : 10);
                        ok = used == name.size() - (hex ? 2 : 1) && v > 0 && v <= 0x10FFFF
                             && !(v >= 0xD800 && v <= 0xDFFF);
                        cp = static_cast<uint32_t>(v);
                    } catch (const std::exception&) {
                        ok = false;
                    }
                } else {
                    for (const auto& e : named)
                        if (name == e.name) { cp = e.cp; ok = true; }
                }
                if (ok) {
                    appendUtf8(out, cp);
                    // The loop then steps past the semicolon. Decoded text is not scanned again,
                    // so "&amp;lt;" becomes "&lt;" and no more.
                    i = semi;
                    continue;
                }
            }
        }
        out += noTags[i];
    }
    return out;
}

// Leaves quotes alone, unlike htmlEscape, so the result suits element text but not attribute
// values.
std::string renderTitle(const std::string& title)
{
    std::string out;
    for (char c : title) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        default: out += c;
        }
    }
    return out;
}

std::string renderContent(const std::string& content)
{
    // Paragraphs are separated by blank lines; single line feeds become <br />.
    std::string text;
    // Without carriage returns, a blank line in CRLF text shows up as two adjacent line feeds.
    for (char c : content)
        if (c != '\r') text += c;
    std::string out;
    size_t pos = 0;
    // After the last piece pos lies beyond the size and the loop stops. For "a\n\n\nb" the second
    // piece is "\nb", which the trimming reduces to "b".
    while (pos <= text.size()) {
        size_t end = text.find("\n\n", pos);
        if (end == std::string::npos) end = text.size();
        std::string para = text.substr(pos, end - pos);
        while (!para.empty() && para.front() == '\n') para.erase(0, 1);
        while (!para.empty() && para.back() == '\n') para.pop_back();
        if (!para.empty()) {
            // Escaping has to precede the break tags, or their angle brackets would be escaped as
            // well.
            std::string html = renderTitle(para);
            std::string withBreaks;
            for (char c : html) {
                if (c == '\n') withBreaks += "<br />\n";
                else withBreaks += c;
            }
            out += "<p>" + withBreaks + "</p>\n";
        }
        pos = end + 2;
    }
    return out;
}

std::string renderExcerpt(const std::string& content)
{
    const auto words = splitWords(content);
    if (words.empty())
        return std::string();
    std::string text;
    const size_t n = words.size() < 55 ? words.size() : 55;
    for (size_t i = 0; i < n; ++i) {
        if (i) text += ' ';
        text += words[i];
    }
    // The marker is added after escaping so that its ampersand stays part of a reference. Exactly
    // 55 words get no marker.
    std::string out = "<p>" + renderTitle(text);
    if (words.size() > 55)
        out += " [&hellip;]";
    return out + "</p>\n";
}

std::string makeSlug(const std::string& s)
{
    static const char hex[] = "0123456789abcdef";
    std::string out;
    bool pendingHyphen = false;
    // A separator only sets the flag; the hyphen is written when the next kept character arrives.
    // Runs thus shrink to one hyphen and none lands at either end: " A -- b! " becomes "a-b".
    auto emitPending = [&] {
        if (pendingHyphen && !out.empty())
            out += '-';
        pendingHyphen = false;
    };
    for (size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            if (std::isalnum(c)) {
                emitPending();
                out += static_cast<char>(std::tolower(c));
            } else {
                pendingHyphen = true;
            }
            ++i;
            continue;
        }
        uint32_t cp = 0;
        const size_t len = decodeUtf8(s, i, cp);
        // A malformed byte is skipped alone, so decoding tries again at the very next byte.
        if (len == 0 || isSeparator(cp)) {
            pendingHyphen = true;
            i += len == 0 ? 1 : len;
            continue;
        }
        emitPending();
        std::string lowered;
        appendUtf8(lowered, toLowerCodePoint(cp));
        for (const char ch : lowered) {
            const auto b = static_cast<unsigned char>(ch);
            out += '%';
            out += hex[b >> 4];
            out += hex[b & 0xF];
        }
        i += len;
    }
    if (out.size() > 200) {
        // A literal percent sign is a separator, so '%' in out always starts a triple. One at
        // index 199 or 198 would lose digits, so the cut moves before it; one at 197 just fits.
        size_t cut = 200;
        // Do not split a "%xx" triple.
        if (out[cut - 1] == '%') cut -= 1;
        else if (out[cut - 2] == '%') cut -= 2;
        out.resize(cut);
        // The cut can expose a hyphen that stood inside the longer slug.
        while (!out.empty() && out.back() == '-')
            out.pop_back();
    }
    return out;
}

std::string base64Encode(const std::string& bytes)
{
    static const char abc[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        // Going through uint8_t keeps bytes from 0x80 up from being sign-extended into the
        // neighbouring bits.
        const uint32_t v = (uint32_t(uint8_t(bytes[i])) << 16) | (uint32_t(uint8_t(bytes[i + 1])) << 8)
                           | uint8_t(bytes[i + 2]);
        out += abc[v >> 18];
        out += abc[(v >> 12) & 63];
        out += abc[(v >> 6) & 63];
        out += abc[v & 63];
    }
    // One or two bytes are left. For the single byte "M", v is 0x4D0000, the indexes are 19 and
    // 16, and the result is "TQ==".
    if (i < bytes.size()) {
        uint32_t v = uint32_t(uint8_t(bytes[i])) << 16;
        if (i + 1 < bytes.size())
            v |= uint32_t(uint8_t(bytes[i + 1])) << 8;
        out += abc[v >> 18];
        out += abc[(v >> 12) & 63];
        out += i + 1 < bytes.size() ? abc[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

// out is filled group by group, so after a false return it can hold the groups before the bad one.
// Empty text succeeds with empty output. text and out must be different strings, because out is
// cleared first.
bool base64Decode(const std::string& text, std::string& out)
{
    auto value = [](char c) -> int {
        if (c >= 'A' && c <= 'Z') return c - 'A';
        if (c >= 'a' && c <= 'z') return c - 'a' + 26;
        if (c >= '0' && c <= '9') return c - '0' + 52;
        if (c == '+') return 62;
        if (c == '/') return 63;
        return -1;
    };
    out.clear();
    if (text.size() % 4 != 0)
        return false;
    for (size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        int v[4];
        int pads = 0;
        for (int k = 0; k < 4; ++k) {
            const char c = text[i + k];
            // Padding counts only in the last two places of the last group; elsewhere '=' goes to
            // value and fails. No ordinary character may follow a pad, so "TQ=A" is refused while
            // "TQ==" gives "M".
            if (c == '=' && last && k >= 2) {
                v[k] = 0;
                ++pads;
            } else {
                if (pads) return false;
                v[k] = value(c);
                if (v[k] < 0) return false;
            }
        }
        const uint32_t n = (uint32_t(v[0]) << 18) | (uint32_t(v[1]) << 12) | (uint32_t(v[2]) << 6) | uint32_t(v[3]);
        out += static_cast<char>(n >> 16);
        if (pads < 2) out += static_cast<char>((n >> 8) & 0xFF);
        if (pads < 1) out += static_cast<char>(n & 0xFF);
    }
    return true;
}

std::string nowIsoSeconds()
{
    const std::time_t t = std::time(nullptr);
    // gmtime_r fills this local tm instead of a static buffer shared between threads. The text
    // carries no zone mark.
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &tm);
    return buf;
}

} // namespace demo

namespace demo {

// Text at a '<' or '&' is copied verbatim only if a pattern matches there; otherwise that one
// character is escaped and scanning goes on with the next. An unlisted tag thus stays visible as
// text.
std::string safePostHtml(const std::string& html)
{
    // Only the closing a tag is listed here; an opening one has to match link, which admits the
    // href and nothing else.
    static const std::regex plainTag(R"re(^</?(p|blockquote|em|strong)>|^<br ?/?>|^</a>)re", std::regex::icase);
    static const std::regex link(R"re(^<a href="(https?://[^"<>]*)">)re", std::regex::icase);
    static const std::regex reference(R"re(^&(#[0-9]{1,7}|#[xX][0-9a-fA-F]{1,6}|[A-Za-z][A-Za-z0-9]{1,31});)re");
    std::string out;
    size_t i = 0;
    while (i < html.size()) {
        const char c = html[i];
        std::smatch m;
        // The match refers to characters inside rest, so rest must be a named string that lives as
        // long as m is read. A link tag longer than the 2100-character window finds no match and
        // is escaped.
        const std::string rest = c == '<' || c == '&' ? html.substr(i, 2100) : std::string();
        if (c == '<') {
            if (std::regex_search(rest, m, plainTag) || std::regex_search(rest, m, link)) {
                out += m.str(0);
                i += static_cast<size_t>(m.length(0));
            } else {
                out += "&lt;";
                ++i;
            }
        } else if (c == '&') {
            // Keeping an existing reference whole avoids escaping twice: "&amp;" stays, while "a &
            // b" becomes "a &amp; b".
            if (std::regex_search(rest, m, reference)) {
                out += m.str(0);
                i += static_cast<size_t>(m.length(0));
            } else {
                out += "&amp;";
                ++i;
            }
        } else if (c == '>') {
            out += "&gt;";
            ++i;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

} // namespace demo
