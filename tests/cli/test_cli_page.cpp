// kestrova-cli show, search and export with --url: the entries of one page
// by the app's rule; Markdown export of quote lines.
#include "cli_test_util.h"

using namespace kestrova;
using namespace kestrova::test;

namespace {

// Fixture whose SetUp fills one notes file through the CLI's own add command, so the tests read
// what real calls have written. Two of the four entries lie on the page example.org/seite; the
// tests narrow to a page with --url and compare counts and texts.
class CliPageTest : public CliTest {
protected:
    void SetUp() override
    {
        file = path(QStringLiteral("notes.ksvn"));
        // The four addresses differ in what the page rule has to weigh. Host case, a trailing
        // slash and a fragment do not make another page, so the first and third entries belong
        // together; another path or a query does, so the second and fourth stand alone.
        add(QStringLiteral("https://Example.org/seite/"), QStringLiteral("Erste Notiz zur Seite"));
        add(QStringLiteral("https://example.org/andere"), QStringLiteral("Eine andere Seite"));
        add(QStringLiteral("https://example.org/seite#abschnitt"),
            QStringLiteral("Meine Meinung\n> Ein *Satz* von der Seite\n> und noch einer\nDanach Text"));
        add(QStringLiteral("https://example.org/seite?teil=2"), QStringLiteral("Mit Anfrage"));
    }
    void add(const QString& url, const QString& note)
    {
        // A failed ASSERT returns from add() alone, so SetUp goes on with its remaining calls;
        // googletest then skips the test body because a fatal failure was recorded.
        const CliRun r = cli({QStringLiteral("add"), file, QStringLiteral("--url"), url, QStringLiteral("--note"), note});
        ASSERT_EQ(r.code, 0) << r.text();
    }
    QString file;
};

} // namespace

TEST_F(CliPageTest, UrlNarrowsShowSearchAndExportToThePage)
{
    const CliRun show = cli({QStringLiteral("show"), file, QStringLiteral("--url"),
                             QStringLiteral("HTTPS://example.org/seite")});
    ASSERT_EQ(show.code, 0) << show.text();
    const QString out = QString::fromUtf8(show.out);
    EXPECT_EQ(out.count(QStringLiteral("id:")), 2) << show.text();
    // Newest first.
    EXPECT_LT(out.indexOf(QStringLiteral("Meine Meinung")), out.indexOf(QStringLiteral("Erste Notiz"))) << show.text();
    EXPECT_FALSE(out.contains(QStringLiteral("andere"))) << show.text();
    EXPECT_FALSE(out.contains(QStringLiteral("Anfrage"))) << show.text();

    // A page without notes is no error for show: it prints a message and exits with 0, while
    // search below exits with 1 when nothing matches.
    const CliRun none = cli({QStringLiteral("show"), file, QStringLiteral("--url"), QStringLiteral("https://example.org/nichts")});
    EXPECT_EQ(none.code, 0);
    EXPECT_EQ(none.out, QByteArray("Keine Notizen zu dieser Seite.\n"));

    const CliRun search = cli({QStringLiteral("search"), file, QStringLiteral("notiz"), QStringLiteral("--url"),
                               QStringLiteral("https://example.org/seite?teil=2")});
    EXPECT_EQ(search.code, 1) << search.text(); // the page's one note does not say "notiz"
    // The lower-case "notiz" has to find "Notiz", so the search ignores case.
    const CliRun found = cli({QStringLiteral("search"), file, QStringLiteral("notiz"), QStringLiteral("--url"),
                              QStringLiteral("https://example.org/seite/")});
    EXPECT_EQ(found.code, 0) << found.text();
    EXPECT_TRUE(found.out.contains("Erste Notiz zur Seite")) << found.text();
    EXPECT_FALSE(found.out.contains("andere")) << found.text();

    const CliRun json = cli({QStringLiteral("export"), file, QStringLiteral("--format"), QStringLiteral("json"),
                             QStringLiteral("--url"), QStringLiteral("https://example.org/andere/")});
    EXPECT_EQ(json.code, 0) << json.text();
    EXPECT_EQ(json.out.count("\"id\""), 1) << json.text();
}

TEST_F(CliPageTest, MarkdownWritesQuoteLinesAsQuotes)
{
    const CliRun r = cli({QStringLiteral("export"), file, QStringLiteral("--format"), QStringLiteral("markdown"),
                          QStringLiteral("--url"), QStringLiteral("https://example.org/seite")});
    ASSERT_EQ(r.code, 0) << r.text();
    // Both lists share their indexes: trimmed is for comparing text, lines keeps the indentation
    // that is checked at the end.
    const QStringList lines = QString::fromUtf8(r.out).split(u'\n');
    QStringList trimmed;
    for (const QString& line : lines)
        trimmed << line.trimmed();
    // The item's lines, each quote line a Markdown quote with a blank line
    // before and after the run of quotes.
    const qsizetype opinion = trimmed.indexOf(QStringLiteral("Meine Meinung"));
    // Without a match the index would be -1, and the checks below would look at unrelated lines.
    ASSERT_GE(opinion, 0) << r.text();
    // The asterisks come out escaped, so they stay literal characters, while the leading ">" stays
    // bare and works as Markdown.
    EXPECT_EQ(trimmed.mid(opinion, 6), (QStringList{QStringLiteral("Meine Meinung"), QString(),
                                                     QStringLiteral("> Ein \\*Satz\\* von der Seite"),
                                                     QStringLiteral("> und noch einer"), QString(),
                                                     QStringLiteral("Danach Text")}))
        << r.text();
    // Inside the list item: indented like the item's other lines.
    EXPECT_TRUE(lines[opinion + 2].startsWith(QStringLiteral("  > "))) << r.text();
    // A note without quotes keeps its one line.
    EXPECT_TRUE(trimmed.contains(QStringLiteral("Erste Notiz zur Seite"))) << r.text();
}
