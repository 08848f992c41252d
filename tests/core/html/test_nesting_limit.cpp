// The bound on nesting in front of the HTML parser: documents within it stay
// as they were, and no document, however built, makes the parser hold more
// than a small multiple of the limit open.
#include "core/html/nesting_limit.h"

#include <gumbo.h>
#include <gtest/gtest.h>

#include <utility>
#include <vector>

using namespace kestrova;

namespace {

QByteArray times(const QByteArray& part, int n)
{
    QByteArray out;
    out.reserve(part.size() * n);
    for (int i = 0; i < n; ++i)
        out += part;
    return out;
}

// The deepest element of the tree the parser builds of `utf8`.
int parsedDepth(const QByteArray& utf8)
{
    GumboOutput* output = gumbo_parse_with_options(&kGumboDefaultOptions, utf8.constData(), std::size_t(utf8.size()));
    int deepest = 0;
    std::vector<std::pair<const GumboNode*, int>> todo{{output->root, 1}};
    while (!todo.empty()) {
        const auto [node, depth] = todo.back();
        todo.pop_back();
        deepest = std::max(deepest, depth);
        if (node->type != GUMBO_NODE_ELEMENT && node->type != GUMBO_NODE_TEMPLATE)
            continue;
        const GumboVector& children = node->v.element.children;
        for (unsigned i = 0; i < children.length; ++i)
            todo.push_back({static_cast<const GumboNode*>(children.data[i]), depth + 1});
    }
    gumbo_destroy_output(&kGumboDefaultOptions, output);
    return deepest;
}

} // namespace

TEST(NestingLimit, DocumentsWithinTheLimitStayAsTheyWere)
{
    const QByteArray cases[] = {
        "",
        R"(<div id="1"><a href="https://example.org/">x</a> (01.01.2024)<div id="pgtit">"T"</div><div id="comment">a<br>b</div></div>)",
        times("<div>", kMaxHtmlNesting) + "x",
        // Elements the parser closes by themselves do not add up.
        times("<p>eins ", 2000),
        "<ul>" + times("<li>punkt ", 2000) + "</ul>",
        "<dl>" + times("<dt>a<dd>b", 2000) + "</dl>",
        "<table>" + times("<tr><td>a<td>b", 2000) + "</table>",
        "<select>" + times("<option>x", 2000) + "</select>",
        "<svg>" + times("<path d=\"M0 0\"/>", 2000) + "</svg>",
        times("<br><img src=x><input>", 2000),
        // Tags inside text, comments, quoted values and script are no tags.
        "<script>" + times("<div>", 2000) + "</script>",
        "<textarea>" + times("<div>", 2000) + "</textarea>",
        "<!--" + times("<div>", 2000) + "-->",
        times(R"(<span title="<div>>">x</span>)", 2000),
        times("<b>fett</b><i>schief</i>", 2000),
    };
    for (const QByteArray& doc : cases) {
        SCOPED_TRACE(doc.left(80).toStdString());
        EXPECT_TRUE(limitHtmlNesting(doc) == doc) << "a document within the limit was changed";
    }
}

TEST(NestingLimit, TheParserNeverHoldsMoreThanAMultipleOfTheLimitOpen)
{
    // Each piece repeated: plain nesting, and the ways in which the parser
    // keeps elements open that a naive count would take as closed
    // (misnested end tags, formatting elements opened again, tables that
    // imply rows, foreign content, scopes that stop end tags).
    const QByteArray pieces[] = {
        "<div>",
        "<span>",
        "<div title=\"<div>\">",
        "<p><div></p>",
        "<p><span></p>",
        "<span><p><div></div>",
        "<b><table><td></b></td></table>",
        "<div><b id=x></div>t",
        "<a><b><i><u>",
        "<font color=red><p></font>",
        "<table><td><table><td>",
        "<table><tr><td>x",
        "<object><span></object>",
        "<marquee><div></marquee>",
        "<svg><g>",
        "<math><mi><div>",
        "<svg><p><g/>",
        "<select><div>",
        "<li><ul>",
        "<dd><dl><dt>",
        "<td><tr><div>",
        "<body><div></body>",
        "<h1><h2><div></h1>",
        "<form><p><div>",
        "<button><p><div></button>",
    };
    const int bound = 3 * kMaxHtmlNesting + 8;
    for (const QByteArray& piece : pieces) {
        SCOPED_TRACE(piece.toStdString());
        const QByteArray doc = times(piece, 4000);
        const QByteArray limited = limitHtmlNesting(doc);
        EXPECT_LE(parsedDepth(limited), bound);
    }
}

TEST(NestingLimit, TagsBeyondTheLimitBecomeText)
{
    const QByteArray doc = times("<div class=\"a<b\">", 100000) + "x" + times("</div>", 100000);
    const QByteArray limited = limitHtmlNesting(doc);
    const QByteArray madeText = "&lt;div class=\"a&lt;b\">";
    EXPECT_TRUE(limited.startsWith(times("<div class=\"a<b\">", kMaxHtmlNesting) + madeText));
    EXPECT_EQ(limited.count(madeText), 100000 - kMaxHtmlNesting);
    EXPECT_LE(parsedDepth(limited), kMaxHtmlNesting + 3);
}
