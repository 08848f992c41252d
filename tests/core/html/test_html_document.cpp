/*
 * Checks the HTML wrapper: parsing text into a document, reading and walking its elements, and
 * writing them back as markup. The parser repairs its input as browsers do, so many expected
 * results describe the repaired tree and not the text that went in. HtmlElement values are handles
 * to nodes of a document: equal when they name the same node, able to be null, and enough to keep
 * the document alive. Serialization is tested both plain and with chosen elements replaced by a
 * callback.
 */
#include "core/html/html_document.h"

#include <QStringList>

#include <gtest/gtest.h>

using namespace kestrova;

namespace {

// Parsing fills in html, head and body around a fragment, so the fragment's nodes are found under
// the body. The local document handle ends here; the returned element keeps the tree alive.
HtmlElement bodyOf(const QString& html)
{
    return HtmlDocument::parse(html)->body();
}

} // namespace

TEST(HtmlSerialize, BodyContentSerializesAsBrowsersDo)
{
    struct Case {
        // Some rows begin with a dash. Before any body content the parser would put script, style,
        // noscript or template into the head, where innerHtml of the body does not see them; the
        // dash opens the body first.
        const char* input;
        // Where this differs from the input, the parser or the escaping rules changed it. Text
        // placed directly in a table moves in front of it, and b is closed and reopened around a
        // p. plaintext cannot be ended, so its end tag becomes text, and that text is written
        // unescaped.
        const char* expected;
    } cases[] = {
        // text escaping: & < > and U+00A0; quotes stay in text
        {"a &amp; b &lt; c &gt; d", "a &amp; b &lt; c &gt; d"},
        {"a & b < c > d \"q\" 's'", "a &amp; b &lt; c &gt; d \"q\" 's'"},
        {"x&nbsp;y\xc2\xa0z", "x&nbsp;y&nbsp;z"},
        {"&notin; &copy &#x41;&#66; \xc3\xa4\xe2\x82\xac", "\xe2\x88\x89 \xc2\xa9 AB \xc3\xa4\xe2\x82\xac"},
        // attribute values: & U+00A0 and " escaped, < > kept
        {"<p title='a \"b\" &amp; c&nbsp;<d>'></p>", "<p title=\"a &quot;b&quot; &amp; c&nbsp;<d>\"></p>"},
        {"<input disabled value=''>", "<input disabled=\"\" value=\"\">"},
        // names as parsed: lower case, attribute order kept
        {"<DIV ID=\"X\" Data-Foo=1 class=c></DIV>", "<div id=\"X\" data-foo=\"1\" class=\"c\"></div>"},
        {"<My-Widget Foo=1>t</MY-WIDGET>", "<my-widget foo=\"1\">t</my-widget>"},
        // void elements have no end tag
        {"<br><img src=x><hr/><input><wbr>a</br>", "<br><img src=\"x\"><hr><input><wbr>a<br>"},
        // raw text elements keep their text as it stands; RCDATA and noscript escape
        {"-<script>if (a < b && c > d) {}</script>", "-<script>if (a < b && c > d) {}</script>"},
        {"-<style>a > b { content: \"&\" }</style>", "-<style>a > b { content: \"&\" }</style>"},
        {"<xmp><b>&amp;</b></xmp>", "<xmp><b>&amp;</b></xmp>"},
        {"<iframe>x < y</iframe><noembed>&</noembed>", "<iframe>x < y</iframe><noembed>&</noembed>"},
        {"<textarea>a&lt;b</textarea>", "<textarea>a&lt;b</textarea>"},
        {"-<noscript>&lt;p&gt;</noscript>", "-<noscript>&lt;p&gt;</noscript>"},
        {"<plaintext></plaintext> & <", "<plaintext></plaintext> & <</plaintext>"},
        // comments
        {"a<!-- hi & <b> -->b", "a<!-- hi & <b> -->b"},
        // template contents are serialized
        {"-<template><b>t</b> &amp;</template>", "-<template><b>t</b> &amp;</template>"},
        // foreign content: adjusted names and namespaced attributes
        {"<svg viewbox=\"0 0 1 1\"><foreignobject><p>x</p></foreignobject><clippath/><a xlink:href=\"#i\"/></svg>",
         "<svg viewBox=\"0 0 1 1\"><foreignObject><p>x</p></foreignObject><clipPath></clipPath>"
         "<a xlink:href=\"#i\"></a></svg>"},
        {"<math><mi>x</mi></math>", "<math><mi>x</mi></math>"},
        // malformed markup comes out as the parser fixed it
        {"<b><p>x</b>y</p>", "<b></b><p><b>x</b>y</p>"},
        {"<table>x<tr><td>1</table>", "x<table><tbody><tr><td>1</td></tr></tbody></table>"},
        {"<div><span>open", "<div><span>open</span></div>"},
        {"a\r\nb\rc", "a\nb\nc"},
    };
    for (const Case& c : cases) {
        const QString input = QString::fromUtf8(c.input);
        // Both sides are compared as UTF-8 bytes, which is why the table spells non-ASCII
        // characters as byte escapes.
        EXPECT_EQ(bodyOf(input).innerHtml().toStdString(), c.expected) << c.input;
    }
}

TEST(HtmlSerialize, OuterHtmlOfNestedElementAndReparseIsStable)
{
    const QString html = QStringLiteral(
        "<div id=\"e\" class=\"k\"><a href=\"https://x.org/?a=1&amp;b=&quot;2&quot;\">l &lt;i&gt;</a> (t)"
        "<div id=\"pgtit\">\"T\xa0&amp;\"</div><br><!--c--></div>");
    // at(0) throws if the body has no element, where an index would be undefined behaviour.
    const HtmlElement div = bodyOf(html).children().at(0);
    const QString once = div.outerHtml();
    EXPECT_EQ(once,
              QStringLiteral("<div id=\"e\" class=\"k\"><a href=\"https://x.org/?a=1&amp;b=&quot;2&quot;\">l &lt;i&gt;</a> (t)"
                             "<div id=\"pgtit\">\"T&nbsp;&amp;\"</div><br><!--c--></div>"));
    // Parsing the output again must reproduce it. Escaping twice would turn &amp; into &amp;amp;
    // and fail here.
    EXPECT_EQ(bodyOf(once).children().at(0).outerHtml(), once);
}

TEST(HtmlElement, NavigationAndReading)
{
    // The spaces between the tags become text nodes. children() counts elements only, so the outer
    // div has five: p, section, a, div and span.
    const HtmlElement body = bodyOf(QStringLiteral(
        "<div id=\"outer\" Data-X=\"1\" title=\"t &amp; u\">"
        "  <p>Hallo <b>Welt</b>&nbsp;&amp;<br>mehr<!--nicht--></p>"
        "  <section><div><a id=\"deep\" href=\"h1\">x</a></div></section>"
        "  <a id=\"late\">y</a>"
        "  <div id=\"pgtit\">first</div><span><div id=\"pgtit\">second</div></span>"
        "</div>"));
    const std::vector<HtmlElement> top = body.children();
    ASSERT_EQ(top.size(), 1u);
    const HtmlElement outer = top[0];

    EXPECT_EQ(body.localName(), QStringLiteral("body"));
    EXPECT_EQ(outer.localName(), QStringLiteral("div"));
    EXPECT_EQ(outer.attribute(u"id"), QStringLiteral("outer"));
    // The parser lowers attribute names, and the lookup ignores the case of the name it is given.
    EXPECT_EQ(outer.attribute(u"DATA-x"), QStringLiteral("1"));
    // A missing attribute is nullopt, which keeps it apart from one that is present but empty.
    EXPECT_EQ(outer.attribute(u"missing"), std::nullopt);
    const std::vector<HtmlAttribute> expectedAttributes = {
        {QStringLiteral("id"), QStringLiteral("outer")},
        {QStringLiteral("data-x"), QStringLiteral("1")},
        {QStringLiteral("title"), QStringLiteral("t & u")},
    };
    EXPECT_EQ(outer.attributes(), expectedAttributes);

    const std::vector<HtmlElement> kids = outer.children();
    ASSERT_EQ(kids.size(), 5u);
    EXPECT_EQ(kids[0].localName(), QStringLiteral("p"));
    // Joins the text of all descendants in order. The br adds nothing, the comment is left out,
    // and &nbsp; arrives as the character U+00A0.
    EXPECT_EQ(kids[0].textContent(), QStringLiteral("Hallo Welt\u00a0&mehr"));
    EXPECT_EQ(kids[0].parentElement(), outer);
    EXPECT_EQ(outer.parentElement(), body);
    EXPECT_TRUE(body.parentElement().parentElement().isNull()); // above html

    // Depth first: the link inside section/div comes before the later sibling.
    const HtmlElement firstLink = outer.firstLink();
    EXPECT_EQ(firstLink.attribute(u"id"), QStringLiteral("deep"));
    // Two divs carry this id, the second inside a span; the first in document order wins.
    EXPECT_EQ(outer.firstDivWithId(u"pgtit").textContent(), QStringLiteral("first"));
    // Unlike attribute names, id values are compared with their case.
    EXPECT_TRUE(outer.firstDivWithId(u"PGTIT").isNull());
    EXPECT_EQ(outer.firstDescendant([](const HtmlElement& e) { return e.hasLocalName(u"b"); }).textContent(),
              QStringLiteral("Welt"));
    EXPECT_TRUE(outer.firstDescendant([](const HtmlElement&) { return false; }).isNull());
    // The paragraph itself holds no link; the search stays within its descendants and does not go
    // on to siblings.
    EXPECT_TRUE(kids[0].firstLink().isNull());

    // closest() starts at the parent: the link's nearest div is the inner one,
    // and a div asking for a div gets its enclosing one, never itself.
    const HtmlElement innerDiv = firstLink.closest(u"div");
    EXPECT_EQ(innerDiv.parentElement().localName(), QStringLiteral("section"));
    EXPECT_EQ(innerDiv.closest(u"div"), outer);
    EXPECT_TRUE(outer.closest(u"div").isNull());
    EXPECT_EQ(outer.closest(u"html"), body.parentElement());
}

TEST(HtmlElement, IdentityAndNullElement)
{
    const HtmlElement body = bodyOf(QStringLiteral("<div>a</div><div>a</div>"));
    // Two separate calls give separate handles, so the comparison below shows that equality
    // depends on the node and not on the handle.
    const auto first = body.children();
    const auto second = body.children();
    EXPECT_EQ(first[0], second[0]);
    EXPECT_FALSE(first[0] == first[1]); // same markup, different nodes
    EXPECT_EQ(first[0].outerHtml(), first[1].outerHtml());

    // Reading from a null element gives empty results and no failure. That lets callers chain
    // steps such as parentElement().parentElement() and test only the end.
    const HtmlElement null;
    EXPECT_TRUE(null.isNull());
    EXPECT_EQ(null.localName(), QString());
    EXPECT_EQ(null.attribute(u"id"), std::nullopt);
    EXPECT_TRUE(null.children().empty());
    EXPECT_EQ(null.outerHtml(), QString());
    EXPECT_TRUE(null.closest(u"div").isNull());
}

TEST(HtmlElement, ElementsKeepTheirDocumentAlive)
{
    std::vector<HtmlElement> kept;
    {
        // doc lives only in this block; after it, the handles in kept are all that holds the tree.
        const auto doc = HtmlDocument::parse(QStringLiteral("<div id=a><a href=x>l</a></div>"));
        kept = doc->body().children();
    } // the caller's handle to the document is gone
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].firstLink().attribute(u"href"), QStringLiteral("x"));
    EXPECT_EQ(kept[0].outerHtml(), QStringLiteral("<div id=\"a\"><a href=\"x\">l</a></div>"));
    const HtmlElement link = kept[0].firstLink();
    // Now link is the last handle. closest() walks upward, so the ancestors must survive too, not
    // just the link's own node.
    kept.clear();
    EXPECT_EQ(link.closest(u"div").attribute(u"id"), QStringLiteral("a"));
}

TEST(HtmlDocument, SuppliesMissingStructure)
{
    // White space before any content is dropped by the parser, so the body ends up without even a
    // text node, as the outer HTML at the end confirms.
    const auto doc = HtmlDocument::parse(QStringLiteral(" "));
    EXPECT_EQ(doc->documentElement().localName(), QStringLiteral("html"));
    EXPECT_EQ(doc->head().localName(), QStringLiteral("head"));
    EXPECT_EQ(doc->body().localName(), QStringLiteral("body"));
    EXPECT_TRUE(doc->body().children().empty());
    EXPECT_EQ(doc->documentElement().outerHtml(), QStringLiteral("<html><head></head><body></body></html>"));
}

TEST(HtmlSerialize, OuterHtmlReplacingSwapsChosenElementsInDocumentOrder)
{
    // The third link is written inside the second, but a new a start tag closes an open one. The
    // two become siblings and are replaced separately.
    const HtmlElement entry = bodyOf(
        "<div id=e>x &amp; <a href=1>one<b>!</b></a> <p><a href=2>two<a>three</a></a></p>"
        "<template><a>t</a></template><img src=i></div>").children().at(0);
    QStringList seen;
    // Returning nullopt keeps the element and goes on into its children; returning a string puts
    // that in place of the whole element.
    const QString out = entry.outerHtmlReplacing([&](const HtmlElement& e) -> std::optional<QString> {
        seen << e.localName();
        if (!e.hasLocalName(u"a"))
            return std::nullopt;
        // The name was added to seen before counting, so the first link gets number 1 and not 0.
        return QStringLiteral("[%1:%2]").arg(seen.count(QStringLiteral("a"))).arg(e.textContent());
    });
    // Replaced elements are not descended; everything else serializes as usual.
    EXPECT_EQ(out, QStringLiteral("<div id=\"e\">x &amp; [1:one!] <p>[2:two][3:three]</p>"
                                  "<template>[4:t]</template><img src=\"i\"></div>"));
    // The starting div is not offered to the callback, and neither is the b inside the first link,
    // because that link was replaced. The link inside the template is offered, so template
    // contents are visited as well.
    EXPECT_EQ(seen, (QStringList{"a", "p", "a", "a", "template", "a", "img"}));
    // Without replacements it is the plain outer HTML.
    EXPECT_EQ(entry.outerHtmlReplacing([](const HtmlElement&) { return std::nullopt; }), entry.outerHtml());
}
