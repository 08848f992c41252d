// Notes documents that a loaded file may hold beyond anything the app
// writes: markup after parse errors and very deep nesting.
#include "core/html/nesting_limit.h"
#include "core/notes/notes_document.h"

#include <gtest/gtest.h>

using namespace kestrova;

namespace {

std::string outerHtmls(const NoteElements& entries)
{
    QStringList list;
    for (const HtmlElement& e : entries)
        list << e.outerHtml();
    return list.join(u'\n').toStdString();
}

} // namespace

TEST(HostileDocuments, MarkupAfterParseErrorsIsWrittenBackAsItReads)
{
    // The empty end tag "</>" is dropped by the parser, and the element after
    // it must be written back under its own name; an attribute name that
    // began with NUL reads as U+FFFD and must not be written as an empty
    // name, which would break the tag and lose the entry.
    const QChar nul(0);
    struct Case {
        QString document;
        QString writtenBack;
    } cases[] = {
        {QStringLiteral(R"(<div id="a">x</><UnBekannt id=t>y</unbekannt></div>)"),
         QStringLiteral(R"(<div id="a">x<unbekannt id="t">y</unbekannt></div>)")},
        {QStringLiteral(R"(<div id="a"></></><neu>y</neu></div>)"), QStringLiteral(R"(<div id="a"><neu>y</neu></div>)")},
        {QStringLiteral(R"(<div id="a"><svg></><lineargradient/></svg></div>)"),
         QStringLiteral(R"(<div id="a"><svg><linearGradient></linearGradient></svg></div>)")},
        {QStringLiteral("<div id=\"a\" ") + nul + QStringLiteral("=\"=\">y</div>"),
         QStringLiteral("<div id=\"a\" \uFFFD=\"=\">y</div>")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.document.toStdString());
        const NoteElements entries = parseHtmlContent(c.document);
        const QString written = writeBackEntries(entries);
        EXPECT_EQ(written.toStdString(), c.writtenBack.toStdString());
        EXPECT_EQ(outerHtmls(parseHtmlContent(written)), outerHtmls(entries));
    }
}

TEST(HostileDocuments, DeepNestingIsSplitReadAndWrittenWithoutRecursion)
{
    const int depth = 20000;
    const QString inner = QStringLiteral("<b>").repeated(depth) + QStringLiteral("tief")
        + QStringLiteral("</b>").repeated(depth);
    const QString entry = QStringLiteral("<div id=\"1\"><a href=\"h\">h</a><div id=\"comment\">") + inner
        + QStringLiteral("</div></div>");
    const NoteElements entries = parseHtmlContent(entry);
    ASSERT_EQ(entries.size(), 1u);
    // Two levels go to the entry and its comment; the tags beyond the
    // nesting limit are text, and the end tags left over close nothing.
    const int asTags = kMaxHtmlNesting - 2;
    EXPECT_EQ(noteEntryOf(entries[0]).comment, QStringLiteral("<b>").repeated(depth - asTags) + QStringLiteral("tief"));
    // Written back, the entry reads as it was read.
    const QString written = writeBackEntries(entries);
    EXPECT_EQ(outerHtmls(parseHtmlContent(written)), outerHtmls(entries));
    EXPECT_TRUE(written.startsWith(entry.left(entry.indexOf(u'<', entry.indexOf(QStringLiteral("comment"))))
                                   + QStringLiteral("<b>").repeated(asTags) + QStringLiteral("&lt;b&gt;")));
}
