// kestrova-cli tags, --tag, export --format csv|w3c and import.
#include "cli_test_util.h"

#include <nlohmann/json.hpp>

using namespace kestrova::test;

namespace {
class CliInterchangeTest : public CliTest {
protected:
    void add(const QString& file, const char* url, const char* note)
    {
        const CliRun r = cli({QStringLiteral("add"), file, QStringLiteral("--url"), QString::fromUtf8(url),
                              QStringLiteral("--title"), QStringLiteral("Seite"), QStringLiteral("--note"),
                              QString::fromUtf8(note)});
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

    const CliRun tags = cli({QStringLiteral("tags"), file});
    ASSERT_EQ(tags.code, 0) << tags.text();
    // Spelled as the newest note spells it.
    EXPECT_EQ(tags.out, "2 #reise\n1 #arbeit\n") << tags.text();

    const CliRun json = cli({QStringLiteral("tags"), file, QStringLiteral("--format"), QStringLiteral("json")});
    EXPECT_EQ(nlohmann::json::parse(json.out.toStdString())[0]["count"], 2) << json.text();

    const CliRun show = cli({QStringLiteral("show"), file, QStringLiteral("--tag"), QStringLiteral("REISE")});
    EXPECT_EQ(show.out.count("index:"), 2) << show.text();
    const CliRun search = cli({QStringLiteral("search"), file, QStringLiteral("nach"), QStringLiteral("--tag"),
                               QStringLiteral("arbeit")});
    EXPECT_EQ(search.code, 1) << search.text(); // "nach" is in the other #reise note
    const CliRun csv = cli({QStringLiteral("export"), file, QStringLiteral("--format"), QStringLiteral("csv"),
                            QStringLiteral("--tag"), QStringLiteral("arbeit")});
    EXPECT_EQ(csv.out.count("\r\n"), 2) << csv.text(); // the header and one note
    const CliRun none = cli({QStringLiteral("show"), file, QStringLiteral("--tag"), QStringLiteral("urlaub")});
    EXPECT_EQ(none.out, "No notes with that tag.\n") << none.text();
}

TEST_F(CliInterchangeTest, W3cExportImportsIntoAFreshFileWithNothingLost)
{
    const QString file = path(QStringLiteral("notes.ksvn"));
    add(file, "https://a.example/x", "> ein Zitat\nmeine Bemerkung #reise");
    add(file, "https://b.example/", "zwei\nZeilen <b>kein Markup</b>");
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
    EXPECT_TRUE(w3c.out.contains("\"prefix\": \"Vorher steht hier etwas, dann \"")) << w3c.text();

    const QString fresh = path(QStringLiteral("fresh.ksvn"));
    const CliRun first = cli({QStringLiteral("import"), fresh, path(QStringLiteral("out.jsonld"))});
    ASSERT_EQ(first.code, 0) << first.text();
    EXPECT_TRUE(first.out.startsWith("Imported 3 notes")) << first.text();
    const CliRun again = cli({QStringLiteral("import"), fresh, QStringLiteral("-")}, w3c.out);
    ASSERT_EQ(again.code, 0) << again.text();
    EXPECT_TRUE(again.out.startsWith("Imported 0 notes")) << again.text();

    const CliRun a = cli(QStringList{QStringLiteral("export"), file, QStringLiteral("--format"), QStringLiteral("json")});
    const CliRun b = cli(QStringList{QStringLiteral("export"), fresh, QStringLiteral("--format"), QStringLiteral("json")});
    EXPECT_EQ(a.out, b.out); // ids, dates, addresses, titles and comments alike
    EXPECT_FALSE(a.out.isEmpty());
    // And the quotes' contexts: the fresh file exports the same annotations.
    const CliRun back = cli({QStringLiteral("export"), fresh, QStringLiteral("--format"), QStringLiteral("w3c")});
    EXPECT_EQ(back.out, w3c.out);

    const CliRun bad = cli({QStringLiteral("import"), fresh, QStringLiteral("-")}, "no json");
    EXPECT_EQ(bad.code, 1) << bad.text();
    EXPECT_TRUE(bad.err.contains("no JSON")) << bad.text();
}
