/*
 * Collects the text nodes below a document's body, in document order, into one UTF-8 string that
 * becomes the result. Nothing is put between nodes, so "<p>a</p><p>b</p>" gives "ab". The walk
 * skips a whole subtree as soon as its top element fails the filter.
 */
#include "core/html/page_text.h"

#include "core/html/gumbo_tree.h"
#include "core/html/html_document.h"

#include <string>
#include <vector>

namespace kestrova {

namespace {

using namespace gumbo_tree;

// Elements whose text is not shown as the page's text.
bool holdsNoPageText(const GumboNode* n)
{
    if (n->type == GUMBO_NODE_TEMPLATE)
        return true;
    // Only HTML elements are matched by tag: a title inside an svg keeps its text.
    if (n->v.element.tag_namespace == GUMBO_NAMESPACE_HTML) {
        switch (n->v.element.tag) {
        case GUMBO_TAG_SCRIPT:
        case GUMBO_TAG_STYLE:
        case GUMBO_TAG_TEMPLATE:
        case GUMBO_TAG_NOSCRIPT:
        case GUMBO_TAG_TEXTAREA:
        case GUMBO_TAG_TITLE:
            return true;
        default:
            break;
        }
    }
    // Presence alone counts, so hidden="" and hidden="false" both drop the element.
    return findAttribute(n, "hidden") != nullptr;
}

} // namespace

QString pageTextOfHtml(const QString& html)
{
    const std::shared_ptr<const HtmlDocument> document = HtmlDocument::parse(html);
    const HtmlElement body = document->body();
    if (!body)
        return {};
    const GumboNode* root = body.node();
    std::string text;
    struct Frame {
        const GumboNode* element;
        unsigned next;
    };
    // A stack of its own: nesting depth costs no call depth.
    std::vector<Frame> stack{{root, 0}};
    while (!stack.empty()) {
        Frame& top = stack.back();
        if (top.next >= childCount(top.element)) {
            stack.pop_back();
            continue;
        }
        // The index moves on before the push below, which may reallocate the stack and leave `top`
        // dangling.
        const GumboNode* n = child(top.element, top.next++);
        if (isText(n))
            text.append(n->v.text.text);
        else if (isElement(n) && !holdsNoPageText(n))
            stack.push_back({n, 0});
    }
    return QString::fromStdString(text);
}

} // namespace kestrova
