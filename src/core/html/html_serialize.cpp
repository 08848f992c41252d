// HTML fragment serialization (the algorithm browsers use for innerHTML and
// outerHTML) over gumbo's tree, writing UTF-8 into one growing buffer.
#include "core/html/gumbo_tree.h"

#include <array>
#include <cstring>
#include <vector>

namespace kestrova::gumbo_tree {
namespace {

// Byte classes for the escaping loops: 0 = copy, 1 = end of text (NUL),
// 2 = replace, 3 = first byte of a possible U+00A0 (0xC2 0xA0).
constexpr std::array<unsigned char, 256> makeClasses(bool attributeMode)
{
    std::array<unsigned char, 256> t{};
    t[0] = 1;
    t['&'] = 2;
    if (attributeMode) {
        t['"'] = 2;
    } else {
        t['<'] = 2;
        t['>'] = 2;
    }
    t[0xC2] = 3;
    return t;
}
constexpr auto kTextClasses = makeClasses(false);
constexpr auto kAttributeClasses = makeClasses(true);

// Appends the NUL-terminated UTF-8 text `s`, escaped for text or attribute
// values.
void appendEscaped(const char* s, std::string& out, const std::array<unsigned char, 256>& classes)
{
    const char* run = s;
    const char* p = s;
    for (;;) {
        const unsigned char c = static_cast<unsigned char>(*p);
        const unsigned char k = classes[c];
        if (k == 0) {
            ++p;
            continue;
        }
        if (k == 1)
            break;
        if (k == 3) {
            if (static_cast<unsigned char>(p[1]) != 0xA0) {
                ++p;
                continue;
            }
            out.append(run, p - run);
            out.append("&nbsp;", 6);
            p += 2;
            run = p;
            continue;
        }
        out.append(run, p - run);
        switch (c) {
        case '&': out.append("&amp;", 5); break;
        case '<': out.append("&lt;", 4); break;
        case '>': out.append("&gt;", 4); break;
        case '"': out.append("&quot;", 6); break;
        }
        ++p;
        run = p;
    }
    out.append(run, p - run);
}

bool isVoidElement(const GumboNode* n)
{
    if (n->v.element.tag_namespace != GUMBO_NAMESPACE_HTML)
        return false;
    switch (n->v.element.tag) {
    case GUMBO_TAG_AREA: case GUMBO_TAG_BASE: case GUMBO_TAG_BASEFONT: case GUMBO_TAG_BGSOUND:
    case GUMBO_TAG_BR: case GUMBO_TAG_COL: case GUMBO_TAG_EMBED: case GUMBO_TAG_FRAME:
    case GUMBO_TAG_HR: case GUMBO_TAG_IMG: case GUMBO_TAG_INPUT: case GUMBO_TAG_KEYGEN:
    case GUMBO_TAG_LINK: case GUMBO_TAG_META: case GUMBO_TAG_PARAM: case GUMBO_TAG_SOURCE:
    case GUMBO_TAG_TRACK: case GUMBO_TAG_WBR:
        return true;
    default:
        return false;
    }
}

// Text children of these HTML elements are written as they stand. noscript
// is not among them: the parser reads documents with scripting disabled, so
// the text below a noscript element is ordinary text and must be escaped to
// read back the same.
bool holdsRawText(const GumboNode* n)
{
    if (n->v.element.tag_namespace != GUMBO_NAMESPACE_HTML)
        return false;
    switch (n->v.element.tag) {
    case GUMBO_TAG_STYLE: case GUMBO_TAG_SCRIPT: case GUMBO_TAG_XMP: case GUMBO_TAG_IFRAME:
    case GUMBO_TAG_NOEMBED: case GUMBO_TAG_NOFRAMES: case GUMBO_TAG_PLAINTEXT:
        return true;
    default:
        return false;
    }
}

void appendLowerAscii(const char* s, std::size_t n, std::string& out)
{
    const std::size_t at = out.size();
    out.append(s, n);
    for (std::size_t i = at; i < out.size(); ++i) {
        char& c = out[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
}

void appendStartTag(const GumboNode* n, std::string& out, std::string& scratch)
{
    out.push_back('<');
    out.append(localName(n, scratch));
    const GumboVector& attrs = n->v.element.attributes;
    for (unsigned i = 0; i < attrs.length; ++i) {
        const auto* a = static_cast<const GumboAttribute*>(attrs.data[i]);
        out.push_back(' ');
        appendAttributeName(a, out);
        out.append("=\"", 2);
        appendEscaped(a->value, out, kAttributeClasses);
        out.push_back('"');
    }
    out.push_back('>');
}

void appendEndTag(const GumboNode* n, std::string& out, std::string& scratch)
{
    out.append("</", 2);
    out.append(localName(n, scratch));
    out.push_back('>');
}

void appendLeaf(const GumboNode* n, const GumboNode* parent, std::string& out)
{
    switch (n->type) {
    case GUMBO_NODE_TEXT:
    case GUMBO_NODE_WHITESPACE:
    case GUMBO_NODE_CDATA:
        if (holdsRawText(parent))
            out.append(n->v.text.text);
        else
            appendEscaped(n->v.text.text, out, kTextClasses);
        break;
    case GUMBO_NODE_COMMENT:
        out.append("<!--", 4);
        out.append(n->v.text.text);
        out.append("-->", 3);
        break;
    default:
        break;
    }
}

// Serializes the children of `root` (template contents included), without
// recursion so that deeply nested markup cannot exhaust the stack. Elements
// for which `replace` (when given) writes a replacement are not descended.
void appendChildren(const GumboNode* root, std::string& out, const ReplaceElement* replace = nullptr)
{
    struct Frame {
        const GumboNode* element;
        unsigned next;
    };
    thread_local std::vector<Frame> stack;
    thread_local std::string scratch;
    const std::size_t base = stack.size();
    stack.push_back({root, 0});
    while (stack.size() > base) {
        Frame& top = stack.back();
        const GumboNode* parent = top.element;
        if (top.next >= parent->v.element.children.length) {
            stack.pop_back();
            if (stack.size() > base)
                appendEndTag(parent, out, scratch);
            continue;
        }
        const GumboNode* n = child(parent, top.next++);
        if (!isElement(n)) {
            appendLeaf(n, parent, out);
            continue;
        }
        if (replace && (*replace)(n, out))
            continue;
        appendStartTag(n, out, scratch);
        if (isVoidElement(n))
            continue;
        if (n->v.element.children.length == 0)
            appendEndTag(n, out, scratch);
        else
            stack.push_back({n, 0}); // `top` is not used past this point
    }
}

} // namespace

std::string_view localName(const GumboNode* n, std::string& scratch)
{
    const GumboElement& e = n->v.element;
    if (e.tag != GUMBO_TAG_UNKNOWN && e.tag_namespace != GUMBO_NAMESPACE_SVG)
        return gumbo_normalized_tagname(e.tag);
    GumboStringPiece original = e.original_tag;
    // The tokenizer drops an empty end tag "</>" without making a token, and
    // the original text of the next tag then begins with it.
    while (original.data != nullptr && original.length > 3 && std::memcmp(original.data, "</>", 3) == 0) {
        original.data += 3;
        original.length -= 3;
    }
    const bool hasOriginal = original.data != nullptr && original.length >= 2 && original.data[0] == '<';
    if (hasOriginal)
        gumbo_tag_from_original_text(&original);
    if (e.tag_namespace == GUMBO_NAMESPACE_SVG && hasOriginal) {
        if (const char* adjusted = gumbo_normalize_svg_tagname(&original))
            return adjusted;
    }
    if (e.tag != GUMBO_TAG_UNKNOWN)
        return gumbo_normalized_tagname(e.tag);
    scratch.clear();
    if (hasOriginal)
        appendLowerAscii(original.data, original.length, scratch);
    return scratch;
}

const GumboAttribute* findAttribute(const GumboNode* n, std::string_view name)
{
    const GumboVector& attrs = n->v.element.attributes;
    for (unsigned i = 0; i < attrs.length; ++i) {
        const auto* a = static_cast<const GumboAttribute*>(attrs.data[i]);
        if (a->attr_namespace == GUMBO_ATTR_NAMESPACE_NONE && name == a->name)
            return a;
    }
    return nullptr;
}

void appendAttributeName(const GumboAttribute* a, std::string& out)
{
    switch (a->attr_namespace) {
    case GUMBO_ATTR_NAMESPACE_XLINK:
        out.append("xlink:", 6);
        break;
    case GUMBO_ATTR_NAMESPACE_XML:
        out.append("xml:", 4);
        break;
    case GUMBO_ATTR_NAMESPACE_XMLNS:
        if (std::strcmp(a->name, "xmlns") != 0)
            out.append("xmlns:", 6);
        break;
    case GUMBO_ATTR_NAMESPACE_NONE:
        break;
    }
    // The parser leaves the name empty when it began with a NUL character,
    // which stands for U+FFFD; an empty name written out would break the tag.
    if (a->name[0] == '\0')
        out.append("\xEF\xBF\xBD", 3);
    else
        out.append(a->name);
}

void appendOuterHtml(const GumboNode* element, std::string& out)
{
    std::string scratch;
    appendStartTag(element, out, scratch);
    if (isVoidElement(element))
        return;
    appendChildren(element, out);
    appendEndTag(element, out, scratch);
}

void appendOuterHtml(const GumboNode* element, std::string& out, const ReplaceElement& replace)
{
    std::string scratch;
    appendStartTag(element, out, scratch);
    if (isVoidElement(element))
        return;
    appendChildren(element, out, &replace);
    appendEndTag(element, out, scratch);
}

void appendInnerHtml(const GumboNode* element, std::string& out)
{
    appendChildren(element, out);
}

std::size_t sourceSpan(const GumboNode* element)
{
    const GumboElement& e = element->v.element;
    const std::size_t begin = e.start_pos.offset;
    const std::size_t end = std::size_t(e.end_pos.offset) + e.original_end_tag.length;
    return end > begin ? end - begin : 0;
}

} // namespace kestrova::gumbo_tree
