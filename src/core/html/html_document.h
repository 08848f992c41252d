#pragma once
// A thin owning layer over the gumbo HTML5 parser.
//
// HtmlDocument owns one parse result. HtmlElement is a cheap, copyable view of
// one element that keeps its document alive, so elements may be stored in
// lists long after the call that parsed them has returned.
//
// gumbo works on UTF-8; the text is converted once when it is parsed, and the
// accessors convert gumbo's UTF-8 to QString only when they are called.
#include <QByteArray>
#include <QString>
#include <QStringView>
#include <QAnyStringView>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct GumboInternalNode;
struct GumboInternalOutput;

namespace kestrova {

class HtmlElement;

// One attribute as the parser left it: the (qualified) name in the parsed,
// lower-case form and the value with character references resolved.
struct HtmlAttribute {
    QString name;
    QString value;
    friend bool operator==(const HtmlAttribute&, const HtmlAttribute&) = default;
};

class HtmlDocument : public std::enable_shared_from_this<HtmlDocument> {
    struct PrivateTag {};

public:
    // Parses `text` as a complete HTML document; the parser supplies the
    // html, head and body elements that the text leaves out.
    static std::shared_ptr<const HtmlDocument> parse(const QString& text);
    // The same for text that is already UTF-8.
    static std::shared_ptr<const HtmlDocument> parseUtf8(QByteArray utf8);

    HtmlDocument(PrivateTag, QByteArray utf8);
    ~HtmlDocument();
    HtmlDocument(const HtmlDocument&) = delete;
    HtmlDocument& operator=(const HtmlDocument&) = delete;

    HtmlElement documentElement() const; // the html element
    HtmlElement head() const;
    HtmlElement body() const;

    // Size of the parsed UTF-8 text in bytes.
    qsizetype sourceSize() const { return source_.size(); }

private:
    QByteArray source_; // gumbo's tree points into this buffer
    GumboInternalOutput* output_ = nullptr;
};

class HtmlElement {
public:
    // A null element (isNull() is true); every accessor answers as for an
    // element without name, attributes or children.
    HtmlElement() = default;
    HtmlElement(std::shared_ptr<const HtmlDocument> document, const GumboInternalNode* node);

    bool isNull() const { return node_ == nullptr; }
    explicit operator bool() const { return node_ != nullptr; }

    // Lower-case local name for HTML elements; SVG names carry their
    // standard mixed case (foreignObject).
    QString localName() const;
    bool hasLocalName(QStringView name) const;

    // The value of the attribute whose qualified name is `name` (matched
    // without regard to ASCII case on HTML elements), or nullopt.
    std::optional<QString> attribute(QStringView name) const;
    // All attributes in source order, names as parsed.
    std::vector<HtmlAttribute> attributes() const;

    // Element children in order. The contents of a template element are not
    // its children (they are only serialized).
    std::vector<HtmlElement> children() const;
    // The parent element; null for the html element.
    HtmlElement parentElement() const;
    // Nearest enclosing element with local name `name`, the element itself
    // NOT included (the walk starts at the parent). Null when none.
    HtmlElement closest(QStringView name) const;

    // All text below the element joined in document order, character
    // references resolved; comments and markup contribute nothing.
    QString textContent() const;

    // First element below this one (self excluded) in document order,
    // depth first, for which `pred` holds; null when none.
    HtmlElement firstDescendant(const std::function<bool(const HtmlElement&)>& pred) const;
    // First descendant `div` whose id attribute equals `id` exactly.
    HtmlElement firstDivWithId(QStringView id) const;
    // First descendant `a` element.
    HtmlElement firstLink() const;

    // The element serialized by the HTML fragment serialization algorithm.
    QString outerHtml() const;
    // The serialization of the children only.
    QString innerHtml() const;
    // The outer HTML, except that every element below this one for which
    // `replace` returns a text is written as that text instead of its own
    // markup and contents. `replace` sees the elements in document order
    // (template contents included) and is not asked about the contents of an
    // element it has replaced.
    QString outerHtmlReplacing(const std::function<std::optional<QString>(const HtmlElement&)>& replace) const;
    // Appends the outer HTML as UTF-8 (for joining many elements cheaply).
    void appendOuterHtmlUtf8(std::string& out) const;
    // A rough size of the serialized element, for reserving buffers.
    std::size_t sizeHint() const;

    // Identity: two views are equal when they show the same node.
    const GumboInternalNode* node() const { return node_; }
    friend bool operator==(const HtmlElement& a, const HtmlElement& b) { return a.node_ == b.node_; }

    const std::shared_ptr<const HtmlDocument>& document() const { return document_; }

private:
    std::shared_ptr<const HtmlDocument> document_;
    const GumboInternalNode* node_ = nullptr;
};

} // namespace kestrova
