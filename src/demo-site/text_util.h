#pragma once
// Small text helpers of the demo site: HTML escaping, the WordPress-like
// renderings of submitted texts, slugs, Base64 and time stamps.
#include <string>

namespace demo {

// Escapes & < > " ' for use in HTML text and attribute values.
std::string htmlEscape(const std::string& text);

// Plain text of a rendered HTML fragment: tags removed, the common named
// entities and every numeric entity decoded. Used where a rendered title is
// shown again inside a page (and escaped afresh there).
std::string htmlToPlainText(const std::string& html);

// A post's rendered HTML made safe to show inside a page: the tags p, br,
// blockquote, em, strong, and a with an http(s) href in double quotes stay
// (without other attributes); every other "<" is escaped, and so is every
// "&" that starts no character reference.
std::string safePostHtml(const std::string& html);

// WordPress-style renderings of a submitted post's texts.
std::string renderTitle(const std::string& title);     // escaped text
std::string renderContent(const std::string& content); // <p>..</p>\n paragraphs, <br /> for single line feeds
std::string renderExcerpt(const std::string& content); // first 55 words, " [&hellip;]" when cut, in <p>..</p>\n

// Turns a text into a slug the way WordPress sanitises a title:
//  - ASCII letters and digits are kept, letters lower-cased;
//  - characters from U+0080 up that are letters (everything except the
//    punctuation, symbol and space blocks listed in the source) are kept,
//    lower-cased (Latin, Greek and Cyrillic capitals), as their UTF-8 octets
//    percent-encoded with lower-case hex digits, as WordPress stores them
//    ("Ü" -> "%c3%bc");
//  - every run of other characters (ASCII punctuation, blanks, "%", non-ASCII
//    punctuation and symbols, malformed UTF-8) becomes one hyphen;
//  - leading and trailing hyphens are dropped; the result is cut to 200
//    bytes (never inside an octet triple) like WordPress's column width.
// The result may be empty; the caller then falls back to the post id.
std::string makeSlug(const std::string& utf8);

std::string base64Encode(const std::string& bytes);
// Returns false on characters outside the standard alphabet or bad padding.
bool base64Decode(const std::string& text, std::string& out);

// "YYYY-MM-DDTHH:MM:SS" in UTC, the form of WordPress's date members.
std::string nowIsoSeconds();

} // namespace demo
