// kestrova-cli search: the matching entries in the forms of show and export,
// and grep's exit codes.
#include "cli_test_util.h"

#include "core/notes/notes_document.h"

#include <nlohmann/json.hpp>

using namespace kestrova;
using namespace kestrova::test;

namespace {

// Writes three entries, one minute apart, to an encrypted notes file and runs the search command
// on it, checking output and exit code. The fixture makes the file before each test, and its
// search() helper puts the file's path ahead of the query and options. One test compares the text,
// JSON and Markdown forms with the entries; the other runs a table of arguments against expected
// exit codes: 0 for a match, 1 for none, 2 for an error.
QString entryAt(int minute, const QString& address, const QString& title, const QString& note)
{
    return buildNoteEntry(QDateTime(QDate(2024, 3, 14), QTime(9, minute)), address, title, note);
}

class CliSearchTest : public CliTest {
protected:
    void SetUp() override
    {
        // The entries are joined newest first, 09:03 down to 09:01, and the order check in the
        // first test relies on these times.
        file = path(QStringLiteral("notes.ksvn"));
        writeNotes(file, entryAt(3, QStringLiteral("https://example.org/dom"), QString::fromUtf8("Köln"),
                                 QString::fromUtf8("Viele Grüße"))
                             + entryAt(2, QStringLiteral("https://example.org/rhein"), QStringLiteral("Bonn"),
                                       QStringLiteral("am Rhein"))
                             + entryAt(1, QStringLiteral("https://example.org/koeln"), QStringLiteral("Alt"),
                                       QString::fromUtf8("GRÜSSE aus Köln")));
    }
    CliRun search(const QString& query, const QStringList& more = {})
    {
        return cli(QStringList{QStringLiteral("search"), file, query} + more);
    }
    QString file;
};

} // namespace

TEST_F(CliSearchTest, PrintsTheMatchesAsShowAndExportDoNewestFirst)
{
    // Both words must match, but not in the same field: the 09:03 entry has Köln in its title and
    // Grüße in its note. Case and accents are ignored and ß counts as ss, so GRÜSSE matches as
    // well.
    const CliRun text = search(QStringLiteral("grusse koln"));
    ASSERT_EQ(text.code, 0) << text.text();
    EXPECT_EQ(text.out.count("id:      "), 2) << text.text();
    EXPECT_LT(text.out.indexOf("09.03.00"), text.out.indexOf("09.01.00")) << text.text();
    EXPECT_FALSE(text.out.contains("Bonn")) << text.text();
    // The same block as show prints for that entry.
    const CliRun show = cli({QStringLiteral("show"), file});
    // The + 1 keeps the line feed that ends the block's last line and drops the one that makes the
    // blank line.
    const QByteArray firstBlock = show.out.left(show.out.indexOf("\n\n") + 1);
    EXPECT_TRUE(text.out.startsWith(firstBlock)) << text.text();

    // One result is expected although the word is in both the address and the note of that entry.
    const CliRun json = search(QStringLiteral("RHEIN"), {QStringLiteral("--format"), QStringLiteral("json")});
    ASSERT_EQ(json.code, 0) << json.text();
    const auto list = nlohmann::json::parse(json.out.toStdString());
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]["title"], "\"Bonn\"");

    // This matches the address of the 09:01 entry. If ö were also read as oe, the newer entry
    // titled Köln would match and come first.
    const CliRun markdown = search(QStringLiteral("koeln"), {QStringLiteral("--format=markdown")});
    ASSERT_EQ(markdown.code, 0) << markdown.text();
    EXPECT_TRUE(markdown.out.startsWith("- [\"Alt\"](https://example.org/koeln) (14.03.2024)")) << markdown.text();
}

TEST_F(CliSearchTest, ExitCodesAreGreps)
{
    // "dom nirgends" gives 1 though "dom" alone gives 0: one word without a match rules the entry
    // out.
    const struct {
        QStringList args;
        int code;
    } cases[] = {
        {{QStringLiteral("dom")}, 0},
        {{QStringLiteral("nirgends")}, 1},
        {{QStringLiteral("dom nirgends")}, 1},
        {{QStringLiteral("nirgends"), QStringLiteral("--format"), QStringLiteral("json")}, 1},
        {{}, 2},                                                                     // no query
        {{QString()}, 2},                                                            // an empty query
        {{QStringLiteral(" \t ")}, 2},                                              // no word in it
        {{QStringLiteral("a"), QStringLiteral("b")}, 2},                            // two queries
        {{QStringLiteral("dom"), QStringLiteral("--format"), QStringLiteral("html")}, 2},
        {{QStringLiteral("dom"), QStringLiteral("--limit"), QStringLiteral("1")}, 2},
    };
    for (const auto& c : cases) {
        const CliRun r = cli(QStringList{QStringLiteral("search"), file} + c.args);
        EXPECT_EQ(r.code, c.code) << c.args.join(u' ').toStdString() << "\n" << r.text();
        // No match may leave stdout empty or, with JSON, give an empty list; the table has cases
        // of both forms.
        if (c.code == 1) {
            EXPECT_TRUE(r.out.isEmpty() || r.out == "[]\n") << r.text();
        }
        if (c.code == 2) {
            EXPECT_TRUE(r.out.isEmpty()) << r.text();
            EXPECT_FALSE(r.err.isEmpty()) << r.text();
        }
    }
    // A file that cannot be read is an error, not "no match" (2, as grep).
    const CliRun missing = cli({QStringLiteral("search"), path(QStringLiteral("fehlt.ksvn")), QStringLiteral("x")});
    expectOneLineFailure(missing, "fehlt.ksvn", "missing file");
    EXPECT_EQ(missing.code, 2);
}
