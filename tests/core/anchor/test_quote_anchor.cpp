// Quotes found again after their page changed: a table of edits, each
// anchored from the context recorded on the page as it was. A place on
// other words than the expected ones fails as surely as a wrong status.
#include "core/anchor/quote_anchor.h"
#include "core/anchor/quote_context.h"
#include "core/html/page_text.h"

#include <gtest/gtest.h>

using namespace kestrova;

// Texts in failure messages as text.
void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

// The literals hold characters outside ASCII, such as the "…" of the quote cut short, so they are
// decoded as UTF-8.
QString q(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// A page with a navigation list that repeats words of its body.
const char* kNav = R"(<nav><ul><li>Memory is handled by ownership</li><li>Borrowing rules</li></ul></nav>)";
const char* kIntro = R"(<p>Every program must look after the memory it uses while it runs.</p>)";
// Holds the quote, with "In this language" in front of it. Some rows of edits() repeat this
// paragraph with small changes, so a new wording here has to be carried over there.
const char* kPassage = R"(<p>In this language memory is managed through a system of ownership with rules the compiler checks at build time.</p>)";
const char* kOutro = R"(<p>None of these rules slows the program down while it is running.</p>)";

QString page(std::initializer_list<const char*> parts)
{
    QString html = QStringLiteral("<!doctype html><html><head><title>Ownership</title></head><body>");
    for (const char* part : parts)
        html += q(part);
    return html + QStringLiteral("</body></html>");
}

// One row of the table. The selector is taken from before and looked for in after, and the result
// is compared by status, by the words at the place and, where contextEnd is set, by the text in
// front of it. The last check is needed when the same words stand on the page twice.
struct Edit {
    const char* name;
    QString before;          // the page the quote was taken on
    QString quote;           // as the note holds it
    QString after;           // the page it is looked for on
    AnchorStatus status;
    QString found;           // the words of the place (blanks and case aside); empty for none
    QString contextEnd;      // the text the place must follow, where it matters
};

std::vector<Edit> edits()
{
    const QString base = page({kNav, kIntro, kPassage, kOutro});
    const QString quote = q("memory is managed through a system of ownership");
    // The rows tell the four results apart. Same words with their recorded surroundings are exact,
    // and same words with other surroundings are moved. With one word replaced, "managed" by
    // "handled", the place is changed. If the words are gone or the sentence is rewritten it is an
    // orphan, even though the navigation and the introduction still speak of memory.
    return {
        {"unchanged", base, quote, base, AnchorStatus::exact, quote, q("In this language")},
        {"paragraphs inserted before it", base, quote,
         page({kNav, "<p>A new first paragraph.</p><p>And a second one.</p>", kIntro, kPassage, kOutro}),
         AnchorStatus::exact, quote, q("In this language")},
        {"one word changed", base, quote,
         page({kNav, kIntro,
               "<p>In this language memory is handled through a system of ownership with rules the compiler checks at build time.</p>",
               kOutro}),
         AnchorStatus::changed, q("memory is handled through a system of ownership"), q("In this language")},
        {"its context changed", base, quote,
         page({kNav, kIntro, "<p>Here memory is managed through a system of ownership, checked by the compiler.</p>", kOutro}),
         AnchorStatus::moved, quote, q("Here")},
        {"a copy of it before it", base, quote,
         page({kNav, "<aside>Summary: memory is managed through a system of ownership.</aside>", kIntro, kPassage, kOutro}),
         AnchorStatus::exact, quote, q("In this language")},
        {"moved to other neighbours", base, quote,
         page({kNav, kIntro, kOutro, "<p>Finally, memory is managed through a system of ownership; that is all.</p>"}),
         AnchorStatus::moved, quote, q("Finally,")},
        {"removed", base, quote, page({kNav, kIntro, kOutro}), AnchorStatus::orphan, QString(), QString()},
        {"rewritten", base, quote,
         page({kNav, kIntro, "<p>In this language the compiler tracks who owns each value and frees it for you.</p>", kOutro}),
         AnchorStatus::orphan, QString(), QString()},
        {"markup and line breaks inside it", base, quote,
         page({kNav, kIntro,
               "<p>In this language <em>memory</em> is\n managed <a href='#'>through a</a><br>system of <b>owner</b>ship "
               "with rules the compiler checks at build time.</p>",
               kOutro}),
         AnchorStatus::exact, quote, q("In this language")},
        {"a quote cut short", base, q("memory is managed through a system of owne…"), base, AnchorStatus::exact,
         q("memory is managed through a system of owne"), q("In this language")},
        {"a short quote whose word changed", page({"<p>Then Linus wrote the first version.</p>"}), q("Linus"),
         page({"<p>The machines wrote the first version.</p>"}), AnchorStatus::orphan, QString(), QString()},
        {"hidden text does not count", base, quote,
         page({kNav, "<p hidden>memory is managed through a system of ownership</p><script>var memory;</script>", kIntro,
               kPassage, kOutro}),
         AnchorStatus::exact, quote, q("In this language")},
    };
}

// A negative start means that no place was found and gives an empty text, which matches the empty
// found of the orphan rows. The end is exclusive, so end - start is the length. Folding lets
// blanks and case differ.
QString wordsAt(const QString& text, const Anchor& a)
{
    return a.start < 0 ? QString() : foldText(QStringView(text).sliced(a.start, a.end - a.start));
}

} // namespace

TEST(QuoteAnchor, FindsEachQuoteAfterTheEditsOfItsPage)
{
    for (const Edit& e : edits()) {
        SCOPED_TRACE(e.name);
        const QString before = pageTextOfHtml(e.before);
        const std::optional<QuoteSelector> taken = quoteInPage(before, e.quote);
        // Without a selector there is nothing to look for, and dereferencing taken below would not
        // be allowed.
        ASSERT_TRUE(taken.has_value());
        const QString after = pageTextOfHtml(e.after);
        const Anchor a = anchorQuotes(after, {*taken}).front();
        // Names are compared instead of the enum values, so a failure shows readable words.
        EXPECT_EQ(anchorStatusName(a.status), anchorStatusName(e.status));
        EXPECT_EQ(wordsAt(after, a), foldText(e.found));
        if (!e.contextEnd.isEmpty()) {
            EXPECT_TRUE(foldText(contextBefore(after, a.start)).endsWith(foldText(e.contextEnd)))
                << qPrintable(contextBefore(after, a.start));
        }
        if (a.status == AnchorStatus::exact) {
            // An exact place has the full score, while a changed one only has to reach kMinScore.
            EXPECT_EQ(a.score, 1.0);
        }
        if (a.status == AnchorStatus::changed) {
            EXPECT_GE(a.score, kMinScore);
        }
    }
}

// Without a position the first place is taken, and with one the place nearest to it. Prefix and
// suffix have their blanks collapsed, but the position counts in the text as it stands.
TEST(QuoteAnchor, TakesTheContextOfThePlaceNearestTheSelection)
{
    const QString text = q("Eins: das Wort hier.   Zwei: das\n Wort dort. Drei: das Wort da.");
    const std::optional<QuoteSelector> first = quoteInPage(text, q("das Wort"));
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->prefix, q("Eins: "));
    // Three blanks before "Zwei" and the line break inside the second quote each become one blank.
    // The suffix ends after 32 characters, just before the colon of "Drei:".
    EXPECT_EQ(first->suffix, q(" hier. Zwei: das Wort dort. Drei"));
    EXPECT_EQ(first->position, 6);
    // "Zwei" begins at 23 and "Zwei: " has six characters, so the selection is at 29. The
    // collapsed prefix is only 27 characters long, which shows that the two are counted
    // differently. The capitals and the line break do not prevent the match.
    const std::optional<QuoteSelector> second = quoteInPage(text, q("DAS WORT"), text.indexOf(q("Zwei")) + 6);
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(second->prefix, q("Eins: das Wort hier. Zwei: "));
    EXPECT_EQ(second->position, text.indexOf(q("Zwei")) + 6);
    EXPECT_FALSE(quoteInPage(text, q("das Wort nirgends")).has_value());
    // A quote of blanks alone has no words to find and gives no selector, like one that is not on
    // the page.
    EXPECT_FALSE(quoteInPage(text, q("  ")).has_value());
}

TEST(QuoteAnchor, OldQuotesWithoutContextAreFoundByTheirText)
{
    const QString text = q("Ein Satz hier. Ein Satz dort.");
    // The two empty fields are prefix and suffix, and -1 stands for a position that was not
    // recorded.
    const std::vector<Anchor> anchors =
        anchorQuotes(text, {QuoteSelector{q("ein satz"), {}, {}, -1}, QuoteSelector{q("Kein Satz"), {}, {}, -1}});
    EXPECT_EQ(anchors[0].status, AnchorStatus::exact);
    // "Ein Satz" stands at 0 and again at 15. With no context to choose by, the first place is
    // taken.
    EXPECT_EQ(anchors[0].start, 0);
    EXPECT_EQ(anchors[0].end, 8);
    // Short and unconfirmed by any context: never found approximately.
    EXPECT_EQ(anchors[1].status, AnchorStatus::orphan);
}

TEST(QuoteAnchor, ManyQuotesOnOnePageEachFindTheirOwnPlace)
{
    // Numbered sentences: each quote's words are unique, its neighbours alike.
    QString text;
    for (int n = 0; n < 400; ++n)
        text += QStringLiteral("Sentence number %1 tells of item %2 in the list. ").arg(n).arg(n * 7);
    std::vector<QuoteSelector> quotes;
    // Takes every 37th sentence from 0 to 370, eleven quotes. Each is cut from the text as
    // generated, so it has to be found and the result is dereferenced directly.
    for (int n = 0; n < 400; n += 37)
        quotes.push_back(*quoteInPage(text, QStringLiteral("number %1 tells of item %2").arg(n).arg(n * 7)));
    // A word changed in every other quoted sentence, and a paragraph in front.
    QString edited = QStringLiteral("A new opening line. ") + text;
    // Steps of 74 hit every second quote: 0, 74, 148, 222, 296 and 370. Having "number " in the
    // pattern keeps "number 0 tells" from matching inside "number 10 tells".
    for (int n = 0; n < 400; n += 74)
        edited.replace(QStringLiteral("number %1 tells").arg(n), QStringLiteral("number %1 speaks").arg(n));
    // All quotes go in with one call, and the anchors come back in the same order, so index i
    // belongs to sentence i * 37. The new opening line has moved every place by 20 characters, so
    // the recorded positions no longer fit.
    const std::vector<Anchor> anchors = anchorQuotes(edited, quotes);
    for (std::size_t i = 0; i < quotes.size(); ++i) {
        const int n = int(i) * 37;
        SCOPED_TRACE(n);
        const bool changed = n % 74 == 0;
        EXPECT_EQ(anchors[i].status, changed ? AnchorStatus::changed : AnchorStatus::exact);
        // The expected words carry the sentence's own numbers. A place in a neighbouring sentence,
        // which reads almost the same, would therefore fail here even with the right status.
        const QString words = QStringLiteral("number %1 %2 of item %3").arg(n).arg(changed ? "speaks" : "tells").arg(n * 7);
        EXPECT_EQ(wordsAt(edited, anchors[i]), foldText(words));
    }
}
