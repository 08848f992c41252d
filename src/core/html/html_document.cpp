/*
 * Parses HTML with gumbo and answers questions about the resulting tree through light element
 * views. A document passes its UTF-8 through limitHtmlNesting(), keeps the result and has gumbo
 * parse it; each non-null view shares ownership of the document, so the tree lives as long as a
 * view needs it. A search that finds nothing gives a null view, and the accessors accept null
 * views, so calls can be chained without checks. The walks down the tree in this code keep their
 * own stack instead of recursing.
 */
#include "core/html/html_document.h"

#include "core/html/nesting_limit.h"

#include "core/html/gumbo_tree.h"

#include <vector>

namespace kestrova {

using namespace gumbo_tree;

namespace {

GumboOptions parseOptions()
{
    GumboOptions options = kGumboDefaultOptions;
    // Parse errors are not reported anywhere; recording them only costs time.
    options.max_errors = 0;
    return options;
}

// Used for parsing and for destroying the output, because gumbo frees the tree through the
// deallocator in the options and it has to match the allocator that built it.
const GumboOptions kOptions = parseOptions();

const GumboNode* asNode(const GumboInternalNode* n)
{
    // gumbo.h defines GumboNode as another name for this struct, so the cast only bridges to the
    // name that the header can declare without including gumbo.h.
    return reinterpret_cast<const GumboNode*>(n);
}

const GumboInternalNode* asInternal(const GumboNode* n)
{
    return reinterpret_cast<const GumboInternalNode*>(n);
}

QString fromUtf8(std::string_view s)
{
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

std::string lowerAscii(std::string s)
{
    // Only the bytes A to Z change, so multi-byte UTF-8 sequences stay intact and the locale has
    // no influence.
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// Calls `visit` for every element below `root` in document order (depth
// first, root excluded, template contents skipped) until it returns true.
template <class Visit>
const GumboNode* findDescendant(const GumboNode* root, Visit&& visit)
{
    struct Frame {
        const GumboNode* element;
        // Index of the child to look at when this frame is on top again, which lets the walk
        // resume after a finished subtree.
        unsigned next;
    };
    std::vector<Frame> stack;
    stack.reserve(16);
    stack.push_back({root, 0});
    while (!stack.empty()) {
        // This reference points into the vector and push_back() may move the frames, so next is
        // advanced before the push and top is not used after it.
        Frame& top = stack.back();
        const GumboNode* parent = top.element;
        // A template is itself offered to visit, but its frame is popped before any child is read;
        // a template as root therefore yields nothing.
        if (parent->type == GUMBO_NODE_TEMPLATE || top.next >= parent->v.element.children.length) {
            stack.pop_back();
            continue;
        }
        const GumboNode* n = child(parent, top.next++);
        if (!isElement(n))
            continue;
        if (visit(n))
            return n;
        stack.push_back({n, 0});
    }
    return nullptr;
}

const GumboNode* childElementOf(const GumboNode* parent, GumboTag tag)
{
    if (!parent)
        return nullptr;
    for (unsigned i = 0; i < childCount(parent); ++i) {
        const GumboNode* c = child(parent, i);
        if (isHtmlTag(c, tag))
            return c;
    }
    return nullptr;
}

} // namespace

// ---------------------------------------------------------------------------
// HtmlDocument

HtmlDocument::HtmlDocument(PrivateTag, QByteArray utf8)
    : source_(limitHtmlNesting(std::move(utf8)))
{
    // The tree refers to positions inside source_, so the buffer must not be changed or
    // reallocated while output_ exists.
    output_ = gumbo_parse_with_options(&kOptions, source_.constData(), std::size_t(source_.size()));
}

HtmlDocument::~HtmlDocument()
{
    // The destructor body runs before the members are destroyed, so source_ is still there while
    // gumbo takes the tree down.
    if (output_)
        gumbo_destroy_output(&kOptions, output_);
}

std::shared_ptr<const HtmlDocument> HtmlDocument::parse(const QString& text)
{
    return parseUtf8(text.toUtf8());
}

std::shared_ptr<const HtmlDocument> HtmlDocument::parseUtf8(QByteArray utf8)
{
    // The document has to be owned by a shared_ptr: documentElement(), head() and body() call
    // shared_from_this(), which throws std::bad_weak_ptr otherwise.
    return std::make_shared<const HtmlDocument>(PrivateTag{}, std::move(utf8));
}

HtmlElement HtmlDocument::documentElement() const
{
    return HtmlElement(shared_from_this(), asInternal(output_->root));
}

HtmlElement HtmlDocument::head() const
{
    return HtmlElement(shared_from_this(), asInternal(childElementOf(output_->root, GUMBO_TAG_HEAD)));
}

HtmlElement HtmlDocument::body() const
{
    // A frameset page has no body child; the lookup then gives null and the caller gets a null
    // element.
    return HtmlElement(shared_from_this(), asInternal(childElementOf(output_->root, GUMBO_TAG_BODY)));
}

// ---------------------------------------------------------------------------
// HtmlElement

HtmlElement::HtmlElement(std::shared_ptr<const HtmlDocument> document, const GumboInternalNode* node)
    : document_(node ? std::move(document) : nullptr)
    , node_(node)
{
}

QString HtmlElement::localName() const
{
    if (!node_)
        return {};
    // The returned view may point into scratch, so scratch must live until the text has been
    // converted.
    std::string scratch;
    return fromUtf8(gumbo_tree::localName(asNode(node_), scratch));
}

bool HtmlElement::hasLocalName(QStringView name) const
{
    if (!node_)
        return false;
    std::string scratch;
    const std::string_view mine = gumbo_tree::localName(asNode(node_), scratch);
    // The comparison respects case, so the name of an HTML element has to be given in lower case.
    return QAnyStringView::equal(name, QUtf8StringView(mine.data(), qsizetype(mine.size())));
}

std::optional<QString> HtmlElement::attribute(QStringView name) const
{
    if (!node_)
        return std::nullopt;
    const GumboNode* n = asNode(node_);
    std::string wanted = name.toUtf8().toStdString();
    // The parser has already lower-cased attribute names on HTML elements, so the wanted name must
    // follow. SVG and MathML names can carry mixed case, such as viewBox, and have to match
    // exactly.
    if (n->v.element.tag_namespace == GUMBO_NAMESPACE_HTML)
        wanted = lowerAscii(std::move(wanted));
    const GumboVector& attrs = n->v.element.attributes;
    std::string qualified;
    for (unsigned i = 0; i < attrs.length; ++i) {
        const auto* a = static_cast<const GumboAttribute*>(attrs.data[i]);
        qualified.clear();
        // gumbo stores a foreign attribute like xlink:href as href plus a namespace, so the full
        // name is rebuilt before comparing.
        appendAttributeName(a, qualified);
        if (qualified == wanted)
            return QString::fromUtf8(a->value);
    }
    return std::nullopt;
}

std::vector<HtmlAttribute> HtmlElement::attributes() const
{
    std::vector<HtmlAttribute> result;
    if (!node_)
        return result;
    const GumboVector& attrs = asNode(node_)->v.element.attributes;
    result.reserve(attrs.length);
    std::string name;
    for (unsigned i = 0; i < attrs.length; ++i) {
        const auto* a = static_cast<const GumboAttribute*>(attrs.data[i]);
        name.clear();
        appendAttributeName(a, name);
        result.push_back({fromUtf8(name), QString::fromUtf8(a->value)});
    }
    return result;
}

std::vector<HtmlElement> HtmlElement::children() const
{
    std::vector<HtmlElement> result;
    if (!node_)
        return result;
    const GumboNode* n = asNode(node_);
    // childCount() also counts the contents of a template, hence the early return.
    if (n->type == GUMBO_NODE_TEMPLATE)
        return result;
    for (unsigned i = 0; i < childCount(n); ++i) {
        const GumboNode* c = child(n, i);
        if (isElement(c))
            result.emplace_back(document_, asInternal(c));
    }
    return result;
}

HtmlElement HtmlElement::parentElement() const
{
    if (!node_)
        return {};
    const GumboNode* p = asNode(node_)->parent;
    // The parent of the html element is the document node, which is not an element, so the upward
    // walk ends there with null.
    if (!p || !isElement(p))
        return {};
    return HtmlElement(document_, asInternal(p));
}

HtmlElement HtmlElement::closest(QStringView name) const
{
    if (!node_)
        return {};
    std::string scratch;
    for (const GumboNode* p = asNode(node_)->parent; p && isElement(p); p = p->parent) {
        // Each round may overwrite scratch, so the view is valid only until the next call.
        const std::string_view pn = gumbo_tree::localName(p, scratch);
        if (QAnyStringView::equal(name, QUtf8StringView(pn.data(), qsizetype(pn.size()))))
            return HtmlElement(document_, asInternal(p));
    }
    return {};
}

QString HtmlElement::textContent() const
{
    if (!node_)
        return {};
    const GumboNode* root = asNode(node_);
    if (root->type == GUMBO_NODE_TEMPLATE)
        return {};
    std::string text;
    struct Frame {
        const GumboNode* element;
        unsigned next;
    };
    std::vector<Frame> stack;
    stack.push_back({root, 0});
    // A paragraph holding "a", a bold "b" and then "c" appends "a", pushes the bold element,
    // appends "b", pops it and resumes at the stored index with "c", giving "abc".
    while (!stack.empty()) {
        Frame& top = stack.back();
        const GumboNode* parent = top.element;
        if (top.next >= parent->v.element.children.length) {
            stack.pop_back();
            continue;
        }
        const GumboNode* n = child(parent, top.next++);
        // Whitespace and CDATA nodes count as text, and so does the text inside script and style
        // elements; comments match neither branch.
        if (isText(n))
            text.append(n->v.text.text);
        else if (n->type == GUMBO_NODE_ELEMENT)
            stack.push_back({n, 0}); // template contents are not text of the tree
    }
    return fromUtf8(text);
}

HtmlElement HtmlElement::firstDescendant(const std::function<bool(const HtmlElement&)>& pred) const
{
    if (!node_)
        return {};
    // Each candidate is wrapped in a view that shares ownership of the document, so pred may keep
    // a copy of it.
    const GumboNode* found = findDescendant(asNode(node_), [&](const GumboNode* n) {
        return pred(HtmlElement(document_, asInternal(n)));
    });
    return found ? HtmlElement(document_, asInternal(found)) : HtmlElement();
}

HtmlElement HtmlElement::firstDivWithId(QStringView id) const
{
    if (!node_)
        return {};
    const std::string wanted = id.toUtf8().toStdString();
    const GumboNode* found = findDescendant(asNode(node_), [&](const GumboNode* n) {
        if (!isHtmlTag(n, GUMBO_TAG_DIV))
            return false;
        const GumboAttribute* a = findAttribute(n, "id");
        // A div without an id never matches, not even for an empty id, which finds only a div
        // whose id attribute is present and empty.
        return a && wanted == a->value;
    });
    return found ? HtmlElement(document_, asInternal(found)) : HtmlElement();
}

HtmlElement HtmlElement::firstLink() const
{
    if (!node_)
        return {};
    const GumboNode* found = findDescendant(asNode(node_), [](const GumboNode* n) {
        // An SVG link is passed over because the tag must be in the HTML namespace, while an
        // anchor without href does count.
        return isHtmlTag(n, GUMBO_TAG_A);
    });
    return found ? HtmlElement(document_, asInternal(found)) : HtmlElement();
}

QString HtmlElement::outerHtml() const
{
    std::string out;
    appendOuterHtmlUtf8(out);
    return fromUtf8(out);
}

QString HtmlElement::outerHtmlReplacing(
    const std::function<std::optional<QString>(const HtmlElement&)>& replace) const
{
    if (!node_)
        return {};
    std::string out;
    out.reserve(sizeHint());
    // Returning false has the element serialized as usual. An empty text is still a replacement
    // and removes the element, whereas nullopt keeps it. The text goes in unescaped, so it must
    // already be valid markup, and the root itself is not offered to replace.
    appendOuterHtml(asNode(node_), out, [&](const GumboNode* n, std::string& to) {
        const std::optional<QString> text = replace(HtmlElement(document_, asInternal(n)));
        if (!text)
            return false;
        to.append(text->toStdString());
        return true;
    });
    return fromUtf8(out);
}

QString HtmlElement::innerHtml() const
{
    if (!node_)
        return {};
    std::string out;
    out.reserve(sizeHint());
    appendInnerHtml(asNode(node_), out);
    return fromUtf8(out);
}

void HtmlElement::appendOuterHtmlUtf8(std::string& out) const
{
    if (!node_)
        return;
    out.reserve(out.size() + sizeHint());
    appendOuterHtml(asNode(node_), out);
}

std::size_t HtmlElement::sizeHint() const
{
    if (!node_)
        return 0;
    const std::size_t span = sourceSpan(asNode(node_));
    // Adds a sixteenth and 16 bytes for what serialization may add, such as escapes and supplied
    // tags: a span of 1600 gives 1716. It is only an estimate, and the string still grows when it
    // falls short.
    return span + span / 16 + 16;
}

} // namespace kestrova
