// kestrova-cli tags, --tag, export --format csv|w3c and import.
#include "cli_test_util.h"

#include <nlohmann/json.hpp>

using namespace kestrova::test;

namespace {
// Drives the command line's tagging, filtering, export and import on notes files made afresh in
// each test, and checks printed text and exit codes. The notes are added through the add and quote
// commands, so hashtags in a note's text and tags given as options take the same path as in use.
// One test narrows lists by tag, one sends W3C output through a second file and compares both
// files' exports, and one edits tags step by step. In that last one the order matters, since later
// expectations build on the tags left by earlier commands.
class CliInterchangeTest : public CliTest {
protected:
    // The title is the same for the notes added here, so the tests tell them apart by address and
    // comment. Extra arguments go last, which lets a test append --tag options.
    void add(const QString& file, const char* url, const char* note, const QStringList& more = {})
    {
        const CliRun r = cli(QStringList{QStringLiteral("add"), file, QStringLiteral("--url"), QString::fromUtf8(url),
                                         QStringLiteral("--title"), QStringLiteral("Seite"), QStringLiteral("--note"),
                                         QString::fromUtf8(note)}
                             + more);
        // ASSERT in a helper returns from the helper alone. After a failed add the test goes on
        // and its later counts fail too, so read the first failure.
        ASSERT_EQ(r.code, 0) << r.text();
    }
};
} // namespace

TEST_F(CliInterchangeTest, TagsCountAndNarrowShowSearchAndExport)
{
    const QString file = path(QStringLiteral("notes.ksvn"));
    add(file, "https://a.example/", "Zug nach Köln #Reise");
    add(file, "https://b.example/", "#reise und #arbeit");
    add(file, "https://c.example/", "ohne Stichwort");

    // #Reise and #reise are counted as one tag, hence 2, and the note without a hashtag adds no
    // row. The higher count comes first.
    const CliRun tags = cli({QStringLiteral("tags"), file});
    ASSERT_EQ(tags.code, 0) << tags.text();
    // Spelled as the newest note spells it.
    EXPECT_EQ(tags.out, "2 #reise\n1 #arbeit\n") << tags.text();

    const CliRun json = cli({QStringLiteral("tags"), file, QStringLiteral("--format"), QStringLiteral("json")});
    EXPECT_EQ(nlohmann::json::parse(json.out.toStdString())[0]["count"], 2) << json.text();

    // The filter ignores case: REISE matches #Reise and #reise. A show block holds one "index:"
    // line, so counting that label counts the notes.
    const CliRun show = cli({QStringLiteral("show"), file, QStringLiteral("--tag"), QStringLiteral("REISE")});
    EXPECT_EQ(show.out.count("index:"), 2) << show.text();
    const CliRun search = cli({QStringLiteral("search"), file, QStringLiteral("nach"), QStringLiteral("--tag"),
                               QStringLiteral("arbeit")});
    EXPECT_EQ(search.code, 1) << search.text(); // "nach" is in the other #reise note
    const CliRun csv = cli({QStringLiteral("export"), file, QStringLiteral("--format"), QStringLiteral("csv"),
                            QStringLiteral("--tag"), QStringLiteral("arbeit")});
    EXPECT_EQ(csv.out.count("\r\n"), 2) << csv.text(); // the header and one note
    // A tag that no note carries gives a plain sentence on standard output instead of an empty
    // result.
    const CliRun none = cli({QStringLiteral("show"), file, QStringLiteral("--tag"), QStringLiteral("urlaub")});
    EXPECT_EQ(none.out, "No notes with that tag.\n") << none.text();
}

TEST_F(CliInterchangeTest, W3cExportImportsIntoAFreshFileWithNothingLost)
{
    const QString file = path(QStringLiteral("notes.ksvn"));
    // This note has a quote line, a remark and a hashtag within the text, the next one has line
    // breaks, literal markup and tags given as options. Together they cover what an export could
    // flatten or escape wrongly.
    add(file, "https://a.example/x", "> ein Zitat\nmeine Bemerkung #reise");
    // A tag may be given with or without its #. The JSON export below shows both bare, as Arbeit
    // and köln.
    add(file, "https://b.example/", "zwei\nZeilen <b>kein Markup</b>",
        {QStringLiteral("--tag"), QStringLiteral("Arbeit"), QStringLiteral("--tag"), QStringLiteral("#köln")});
    // A quote taken on a saved page keeps its context, and so must the export.
    write(path(QStringLiteral("page.html")),
          "<html><body><p>Vorher steht hier etwas, dann der zitierte Satz im Text, und danach mehr.</p></body></html>");
    const CliRun quoted = cli({QStringLiteral("quote"), file, QStringLiteral("--url"), QStringLiteral("https://c.example/"),
                               QStringLiteral("--page"), path(QStringLiteral("page.html")), QStringLiteral("--text"),
                               QStringLiteral("der zitierte Satz"), QStringLiteral("--note"), QStringLiteral("mit Kontext")});
    ASSERT_EQ(quoted.code, 0) << quoted.text();

    const CliRun w3c = cli({QStringLiteral("export"), file, QStringLiteral("--format"), QStringLiteral("w3c")});
    ASSERT_EQ(w3c.code, 0) << w3c.text();
    write(path(QStringLiteral("out.jsonld")), w3c.out);
    // The prefix is the paragraph's text up to the quote, 30 characters with the blank at its end.
    // Trimming that blank would fail here.
    EXPECT_TRUE(w3c.out.contains("\"prefix\": \"Vorher steht hier etwas, dann \"")) << w3c.text();

    const QString fresh = path(QStringLiteral("fresh.ksvn"));
    // The target does not exist yet, so this import also has to start the file. The three notes
    // are the two added and the one quoted.
    const CliRun first = cli({QStringLiteral("import"), fresh, path(QStringLiteral("out.jsonld"))});
    ASSERT_EQ(first.code, 0) << first.text();
    EXPECT_TRUE(first.out.startsWith("Imported 3 notes")) << first.text();
    // A dash reads the same annotations from standard input. Importing them again is no error: it
    // ends with code 0 and adds nothing, because the notes are there already.
    const CliRun again = cli({QStringLiteral("import"), fresh, QStringLiteral("-")}, w3c.out);
    ASSERT_EQ(again.code, 0) << again.text();
    EXPECT_TRUE(again.out.startsWith("Imported 0 notes")) << again.text();

    const CliRun a = cli(QStringList{QStringLiteral("export"), file, QStringLiteral("--format"), QStringLiteral("json")});
    const CliRun b = cli(QStringList{QStringLiteral("export"), fresh, QStringLiteral("--format"), QStringLiteral("json")});
    EXPECT_EQ(a.out, b.out); // ids, dates, addresses, titles, comments and tags alike
    EXPECT_TRUE(a.out.contains("\"tags\": [\n      \"Arbeit\",\n      \"köln\"")) << a.text();
    // And the quotes' contexts: the fresh file exports the same annotations.
    const CliRun back = cli({QStringLiteral("export"), fresh, QStringLiteral("--format"), QStringLiteral("w3c")});
    EXPECT_EQ(back.out, w3c.out);

    // Input that cannot be parsed ends with 1, whereas the wrong arguments in the next test end
    // with 2.
    const CliRun bad = cli({QStringLiteral("import"), fresh, QStringLiteral("-")}, "no json");
    EXPECT_EQ(bad.code, 1) << bad.text();
    EXPECT_TRUE(bad.err.contains("no JSON")) << bad.text();
}

TEST_F(CliInterchangeTest, TagsGivenChangedRenamedAndRemoved)
{
    const QString file = path(QStringLiteral("notes.ksvn"));
    add(file, "https://a.example/", "Zug nach Köln #Reise", {QStringLiteral("--tag"), QStringLiteral("bahn")});
    add(file, "https://b.example/", "ohne Stichwort");
    // Puts the file right after the command name, so {tags, --format, json} runs as tags FILE
    // --format json. The list is taken by value because it is changed, and it must hold at least
    // the command, or the insert position would lie past its end.
    const auto run = [&](QStringList args) {
        args.insert(1, file);
        return cli(args);
    };

    // Position 1 is the newest note, the one added second. Tags are listed in the order given.
    CliRun r = run({QStringLiteral("tag"), QStringLiteral("--index"), QStringLiteral("1"), QStringLiteral("--add"),
                    QStringLiteral("Reise"), QStringLiteral("--add"), QStringLiteral("#Arbeit")});
    ASSERT_EQ(r.code, 0) << r.text();
    EXPECT_TRUE(r.out.endsWith("tags: #Reise #Arbeit\n")) << r.text();
    // The older note had #Reise in its text and bahn from the option. Removing reise finds #Reise
    // in spite of the case, which leaves bahn followed by the new arbeit.
    r = run({QStringLiteral("tag"), QStringLiteral("--index"), QStringLiteral("2"), QStringLiteral("--remove"),
             QStringLiteral("reise"), QStringLiteral("--add"), QStringLiteral("arbeit")});
    ASSERT_EQ(r.code, 0) << r.text();
    EXPECT_TRUE(r.out.endsWith("tags: #bahn #arbeit\n")) << r.text();
    r = run({QStringLiteral("tags")});
    // Reise is down to 1 because the older note lost it. With equal counts bahn stands before
    // Reise, although a capital R would come first by byte value.
    EXPECT_EQ(r.out, "2 #Arbeit\n1 #bahn\n1 #Reise\n") << r.text(); // spelled as the newest note does
    // The removed hashtag stays a word of the text.
    r = run({QStringLiteral("show"), QStringLiteral("--tag"), QStringLiteral("bahn")});
    EXPECT_TRUE(r.out.contains("comment: Zug nach Köln Reise\ntags:    #bahn #arbeit\n")) << r.text();

    // ARBEIT matches both #Arbeit and #arbeit, hence 2 notes. The message repeats the old name as
    // typed, not as stored.
    r = run({QStringLiteral("tags"), QStringLiteral("--rename"), QStringLiteral("ARBEIT"), QStringLiteral("beruf")});
    ASSERT_EQ(r.code, 0) << r.text();
    EXPECT_TRUE(r.out.startsWith("Renamed #ARBEIT to #beruf on 2 notes")) << r.text();
    EXPECT_TRUE(run({QStringLiteral("show")}).out.contains("tags:    #Reise #beruf\n"));
    r = run({QStringLiteral("tags"), QStringLiteral("--remove"), QStringLiteral("bahn")});
    // The blank after "note" tells the singular from "notes".
    EXPECT_TRUE(r.out.startsWith("Removed #bahn from 1 note ")) << r.text();
    r = run({QStringLiteral("tags"), QStringLiteral("--format"), QStringLiteral("json")});
    // Comparing parsed values ignores white space but still checks the order of the rows. The row
    // for bahn is gone with its last note.
    EXPECT_EQ(nlohmann::json::parse(r.out.toStdString()),
              nlohmann::json::parse(R"([{"tag": "beruf", "count": 2}, {"tag": "Reise", "count": 1}])"))
        << r.text();

    // The exports carry them: Markdown as hashtags, CSV in its tags column.
    r = run({QStringLiteral("export"), QStringLiteral("--format"), QStringLiteral("markdown")});
    EXPECT_TRUE(r.out.contains("  Zug nach Köln Reise  \n  #beruf  \n")) << r.text();
    r = run({QStringLiteral("export"), QStringLiteral("--format"), QStringLiteral("csv")});
    // The tags share the last field, joined by a blank, and an empty field stands between them and
    // the comment.
    EXPECT_TRUE(r.out.contains(",ohne Stichwort,,#Reise #beruf\r\n")) << r.text();

    // Rows that leave out the code expect 2, for wrong arguments. The row with position 9 states
    // 1, since its arguments are well formed and just the entry is missing.
    const struct {
        QStringList args;
        const char* error;
        int code = 2;
    } wrong[] = {
        {{QStringLiteral("tag"), QStringLiteral("--index"), QStringLiteral("1")}, "tag needs --add TAG"},
        {{QStringLiteral("tag"), QStringLiteral("--index"), QStringLiteral("1"), QStringLiteral("--add"),
          QStringLiteral("2024")},
         "\"2024\" is no tag"},
        {{QStringLiteral("tag"), QStringLiteral("--index"), QStringLiteral("9"), QStringLiteral("--add"),
          QStringLiteral("x")},
         "no entry at position 9",
         1},
        {{QStringLiteral("tags"), QStringLiteral("--rename"), QStringLiteral("a")}, "FILE and NEW"},
        {{QStringLiteral("tags"), QStringLiteral("--rename"), QStringLiteral("a"), QStringLiteral("b c")}, "is no tag"},
        {{QStringLiteral("tags"), QStringLiteral("--remove"), QStringLiteral("a"), QStringLiteral("--format"),
          QStringLiteral("json")},
         "one of --format"},
    };
    for (const auto& w : wrong) {
        r = run(w.args);
        EXPECT_EQ(r.code, w.code) << r.text();
        EXPECT_TRUE(r.err.contains(w.error)) << r.text();
    }
    // One bad tag refuses the whole add, so the count of two below shows that the note was not
    // stored without it.
    r = cli({QStringLiteral("add"), file, QStringLiteral("--url"), QStringLiteral("https://c.example/"),
             QStringLiteral("--note"), QStringLiteral("x"), QStringLiteral("--tag"), QStringLiteral("a/b")});
    EXPECT_EQ(r.code, 2) << r.text();
    EXPECT_EQ(run({QStringLiteral("show")}).out.count("index:"), 2); // nothing was added
}
