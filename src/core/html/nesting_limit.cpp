#include "core/html/nesting_limit.h"

#include <QByteArrayView>

#include <algorithm>
#include <string_view>
#include <vector>

namespace kestrova {
namespace {

using namespace std::string_view_literals;

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

bool isAsciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

template <std::size_t N>
bool isOneOf(std::string_view name, const std::string_view (&names)[N])
{
    return std::find(std::begin(names), std::end(names), name) != std::end(names);
}

// Elements that never hold content.
bool isVoid(std::string_view name)
{
    static const std::string_view names[] = {"area"sv,  "base"sv,    "basefont"sv, "bgsound"sv, "br"sv,
                                             "col"sv,   "embed"sv,   "frame"sv,    "hr"sv,      "image"sv,
                                             "img"sv,   "input"sv,   "keygen"sv,   "link"sv,    "meta"sv,
                                             "param"sv, "source"sv,  "track"sv,    "wbr"sv};
    return isOneOf(name, names);
}

// Elements whose content is text up to their end tag (outside SVG and MathML).
bool isRawText(std::string_view name)
{
    static const std::string_view names[] = {"script"sv,   "style"sv,    "xmp"sv,      "iframe"sv, "noembed"sv,
                                             "noframes"sv, "textarea"sv, "title"sv};
    return isOneOf(name, names);
}

// Start tags that close an open "p" (the parser closes it when it is in
// button scope, which it is when it is the innermost element). Only those
// that do so in every mode of the parser: "table" does not in quirks mode,
// "form" not while another form is open.
bool closesParagraph(std::string_view name)
{
    static const std::string_view names[] = {
        "address"sv, "article"sv, "aside"sv,      "blockquote"sv, "center"sv, "details"sv, "dir"sv,
        "div"sv,     "dl"sv,      "fieldset"sv,   "figcaption"sv, "figure"sv, "footer"sv,  "header"sv,
        "hgroup"sv,  "menu"sv,    "nav"sv,        "ol"sv,         "p"sv,      "section"sv, "summary"sv,
        "ul"sv,      "h1"sv,      "h2"sv,         "h3"sv,         "h4"sv,     "h5"sv,      "h6"sv,
        "pre"sv,     "listing"sv};
    return isOneOf(name, names);
}

// Start tags that leave SVG or MathML content for HTML, self-closing or not.
bool breaksOutOfForeign(std::string_view name)
{
    static const std::string_view names[] = {
        "b"sv,    "big"sv,  "blockquote"sv, "body"sv, "br"sv,     "center"sv, "code"sv, "dd"sv,     "div"sv,
        "dl"sv,   "dt"sv,   "em"sv,         "embed"sv, "h1"sv,    "h2"sv,     "h3"sv,   "h4"sv,     "h5"sv,
        "h6"sv,   "head"sv, "hr"sv,         "i"sv,    "img"sv,    "li"sv,     "listing"sv, "menu"sv, "meta"sv,
        "nobr"sv, "ol"sv,   "p"sv,          "pre"sv,  "ruby"sv,   "s"sv,      "small"sv, "span"sv,  "strong"sv,
        "strike"sv, "sub"sv, "sup"sv,       "table"sv, "tt"sv,    "u"sv,      "ul"sv,   "var"sv,    "font"sv};
    return isOneOf(name, names);
}

// Whether a start tag `name` closes the innermost open element `top` for
// certain.
bool startClosesTop(std::string_view name, std::string_view top)
{
    if (top == "p"sv)
        return closesParagraph(name);
    if (top == "li"sv)
        return name == "li"sv;
    if (top == "dd"sv || top == "dt"sv)
        return name == "dd"sv || name == "dt"sv;
    if (top == "option"sv)
        return name == "option"sv || name == "optgroup"sv;
    if (top == "td"sv || top == "th"sv)
        return name == "td"sv || name == "th"sv || name == "tr"sv;
    if (top == "tr"sv)
        return name == "tr"sv;
    return false;
}

struct Tag {
    std::string_view name; // lower case
    qsizetype end = -1;    // index just after its ">"; -1: the text ends inside the tag
    bool selfClosing = false;
};

class Scanner {
public:
    explicit Scanner(const QByteArray& text)
        : text_(text.constData(), std::size_t(text.size()))
    {
    }

    // The tag whose name starts at `at`; the name is lower-cased into `name`.
    Tag tag(qsizetype at, std::string& name) const
    {
        const qsizetype n = qsizetype(text_.size());
        qsizetype i = at;
        name.clear();
        while (i < n && !isSpace(text_[i]) && text_[i] != '/' && text_[i] != '>') {
            const char c = text_[i++];
            name += (c >= 'A' && c <= 'Z') ? char(c + 32) : c;
        }
        Tag t;
        t.name = name;
        // The attributes, as the tokenizer reads them: quoted values may
        // hold ">".
        while (i < n) {
            const char c = text_[i];
            if (isSpace(c)) {
                ++i;
            } else if (c == '>') {
                t.end = i + 1;
                return t;
            } else if (c == '/') {
                if (i + 1 < n && text_[i + 1] == '>') {
                    t.selfClosing = true;
                    t.end = i + 2;
                    return t;
                }
                ++i;
            } else {
                // A name (a leading "=" belongs to it), then perhaps a value.
                ++i;
                while (i < n && !isSpace(text_[i]) && text_[i] != '/' && text_[i] != '>' && text_[i] != '=')
                    ++i;
                while (i < n && isSpace(text_[i]))
                    ++i;
                if (i < n && text_[i] == '=') {
                    ++i;
                    while (i < n && isSpace(text_[i]))
                        ++i;
                    if (i < n && (text_[i] == '"' || text_[i] == '\'')) {
                        const std::size_t close = text_.find(text_[i], std::size_t(i + 1));
                        if (close == std::string_view::npos)
                            return t;
                        i = qsizetype(close) + 1;
                    } else {
                        while (i < n && !isSpace(text_[i]) && text_[i] != '>')
                            ++i;
                    }
                }
            }
        }
        return t;
    }

    // The index after the end of a text element's content: the start of its
    // end tag, or the end of the text.
    qsizetype rawTextEnd(qsizetype from, std::string_view name) const
    {
        std::size_t at = std::size_t(from);
        while ((at = text_.find("</"sv, at)) != std::string_view::npos) {
            const std::size_t after = at + 2 + name.size();
            if (after <= text_.size() && matchesName(at + 2, name)
                && (after == text_.size() || isSpace(text_[after]) || text_[after] == '/' || text_[after] == '>'))
                return qsizetype(at);
            at += 2;
        }
        return qsizetype(text_.size());
    }

    qsizetype find(std::string_view what, qsizetype from) const
    {
        const std::size_t at = text_.find(what, std::size_t(from));
        return at == std::string_view::npos ? -1 : qsizetype(at);
    }

    char at(qsizetype i) const { return i < qsizetype(text_.size()) ? text_[i] : '\0'; }
    qsizetype size() const { return qsizetype(text_.size()); }

private:
    bool matchesName(std::size_t at, std::string_view name) const
    {
        for (std::size_t k = 0; k < name.size(); ++k) {
            char c = text_[at + k];
            if (c >= 'A' && c <= 'Z')
                c = char(c + 32);
            if (c != name[k])
                return false;
        }
        return true;
    }

    std::string_view text_;
};

} // namespace

QByteArray limitHtmlNesting(QByteArray utf8, int maxDepth)
{
    const Scanner scan(utf8);
    std::vector<std::string> open;  // the elements counted as open, innermost last
    int foreign = 0;                // how many of them are svg or math
    std::vector<std::pair<qsizetype, qsizetype>> madeText; // [start, end) of the tags made text
    std::string name;
    const qsizetype n = scan.size();

    auto pop = [&] {
        if (open.back() == "svg"sv || open.back() == "math"sv)
            --foreign;
        open.pop_back();
    };

    qsizetype i = 0;
    while (i < n) {
        const qsizetype lt = scan.find("<"sv, i);
        if (lt < 0)
            break;
        const char next = scan.at(lt + 1);
        if (next == '!') {
            if (scan.at(lt + 2) == '-' && scan.at(lt + 3) == '-') {
                // "<!-->" and "<!--->" end at once, as the parser has it.
                const qsizetype close = scan.find("-->"sv, lt + 2);
                i = close < 0 ? n : close + 3;
            } else {
                const qsizetype close = scan.find(">"sv, lt + 2);
                i = close < 0 ? n : close + 1;
            }
        } else if (next == '?') {
            const qsizetype close = scan.find(">"sv, lt + 2);
            i = close < 0 ? n : close + 1;
        } else if (next == '/') {
            if (!isAsciiLetter(scan.at(lt + 2))) {
                const qsizetype close = scan.find(">"sv, lt + 2);
                i = close < 0 ? n : close + 1;
                continue;
            }
            const Tag t = scan.tag(lt + 2, name);
            if (t.end < 0)
                break;
            if (!open.empty() && open.back() == t.name)
                pop();
            i = t.end;
        } else if (isAsciiLetter(next)) {
            const Tag t = scan.tag(lt + 1, name);
            if (t.end < 0)
                break;
            i = t.end;
            if (foreign == 0 && name == "plaintext"sv)
                break; // the rest is text
            if (foreign == 0 && isRawText(t.name)) {
                i = scan.rawTextEnd(i, t.name);
                continue;
            }
            while (!open.empty() && startClosesTop(t.name, open.back()))
                pop();
            if (isVoid(t.name) || (t.selfClosing && foreign > 0 && !breaksOutOfForeign(t.name)))
                continue;
            if (int(open.size()) >= maxDepth) {
                madeText.push_back({lt, t.end});
                continue;
            }
            open.emplace_back(t.name);
            if (t.name == "svg"sv || t.name == "math"sv)
                ++foreign;
        } else {
            i = lt + 1;
        }
    }

    if (madeText.empty())
        return utf8;
    QByteArray out;
    out.reserve(utf8.size() + qsizetype(madeText.size()) * 3);
    qsizetype from = 0;
    for (const auto& [start, end] : madeText) {
        out.append(QByteArrayView(utf8).sliced(from, start - from));
        for (qsizetype k = start; k < end; ++k) {
            if (utf8[k] == '<')
                out.append("&lt;");
            else
                out.append(utf8[k]);
        }
        from = end;
    }
    out.append(QByteArrayView(utf8).sliced(from));
    return out;
}

} // namespace kestrova
