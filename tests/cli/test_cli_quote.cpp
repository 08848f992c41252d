// kestrova-cli quote and anchor: a quote taken on a saved page with its
// context, then found again on the page edited, in text and JSON, with the
// exit codes that tell whether every quote was placed.
#include "cli_test_util.h"

#include <nlohmann/json.hpp>

using namespace kestrova;
using namespace kestrova::test;

namespace {

const char* kPage = R"(<!doctype html><html><head><title> Ownership </title></head><body>
<nav>memory is managed through a system of ownership</nav>
<main><p>In this language <b>memory</b> is managed
through a system of ownership with rules the compiler checks.</p>
<p>Another paragraph tells of borrowing and of lifetimes.</p><script>var memory = 1;</script></main></body></html>)";

class CliQuoteTest : public CliTest {
protected:
    void SetUp() override
    {
        file = path(QStringLiteral("notes.ksvn"));
        page = path(QStringLiteral("page.html"));
        write(page, kPage);
    }
    CliRun quote(const QString& text, const QStringList& more = {})
    {
        return cli(QStringList{QStringLiteral("quote"), file, QStringLiteral("--url"), kUrl, QStringLiteral("--page"), page,
                               QStringLiteral("--text"), text}
                   + more);
    }
    CliRun anchor(const QStringList& more = {})
    {
        return cli(QStringList{QStringLiteral("anchor"), file, QStringLiteral("--url"), kUrl, QStringLiteral("--page"), page}
                   + more);
    }
    const QString kUrl = QStringLiteral("https://example.org/book/ownership.html");
    QString file, page;
};

} // namespace

TEST_F(CliQuoteTest, AQuoteTakenOnAPageIsFoundAgainAfterItChanged)
{
    // The passage stands in the navigation first; the main text's copy is
    // taken here by its context afterwards.
    const CliRun added = quote(QStringLiteral("IN THIS LANGUAGE memory is managed"), {QStringLiteral("--note"), QStringLiteral("Gut gesagt")});
    ASSERT_EQ(added.code, 0) << added.text();
    const CliRun second = quote(QStringLiteral("tells of borrowing"));
    ASSERT_EQ(second.code, 0) << second.text();
    const QString document = readNotes(file);
    EXPECT_TRUE(document.contains(QStringLiteral("&gt; IN THIS LANGUAGE memory is managed <br>Gut gesagt"))) << document.toStdString();
    EXPECT_TRUE(document.contains(QStringLiteral("<div id=\"pgtit\">\"Ownership\"</div>")));

    CliRun found = anchor();
    EXPECT_EQ(found.code, 0) << found.text();
    EXPECT_NE(found.out.indexOf("  exact  \"IN THIS LANGUAGE memory is managed\""), -1) << found.text();

    // The page edited: a paragraph in front, a word changed, the other passage gone.
    write(page, QByteArray(kPage)
                    .replace("<main>", "<main><p>A new first paragraph.</p>")
                    .replace("is managed\n", "is handled\n")
                    .replace("tells of borrowing and", "is about"));
    found = anchor({QStringLiteral("--format"), QStringLiteral("json")});
    EXPECT_EQ(found.code, 1) << found.text();
    const nlohmann::json json = nlohmann::json::parse(found.out.toStdString());
    ASSERT_EQ(json.size(), 2u) << found.text();
    // Newest first: the passage now gone.
    EXPECT_EQ(json[0]["quote"], "tells of borrowing");
    EXPECT_EQ(json[0]["status"], "orphan");
    EXPECT_TRUE(json[0]["text"].is_null());
    EXPECT_EQ(json[1]["status"], "changed");
    EXPECT_EQ(json[1]["text"], "In this language memory is handled");
    // 32 characters each (the paragraphs' texts meet without a blank).
    EXPECT_EQ(json[1]["before"], "ownership A new first paragraph.");
    EXPECT_EQ(json[1]["after"], " through a system of ownership w");
    EXPECT_GE(json[1]["score"].get<double>(), 0.75);
    EXPECT_LT(json[1]["score"].get<double>(), 1.0);
    EXPECT_FALSE(json[1]["id"].get<std::string>().empty());
}

TEST_F(CliQuoteTest, APassageThePageDoesNotHoldIsRefused)
{
    // Neither missing words nor the text of a script count.
    for (const char* text : {"a passage found nowhere", "var memory = 1"}) {
        const CliRun r = quote(QString::fromUtf8(text));
        EXPECT_EQ(r.code, 2) << text << r.text();
        EXPECT_NE(r.err.indexOf("no such passage"), -1) << r.text();
    }
    EXPECT_FALSE(QFile::exists(file));
    const CliRun noPage = cli({QStringLiteral("anchor"), file, QStringLiteral("--url"), kUrl, QStringLiteral("--page"), path(QStringLiteral("nirgends.html"))});
    EXPECT_EQ(noPage.code, 2) << noPage.text();
}
