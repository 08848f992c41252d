// kestrova-cli show, export, add, remove and rename on real notes files.
#include "cli_test_util.h"

#include "core/notes/notes_document.h"

#include <QRegularExpression>
#include <nlohmann/json.hpp>

using namespace kestrova;
using namespace kestrova::test;

namespace {

using Json = nlohmann::ordered_json;

// Runs the notes commands as a user would and checks printed text, exit codes and what the files
// hold afterwards. Command lines name files relative to the test's folder, while direct access
// goes through path(), so both reach the same file. Documents come either from the add command or
// from writeNotes, which stores exact text for odd cases, and are read back through the JSON
// export or decrypted directly with readNotes and readEntriesText. Dates and ids of added entries
// depend on the clock, so showBlock builds the expected show text from exported values. Tests of
// refusals compare the file's bytes before and after.
QStringList args(std::initializer_list<const char*> list)
{
    QStringList out;
    for (const char* a : list)
        out << QString::fromUtf8(a);
    return out;
}

class CliNotesTest : public CliTest {
protected:
    // EXPECT is used because ASSERT cannot stand in a function that returns a value. After a
    // failed export the parse still runs, and it throws if the output is not JSON.
    Json exportJson(const QString& file)
    {
        const CliRun r = cli({QStringLiteral("export"), file, QStringLiteral("--format"), QStringLiteral("json")});
        EXPECT_EQ(r.code, 0) << r.text();
        return Json::parse(r.out.toStdString());
    }
};

// The show block of one exported entry.
QByteArray showBlock(const Json& e, int index)
{
    // Labels are padded so that values start in column ten. The position is passed in because the
    // export does not carry it, and the blank line between blocks is left to the caller. An entry
    // with tags would need a further line.
    const std::string text = "index:   " + std::to_string(index) + "\nid:      " + e["id"].get<std::string>() + "\ndate:    " + e["date"].get<std::string>()
        + "\naddress: " + e["address"].get<std::string>() + "\ntitle:   " + e["title"].get<std::string>()
        + "\ncomment: " + e["comment"].get<std::string>() + "\n";
    return QByteArray::fromStdString(text);
}

} // namespace

// The same remark about another page is a note of its own; about the same
// page it is told as there already.
TEST_F(CliNotesTest, TheSameNoteOnAnotherPageIsAdded)
{
    ASSERT_EQ(cli(args({"add", "n.ksvn", "--url", "https://a.example/seite", "--note", "X"})).code, 0);
    // The comment is the same and the address differs only in its host, so the comparison for
    // duplicates has to take in the address.
    const CliRun other = cli(args({"add", "n.ksvn", "--url", "https://b.example/seite", "--note", "X"}));
    EXPECT_EQ(other.code, 0) << other.text();
    EXPECT_TRUE(other.out.startsWith("Added entry ")) << other.text();
    // A slash at the end of the path does not make another page: /seite/ is told as there already
    // for /seite.
    const CliRun same = cli(args({"add", "n.ksvn", "--url", "https://a.example/seite/", "--note", "X"}));
    EXPECT_TRUE(same.out.contains("already")) << same.text();
    const Json list = exportJson(path(QStringLiteral("n.ksvn")));
    // Stops here on a wrong size, because indexing a const JSON array past its end is undefined.
    // The size also proves that the third add stored nothing. The list runs from newest to oldest,
    // so b.example comes first.
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]["address"], "https://b.example/seite");
    EXPECT_EQ(list[1]["address"], "https://a.example/seite");
}

TEST_F(CliNotesTest, AddedEntriesReadBackThroughShowAndEveryExport)
{
    const QString file = path(QStringLiteral("notes.ksvn"));
    // The ampersand and the parentheses are here on purpose: the first needs escaping in HTML, the
    // others would end a Markdown link too early.
    const QString url = QStringLiteral("https://example.org/a?b=1&c=(2)"); // 31 characters
    const CliRun first = cli({QStringLiteral("add"), file, QStringLiteral("--url"), url, QStringLiteral("--title"),
                              QStringLiteral("Start <&> \"x\""), QStringLiteral("--note"),
                              QStringLiteral("Gute Quelle\nsiehe unten")});
    ASSERT_EQ(first.code, 0) << first.text();
    EXPECT_TRUE(first.out.startsWith("Added entry ")) << first.text();
    EXPECT_TRUE(first.err.isEmpty()) << first.text(); // the debug log stays quiet without --verbose

    // The same note again for the same page, spelled otherwise, adds nothing and leaves the file alone.
    const QByteArray before = read(file);
    // Upper case in the host, the default port of https and the fragment are all ignored when
    // pages are compared. The title is missing here too, so a differing title does not make a new
    // note.
    const CliRun again =
        cli(args({"add", "notes.ksvn", "--url", "https://EXAMPLE.org:443/a?b=1&c=(2)#unten", "--note", "Gute Quelle\nsiehe unten"}));
    EXPECT_EQ(again.code, 0) << again.text();
    EXPECT_TRUE(again.out.contains("already")) << again.text();
    EXPECT_EQ(read(file), before);

    // Without --title the title is absent.
    ASSERT_EQ(cli(args({"add", "notes.ksvn", "--url", "https://example.org/b", "--note", "Zweite Notiz"})).code, 0);

    const Json list = exportJson(file);
    ASSERT_EQ(list.size(), 2u);
    // Checks the order of the keys as well as their names, which works because Json is the ordered
    // variant; plain nlohmann::json would sort them. A note without tags has no tags key.
    std::vector<std::string> keys;
    for (const auto& [k, v] : list[0].items())
        keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "date", "address", "title", "comment"}));

    // An id is day, month, year, hour, minute and second, then a number captured here for the
    // length check below.
    const QRegularExpression idForm(QStringLiteral(R"(^\d\d\.\d\d\.\d{4}\.\d\d\.\d\d\.\d\d\.(\d+)$)"));
    const Json& newest = list[0];
    EXPECT_EQ(newest["address"], "https://example.org/b");
    // The quotation marks belong to the stored title, for the placeholder as for a given title.
    // That is why Start <&> "x" comes back with a second pair around it.
    EXPECT_EQ(newest["title"], "\"Kein Titel verfügbar\"");
    EXPECT_EQ(newest["comment"], "Zweite Notiz");
    const Json& oldest = list[1];
    EXPECT_EQ(oldest["address"], url.toStdString());
    EXPECT_EQ(oldest["title"], "\"Start <&> \"x\"\"");
    // The line break of the note reads back as a single blank in this export.
    EXPECT_EQ(oldest["comment"], "Gute Quelle siehe unten");
    for (const auto& [e, length] : {std::pair{newest, "21"}, std::pair{oldest, "31"}}) {
        const QString id = QString::fromStdString(e["id"].get<std::string>());
        const auto m = idForm.match(id);
        ASSERT_TRUE(m.hasMatch()) << id.toStdString();
        EXPECT_EQ(m.captured(1), QLatin1String(length));
        // The first ten characters of the id, as in 14.03.2024, are the date.
        EXPECT_EQ(e["date"].get<std::string>(), id.left(10).toStdString());
    }

    const CliRun show = cli(args({"show", "notes.ksvn"}));
    EXPECT_EQ(show.code, 0) << show.text();
    // One blank line separates the blocks and none follows the last. Positions start at 1 with the
    // newest entry.
    EXPECT_EQ(show.out, showBlock(newest, 1) + "\n" + showBlock(oldest, 2));

    // html: the written-back document; encrypted again it shows the same entries.
    const CliRun html = cli(args({"export", "notes.ksvn", "--format", "html"}));
    ASSERT_EQ(html.code, 0) << html.text();
    // The expected text comes from parsing the stored document and writing it back, the same form
    // that the export has to give byte for byte.
    EXPECT_EQ(QString::fromUtf8(html.out), writeBackEntries(parseHtmlContent(readNotes(file))));
    // Two entries need one line break between them, and the command adds none at the end.
    EXPECT_EQ(html.out.count('\n'), 1);
    EXPECT_FALSE(html.out.endsWith('\n'));
    // The copy has another name and therefore another key, so it must be encrypted anew instead of
    // copied as a file.
    writeNotes(path(QStringLiteral("copy.ksvn")), QString::fromUtf8(html.out));
    EXPECT_EQ(cli(args({"show", "copy.ksvn"})).out, show.out);

    const CliRun markdown = cli(args({"export", "notes.ksvn", "--format", "markdown"}));
    ASSERT_EQ(markdown.code, 0) << markdown.text();
    EXPECT_TRUE(markdown.out.startsWith("- [\"Kein Titel verfügbar\"](https://example.org/b) ("))
        << markdown.text();
    // In the link's text <, & and > get a backslash. In the address the parentheses are
    // percent-encoded, (2) becoming %282%29, so that the link ends at its own closing parenthesis.
    EXPECT_TRUE(markdown.out.contains("\n- [\"Start \\<\\&\\> \"x\"\"](https://example.org/a?b=1&c=%282%29) ("))
        << markdown.text();
}

TEST_F(CliNotesTest, ShowAndExportReadHandMadeDocuments)
{
    // Text and a div without id are no entries; the first entry's date is the
    // text after its link (not its id), the second has none and takes it from
    // the id, and misses every part; the third has an address that must not
    // become a Markdown link and texts full of Markdown.
    const QString document = QStringLiteral(
        "Text vorweg<div id=\"01.02.2024.10.00.00.5\"><a href=\"https://x.org/a b(c)&lt;d&gt;\">x</a> (03.04.2025)"
        "<div id=\"pgtit\">\"T1\"</div><div id=\"comment\">  eins <br>zwei Grüße  </div></div>\n"
        "<div id=\"05.06.2024.11.12.13.0\"><p>kein Link</p></div><div>ohne id</div>"
        "<div id=\"frei\"><a href=\"javascript:alert(1)\">x</a><div id=\"pgtit\">\"# ]Titel[\"</div>"
        "<div id=\"comment\">1. Punkt *fett* <b>b</b> [l](u)</div></div>");
    writeNotes(path(QStringLiteral("hand.ksvn")), document);

    const CliRun show = cli(args({"show", "hand.ksvn"}));
    EXPECT_EQ(show.code, 0) << show.text();
    // Entities in the address are decoded, while its blank stays as written. The comment loses the
    // blanks at both ends, and the <br> with the blank before it reads as one blank. Missing parts
    // show fixed German placeholders. The third entry has no date in its text and none in its id,
    // so the field stays empty but keeps the padding after its label.
    EXPECT_EQ(QString::fromUtf8(show.out),
              QStringLiteral("index:   1\n"
                             "id:      01.02.2024.10.00.00.5\n"
                             "date:    03.04.2025\n"
                             "address: https://x.org/a b(c)<d>\n"
                             "title:   \"T1\"\n"
                             "comment: eins zwei Grüße\n"
                             "\n"
                             "index:   2\n"
                             "id:      05.06.2024.11.12.13.0\n"
                             "date:    05.06.2024\n"
                             "address: kein href gefunden\n"
                             "title:   kein pgtit gefunden\n"
                             "comment: kein comment gefunden\n"
                             "\n"
                             "index:   3\n"
                             "id:      frei\n"
                             "date:    \n"
                             "address: javascript:alert(1)\n"
                             "title:   \"# ]Titel[\"\n"
                             "comment: 1. Punkt *fett* b [l](u)\n"));

    // The option is written with an equals sign here, a form that must work like the one with a
    // separate value.
    const CliRun markdown = cli(args({"export", "hand.ksvn", "--format=markdown"}));
    EXPECT_EQ(markdown.code, 0) << markdown.text();
    // Blank, parentheses and angle brackets of the address become %20, %28, %29, %3C and %3E.
    // Where there is no web address to link, the title stands as plain text and the address gets a
    // line of its own. An entry without a date has no empty parentheses. "1." is escaped because
    // it would start a numbered list, and [l] because it would form a link.
    EXPECT_EQ(QString::fromUtf8(markdown.out),
              QStringLiteral("- [\"T1\"](https://x.org/a%20b%28c%29%3Cd%3E) (03.04.2025)  \n"
                             "  eins zwei Grüße  \n"
                             "  id: 01.02.2024.10.00.00.5\n"
                             "- kein pgtit gefunden (05.06.2024)  \n"
                             "  address: kein href gefunden  \n"
                             "  kein comment gefunden  \n"
                             "  id: 05.06.2024.11.12.13.0\n"
                             "- \"# \\]Titel\\[\"  \n"
                             "  address: javascript:alert(1)  \n"
                             "  1\\. Punkt \\*fett\\* b \\[l\\](u)  \n"
                             "  id: frei\n"));

    // JSON keeps the texts exactly, in UTF-8.
    const CliRun json = cli(args({"export", "hand.ksvn", "--format", "json"}));
    EXPECT_TRUE(json.out.contains("\"comment\": \"eins zwei Grüße\"")) << json.text();
    // A missing date is an empty string in JSON, so readers find the key with a string in it and
    // not null.
    EXPECT_EQ(Json::parse(json.out.toStdString())[2]["date"], "");

    // A list without entries.
    writeNotes(path(QStringLiteral("empty.ksvn")), QStringLiteral(" "));
    // An empty list is no failure, so the exit code is 0. JSON still gives a valid empty array,
    // Markdown and HTML give no bytes at all, and just show tells the reader in words.
    const struct {
        QStringList command;
        QByteArray out;
    } empty[] = {
        {args({"show", "empty.ksvn"}), "Liste der Notizen ist leer.\n"},
        {args({"export", "empty.ksvn", "--format", "json"}), "[]\n"},
        {args({"export", "empty.ksvn", "--format", "markdown"}), ""},
        {args({"export", "empty.ksvn", "--format", "html"}), ""},
    };
    for (const auto& c : empty) {
        const CliRun r = cli(c.command);
        EXPECT_EQ(r.code, 0) << c.command.join(u' ').toStdString() << r.text();
        EXPECT_EQ(r.out, c.out) << c.command.join(u' ').toStdString();
    }
}

TEST_F(CliNotesTest, RemoveTakesOneEntryAndRefusesAnAmbiguousId)
{
    const QDateTime t(QDate(2024, 3, 14), QTime(9, 5, 7));
    const QString twin1 = buildNoteEntry(t, QStringLiteral("https://a.org/"), QStringLiteral("A"), QStringLiteral("eins"));
    const QString twin2 = buildNoteEntry(t, QStringLiteral("https://b.org/"), QStringLiteral("B"), QStringLiteral("zwei"));
    const QString twin3 = buildNoteEntry(t, QStringLiteral("https://d.org/"), QStringLiteral("D"), QStringLiteral("vier"));
    const QString other = buildNoteEntry(t, QStringLiteral("https://c.org/x"), QStringLiteral("C"), QStringLiteral("drei"));
    const QString twinId = QStringLiteral("14.03.2024.09.05.07.14");
    // Makes sure that the ids really collide. Without that the ambiguity tested below would not
    // arise.
    ASSERT_EQ(entryId(parseHtmlContent(twin1).front()), twinId);
    ASSERT_EQ(entryId(parseHtmlContent(twin2).front()), twinId);
    const QString file = path(QStringLiteral("notes.ksvn"));
    // The order gives the positions used below: twin1 is 1, twin2 is 2, other is 3 and twin3 is 4.
    // The loose text between entries must not count as one.
    writeNotes(file, twin1 + QStringLiteral("\n") + twin2 + QStringLiteral("zwischen") + other + twin3);

    // An id that several entries share removes nothing and names them.
    const QByteArray before = read(file);
    const CliRun ambiguous = cli(args({"remove", "notes.ksvn", "14.03.2024.09.05.07.14"}));
    // An ambiguous id ends with 2, like a wrong command line, while an id that matches nothing
    // ends with 1.
    EXPECT_EQ(ambiguous.code, 2) << ambiguous.text();
    EXPECT_TRUE(ambiguous.out.isEmpty()) << ambiguous.text();
    // Each match is told with its position and address, which is what the user needs to repeat the
    // command with --index.
    for (const char* match : {"--index 1: https://a.org/", "--index 2: https://b.org/", "--index 4: https://d.org/"})
        EXPECT_TRUE(ambiguous.err.contains(match)) << match << "\n" << ambiguous.text();
    // The entry at position 3 has the id ending in 15, so it must not be listed among the matches.
    EXPECT_FALSE(ambiguous.err.contains("c.org")) << ambiguous.text();
    EXPECT_EQ(read(file), before);

    // The position that show prints removes exactly that entry.
    const CliRun show = cli(args({"show", "notes.ksvn"}));
    EXPECT_TRUE(show.out.contains("index:   2\nid:      14.03.2024.09.05.07.14\ndate:    14.03.2024\n"
                                  "address: https://b.org/\n")) << show.text();
    const CliRun one = cli(args({"remove", "notes.ksvn", "--index", "2"}));
    EXPECT_EQ(one.code, 0) << one.text();
    EXPECT_TRUE(one.out.startsWith("Removed 1 entry")) << one.text();
    // twin2 is gone and the others keep their order, one entry to a line. The twins are passed
    // through the parser so that the expected text has the form in which it writes them.
    EXPECT_EQ(readEntriesText(file), parseHtmlContent(twin1).front().outerHtml() + u'\n' + other + u'\n'
                                   + parseHtmlContent(twin3).front().outerHtml());

    // An id and a position that do not belong together, and positions out of range.
    const QByteArray afterOne = read(file);
    // Three entries are left, so position 2 is now the one with the id ending in 15, and position
    // 4 no longer exists. Code 1 stands for a well-formed request that does not fit the list; code
    // 2 for a position that is no positive number, or for --index together with --all. An empty id
    // is searched for like another and matches nothing.
    const struct {
        QStringList args;
        int code;
        const char* fragment;
    } refusals[] = {
        {args({"remove", "notes.ksvn", "14.03.2024.09.05.07.14", "--index", "2"}), 1, "not 14.03.2024.09.05.07.14"},
        {args({"remove", "notes.ksvn", "--index", "4"}), 1, "no entry at position 4"},
        {args({"remove", "notes.ksvn", "--index", "0"}), 2, "--index"},
        {args({"remove", "notes.ksvn", "--index", "x"}), 2, "--index"},
        {args({"remove", "notes.ksvn", "--index", "1", "--all"}), 2, "--all"},
        {args({"remove", "notes.ksvn", "nicht.da"}), 1, "no entry with the id"},
        {args({"remove", "notes.ksvn", ""}), 1, "no entry with the id"},
    };
    for (const auto& r : refusals) {
        const CliRun run = cli(r.args);
        EXPECT_EQ(run.code, r.code) << run.text();
        EXPECT_TRUE(run.err.contains(r.fragment)) << r.fragment << "\n" << run.text();
    }
    // One comparison after the loop is enough, since a write by one of the refused commands would
    // show here.
    EXPECT_EQ(read(file), afterOne);

    // --all removes every entry with the id; a unique id needs no --all.
    const CliRun all = cli(args({"remove", "notes.ksvn", "14.03.2024.09.05.07.14", "--all"}));
    EXPECT_EQ(all.code, 0) << all.text();
    EXPECT_TRUE(all.out.startsWith("Removed 2 entries")) << all.text();
    EXPECT_EQ(readEntriesText(file), other);
    const CliRun last = cli(args({"remove", "notes.ksvn", "14.03.2024.09.05.07.15"}));
    EXPECT_EQ(last.code, 0) << last.text();
    // Removing the last entry leaves a readable file with an empty list. QString() equals an empty
    // string in Qt, whether that one is null or not.
    EXPECT_EQ(readEntriesText(file), QString());
}

TEST_F(CliNotesTest, RenameReEncryptsUnderTheNewName)
{
    // The text behind the entry is there to show that rename carries over the whole document, not
    // just its entries, and the umlaut that its encoding survives.
    const QString document = QStringLiteral("<div id=\"1\"><a href=\"https://a.org/\">a</a></div> Grüße");
    writeNotes(path(QStringLiteral("old.ksvn")), document);

    const CliRun renamed = cli(args({"rename", "old.ksvn", "new.txt"}));
    ASSERT_EQ(renamed.code, 0) << renamed.text();
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("old.ksvn"))));
    // The key depends on the file's name, so reading the document under the new name works only if
    // it was encrypted again and not merely moved.
    EXPECT_EQ(readNotes(path(QStringLiteral("new.txt"))), document);
    EXPECT_EQ(filesInDir(), QStringList{QStringLiteral("new.txt")}); // no temporary file left

    // Under its old name the new file no longer decrypts.
    ASSERT_TRUE(QFile::copy(path(QStringLiteral("new.txt")), path(QStringLiteral("old.ksvn"))));
    expectOneLineFailure(cli(args({"show", "old.ksvn"})), "wrong key", "old name");
    ASSERT_TRUE(QFile::remove(path(QStringLiteral("old.ksvn"))));

    // Refusals leave both files as they were.
    writeNotes(path(QStringLiteral("other.ksvn")), QStringLiteral("andere"));
    const QByteArray newBytes = read(path(QStringLiteral("new.txt")));
    const QByteArray otherBytes = read(path(QStringLiteral("other.ksvn")));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder")));
    // The link gives new.txt a second name. Comparing the two paths as text would not notice that
    // both lead to the same file.
    ASSERT_TRUE(QFile::link(path(QStringLiteral("new.txt")), path(QStringLiteral("link.txt"))));
    // --force permits replacing another file, but it lifts neither the check for the same file, in
    // whatever spelling or through a link, nor the one for a folder. With OLD absent, NEW must not
    // be created, which is checked below.
    const struct {
        QStringList command;
        const char* fragment;
    } refused[] = {
        {args({"rename", "new.txt", "other.ksvn"}), "exists already"},
        {args({"rename", "new.txt", "new.txt"}), "same file"},
        {args({"rename", "--force", "new.txt", "./new.txt"}), "same file"},
        {args({"rename", "--force", "new.txt", "link.txt"}), "same file"},
        {args({"rename", "--force", "new.txt", "folder"}), "is a folder"},
        {args({"rename", "absent.ksvn", "fresh.ksvn"}), "no such file"},
        {args({"rename", "new.txt"}), "OLD and NEW"},
    };
    for (const auto& c : refused)
        expectOneLineFailure(cli(c.command), c.fragment, c.command.join(u' ').toStdString());
    EXPECT_EQ(read(path(QStringLiteral("new.txt"))), newBytes);
    EXPECT_EQ(read(path(QStringLiteral("other.ksvn"))), otherBytes);
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("fresh.ksvn"))));

    // --force replaces an existing NEW.
    const CliRun forced = cli(args({"rename", "--force", "new.txt", "other.ksvn"}));
    ASSERT_EQ(forced.code, 0) << forced.text();
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("new.txt"))));
    // other.ksvn held a different text before, so this shows that its content was replaced and is
    // readable under that name.
    EXPECT_EQ(readNotes(path(QStringLiteral("other.ksvn"))), document);
}

TEST_F(CliNotesTest, UnreadableFilesAreNeverWritten)
{
    // A damaged file and a file saved under another name (whose key differs).
    write(path(QStringLiteral("damaged.ksvn")), "{\"data\":\"AAAA\",\"iv\":");
    writeNotes(path(QStringLiteral("elsewhere.ksvn")), QStringLiteral("<div id=\"1\">x</div>"));
    // Renaming through Qt moves the bytes without encrypting them again, which leaves content that
    // the new name's key cannot open.
    ASSERT_TRUE(QFile::rename(path(QStringLiteral("elsewhere.ksvn")), path(QStringLiteral("foreign.ksvn"))));
    // Compared at the end, so that a leftover temporary file or a target.ksvn made by the failed
    // rename would be found.
    const QStringList filesBefore = filesInDir();

    for (const char* name : {"damaged.ksvn", "foreign.ksvn"}) {
        const QByteArray before = read(path(QString::fromLatin1(name)));
        // The commands that would write come first and the reading ones last. An add must not
        // treat an unreadable file as an empty list, since writing that back would destroy the
        // notes.
        const QStringList commands[] = {
            args({"add", name, "--url", "https://a.org/", "--note", "neu"}),
            args({"remove", name, "1"}),
            args({"rename", "--force", name, "target.ksvn"}),
            args({"publish", name, "1", "--status", "publish"}),
            args({"show", name}),
            args({"export", name, "--format", "html"}),
        };
        for (const QStringList& c : commands) {
            // The message has to contain the file's name, so the user learns which file could not
            // be read.
            expectOneLineFailure(cli(c), name, c.join(u' ').toStdString());
            EXPECT_EQ(read(path(QString::fromLatin1(name))), before) << c.join(u' ').toStdString();
        }
    }
    EXPECT_EQ(filesInDir(), filesBefore);
}

TEST_F(CliNotesTest, AddStartsAMissingFileAndRefusesAnEmptyNote)
{
    // An empty address and title are accepted as long as the options are given. The note starts
    // with two dashes to show that the argument after --note is taken as its value and not as an
    // option.
    const CliRun added = cli(args({"add", "neu.ksvn", "--url", "", "--title", "", "--note", "-- nur ein Gedanke"}));
    ASSERT_EQ(added.code, 0) << added.text();
    EXPECT_TRUE(added.out.contains("new file")) << added.text();
    const QString document = readNotes(path(QStringLiteral("neu.ksvn")));
    // Empty address (length 0) and empty title; the start document " " stays
    // behind the new entry, as in the app.
    const QRegularExpression expected(QStringLiteral(
        R"(^<div id="(\d\d\.\d\d\.\d{4})\.\d\d\.\d\d\.\d\d\.0"><a href=""></a> \(\1\))"
        R"(<div id="pgtit">""</div><div id="comment">-- nur ein Gedanke</div></div> $)"));
    EXPECT_TRUE(expected.match(document).hasMatch()) << document.toStdString();

    const QByteArray before = read(path(QStringLiteral("neu.ksvn")));
    expectOneLineFailure(cli(args({"add", "neu.ksvn", "--url", "x", "--note", ""})), "empty", "empty note");
    // The same refusal for a file that does not exist yet: the note is turned down before the file
    // is started, so leer.ksvn must not appear.
    expectOneLineFailure(cli(args({"add", "leer.ksvn", "--url", "x", "--note", ""})), "empty", "empty note, new file");
    EXPECT_EQ(read(path(QStringLiteral("neu.ksvn"))), before);
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("leer.ksvn"))));
}

TEST_F(CliNotesTest, HelpAndUsageErrors)
{
    for (const char* command : {"show", "export", "add", "remove", "rename", "posts", "publish"}) {
        const CliRun r = cli({QString::fromLatin1(command), QStringLiteral("--help")});
        EXPECT_EQ(r.code, 0) << command;
        // Help is a result and not an error: it goes to standard output with code 0, and the error
        // stream stays empty.
        EXPECT_TRUE(r.out.startsWith(QByteArray("Usage: kestrova-cli ") + command)) << r.text();
        EXPECT_TRUE(r.err.isEmpty()) << r.text();
    }
    const CliRun top = cli(args({"--help"}));
    EXPECT_EQ(top.code, 0);
    for (const char* command : {"show", "export", "add", "remove", "rename", "posts", "publish"})
        EXPECT_TRUE(top.out.contains(QByteArray("\n  ") + command + " ")) << command;

    // The file exists and is readable, so the failures below come from the arguments and not from
    // a missing file.
    writeNotes(path(QStringLiteral("n.ksvn")), QStringLiteral(" "));
    // Options belong to their command: --force is known to rename but refused by remove. A
    // repeated option is an error instead of the last one winning, and an option at the end of the
    // line without its value is told by name.
    const struct {
        QStringList command;
        const char* fragment;
    } usage[] = {
        {args({"show"}), "exactly one FILE"},
        {args({"export", "n.ksvn"}), "--format html, json, markdown, csv or w3c"},
        {args({"export", "n.ksvn", "--format", "pdf"}), "--format html, json, markdown, csv or w3c"},
        {args({"add", "n.ksvn", "--note", "x"}), "--url"},
        {args({"add", "n.ksvn", "--url", "u", "--note"}), "--note needs a value"},
        {args({"add", "n.ksvn", "--url", "u", "--url", "v", "--note", "x"}), "more than once"},
        {args({"remove", "n.ksvn", "1", "--force"}), "does not know the option --force"},
        {args({"remove", "n.ksvn", "--index"}), "--index needs a value"},
        {args({"publish", "n.ksvn", "1", "--status", "private"}), "--status draft, pending, publish or future"},
        {args({"posts", "extra"}), "no arguments"},
    };
    for (const auto& c : usage) {
        const CliRun r = cli(c.command);
        expectOneLineFailure(r, c.fragment, c.command.join(u' ').toStdString());
        // The exact code is checked here because other failures, such as a position out of range,
        // end with 1.
        EXPECT_EQ(r.code, 2) << c.command.join(u' ').toStdString();
    }
}
