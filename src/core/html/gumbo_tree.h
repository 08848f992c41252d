#pragma once
// Internal helpers on gumbo's tree, shared by the HTML units. Not for use
// outside src/core/html.
#include <gumbo.h>

#include <functional>
#include <string>
#include <string_view>

namespace kestrova::gumbo_tree {

inline bool isElement(const GumboNode* n)
{
    return n->type == GUMBO_NODE_ELEMENT || n->type == GUMBO_NODE_TEMPLATE;
}

inline bool isText(const GumboNode* n)
{
    return n->type == GUMBO_NODE_TEXT || n->type == GUMBO_NODE_WHITESPACE || n->type == GUMBO_NODE_CDATA;
}

inline const GumboNode* child(const GumboNode* n, unsigned i)
{
    return static_cast<const GumboNode*>(n->v.element.children.data[i]);
}

inline unsigned childCount(const GumboNode* n)
{
    return isElement(n) ? n->v.element.children.length : 0;
}

// The element's local name. Static text for known tags; otherwise written to
// `scratch` (lower-cased from the source) and viewed there.
std::string_view localName(const GumboNode* n, std::string& scratch);

// True for an HTML element `div` (or `a`, ...) given as a known tag.
inline bool isHtmlTag(const GumboNode* n, GumboTag tag)
{
    return isElement(n) && n->v.element.tag == tag && n->v.element.tag_namespace == GUMBO_NAMESPACE_HTML;
}

// The attribute named exactly `name` (gumbo's lower-case form), or null.
const GumboAttribute* findAttribute(const GumboNode* n, std::string_view name);

// Appends the qualified name of an attribute as it is serialized.
void appendAttributeName(const GumboAttribute* a, std::string& out);

// Serialization by the HTML fragment serialization algorithm.
void appendOuterHtml(const GumboNode* element, std::string& out);
void appendInnerHtml(const GumboNode* element, std::string& out);

// The same, except that `replace` is asked about every element below
// `element`, in document order; when it returns true it has written that
// element's replacement to `out`, and the element's own markup and contents
// are left out.
using ReplaceElement = std::function<bool(const GumboNode* element, std::string& out)>;
void appendOuterHtml(const GumboNode* element, std::string& out, const ReplaceElement& replace);

// Size of the element's text in the source, for reserving buffers.
std::size_t sourceSpan(const GumboNode* element);

} // namespace kestrova::gumbo_tree
