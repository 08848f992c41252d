// kestrova-cli edit, history, trash and restore: a note worked on over
// several runs, and the refusals of each command.
#include "cli_test_util.h"

#include "core/notes/notes_document.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace kestrova;
using namespace kestrova::test;

namespace {

// Decodes each literal as UTF-8. Lists that hold a QString such as idA are written without this
// helper, because its parameter takes plain C strings only.
QStringList args(std::initializer_list<const char*> list)
{
    QStringList out;
    for (const char* a : list)
        out << QString::fromUtf8(a);
    return out;
}

// Starts each test with two entries, "eins" at position 1 and "zwei" at position 2. cli() runs in
// `dir`, so "notes.ksvn" in a command means the same file as `file`.
class CliEditTrashTest : public CliTest {
protected:
    // path() needs `dir`, which belongs to the base class and so exists before this initialiser
    // runs.
    QString file = path(QStringLiteral("notes.ksvn"));
    const QDateTime t{QDate(2024, 3, 14), QTime(9, 5, 7)};
    QString idA, idB;

    // Writes the file through the core library, not the CLI. The ids are read back by parsing the
    // built entries, as the tests need them to name entries in commands. The order a + b fixes the
    // positions.
    void SetUp() override
    {
        const QString a = buildNoteEntry(t, QStringLiteral("https://a.org/"), QStringLiteral("A"), QStringLiteral("eins"));
        const QString b = buildNoteEntry(t.addSecs(1), QStringLiteral("https://b.org/"), QStringLiteral("B"),
                                         QStringLiteral("zwei"));
        idA = entryId(parseHtmlContent(a).front());
        idB = entryId(parseHtmlContent(b).front());
        writeNotes(file, a + b);
    }
    // Loads the file with the core library and splits its entries, so the tests check what is
    // stored and not what a command prints. Removed notes do not appear.
    QStringList comments() const
    {
        QStringList out;
        for (const NoteEntry& e : splitNotesDocumentWithParser(readNotes(file)))
            out << e.comment;
        return out;
    }
};

} // namespace

TEST_F(CliEditTrashTest, AnEditedNoteKeepsItsPlaceAndItsEarlierWording)
{
    CliRun r = cli({"edit", "notes.ksvn", idB, "--note", "zwei\nkorrigiert", "--title", "Neu"});
    ASSERT_EQ(r.code, 0) << r.text();
    EXPECT_TRUE(r.out.startsWith("Edited entry " + idB.toUtf8())) << r.text();
    // The edited note stays at position 2, and its line break has become a space.
    EXPECT_EQ(comments(), (QStringList{"eins", "zwei korrigiert"}));
    r = cli(args({"show", "notes.ksvn"}));
    const QByteArray today = QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")).toUtf8();
    // This is one connected block, so the order of the lines counts too. The entry keeps its own
    // date, and the day of the edit gets a separate line.
    EXPECT_TRUE(r.out.contains("index:   2\nid:      " + idB.toUtf8() + "\ndate:    14.03.2024\naddress: https://b.org/\n"
                               "title:   \"Neu\"\ncomment: zwei korrigiert\nedited:  " + today + "\n"))
        << r.text();

    r = cli(args({"history", "notes.ksvn", "--index", "2", "--format", "json"}));
    ASSERT_EQ(r.code, 0) << r.text();
    const QJsonArray history = QJsonDocument::fromJson(r.out).array();
    // Only the replaced wording is listed, with the note, title and date from SetUp.
    ASSERT_EQ(history.size(), 1);
    EXPECT_EQ(history[0].toObject().value("note").toString(), QStringLiteral("zwei"));
    EXPECT_EQ(history[0].toObject().value("title").toString(), QStringLiteral("B"));
    EXPECT_EQ(history[0].toObject().value("date").toString(), QStringLiteral("14.03.2024"));
    r = cli(args({"history", "notes.ksvn", "--index", "1"}));
    EXPECT_EQ(r.out, "Keine früheren Fassungen.\n");

    // The same wording changes nothing; wrong usage changes nothing either.
    const QByteArray before = read(file);
    // The stored note reads "zwei korrigiert", so the given text has to be brought to the same
    // form before it is compared. Without --title the title "Neu" stays.
    r = cli({"edit", "notes.ksvn", idB, "--note", "zwei\nkorrigiert"});
    EXPECT_EQ(r.code, 0) << r.text();
    EXPECT_TRUE(r.out.contains("nothing changed")) << r.text();
    // Wrong usage gives code 2, a file or entry that does not fit the request gives 1. With two
    // entries, position 3 is the first one out of range.
    const struct {
        QStringList args;
        int code;
        const char* fragment;
    } refusals[] = {
        {args({"edit", "notes.ksvn", "--index", "1"}), 2, "--note"},
        {args({"edit", "notes.ksvn", "--index", "3", "--note", "x"}), 1, "no entry at position 3"},
        {args({"edit", "notes.ksvn", "--index", "1", "--note", ""}), 2, "empty"},
        {args({"edit", "notes.ksvn", "nicht.da", "--note", "x"}), 1, "no entry with the id"},
        {{"edit", "notes.ksvn", idA, "--index", "1", "--note", "x"}, 2, "either ID or --index"},
        {args({"edit", "notes.ksvn", "--index", "1", "--keep", "other"}), 1, "one wording only"},
        {args({"history", "notes.ksvn"}), 2, "either ID or --index"},
        {args({"edit", "fehlt.ksvn", "--index", "1", "--note", "x"}), 1, "fehlt.ksvn"},
    };
    for (const auto& c : refusals) {
        const CliRun run = cli(c.args);
        EXPECT_EQ(run.code, c.code) << c.args.join(u' ').toStdString() << run.text();
        EXPECT_TRUE(run.err.contains(c.fragment)) << c.fragment << "\n" << run.text();
    }
    // This covers the edit without a change as well as the refusals, since `before` was read ahead
    // of them all.
    EXPECT_EQ(read(file), before);
}

TEST_F(CliEditTrashTest, EditTakesTheNoteFromAFileOrStandardInput)
{
    const QString noteFile = path(QStringLiteral("note.txt"));
    write(noteFile, "aus der Datei\nzweite Zeile\n");
    CliRun r = cli({"edit", "notes.ksvn", idA, "--note-file", noteFile});
    ASSERT_EQ(r.code, 0) << r.text();
    EXPECT_EQ(comments(), (QStringList{"aus der Datei zweite Zeile", "zwei"}));
    // Here "-" takes the note from standard input, and its closing \r\n is dropped. Note and title
    // change in one run.
    r = cli(args({"edit", "notes.ksvn", "--index", "2", "--note-file", "-", "--title", "Von stdin"}),
            "von der Eingabe äöü\r\n");
    ASSERT_EQ(r.code, 0) << r.text();
    EXPECT_EQ(comments(), (QStringList{"aus der Datei zweite Zeile", "von der Eingabe äöü"}));
    r = cli(args({"show", "notes.ksvn"}));
    EXPECT_TRUE(r.out.contains("title:   \"Von stdin\"\ncomment: von der Eingabe äöü\n")) << r.text();

    const QByteArray before = read(file);
    write(path(QStringLiteral("latin1.txt")), "gr\xfc\xdf");
    // A note of just "\n" counts as empty once its line break is dropped. --keep beside a note
    // source is wrong usage and gives 2, while --keep on an entry with one wording gives 1 in the
    // test above.
    const struct {
        QStringList args;
        QByteArray input;
        int code;
        const char* fragment;
    } refusals[] = {
        {{"edit", "notes.ksvn", idA, "--note-file", noteFile, "--note", "x"}, {}, 2, "either --note or --note-file"},
        {{"edit", "notes.ksvn", idA, "--note-file", "-"}, "\n", 2, "the note is empty"},
        {{"edit", "notes.ksvn", idA, "--note-file", path(QStringLiteral("fehlt.txt"))}, {}, 1, "cannot read the note"},
        {{"edit", "notes.ksvn", idA, "--note-file", path(QStringLiteral("latin1.txt"))}, {}, 1, "not UTF-8"},
        {{"edit", "notes.ksvn", idA, "--note-file", noteFile, "--keep", "own"}, {}, 2, "--keep goes without"},
    };
    for (const auto& c : refusals) {
        const CliRun run = cli(c.args, c.input);
        EXPECT_EQ(run.code, c.code) << c.args.join(u' ').toStdString() << run.text();
        EXPECT_TRUE(run.err.contains(c.fragment)) << c.fragment << "\n" << run.text();
    }
    EXPECT_EQ(read(file), before);
}

TEST_F(CliEditTrashTest, RemoveGoesToTheTrashAndRestoreBringsItBack)
{
    ASSERT_EQ(cli({"remove", "notes.ksvn", idA}).code, 0);
    EXPECT_EQ(comments(), QStringList{"zwei"});
    CliRun r = cli(args({"trash", "notes.ksvn"}));
    ASSERT_EQ(r.code, 0) << r.text();
    // The value after "removed: " depends on when the test runs, so it is left out: this check
    // ends before it and the next one starts at the id.
    EXPECT_TRUE(r.out.startsWith("index:   1\nremoved: ")) << r.text();
    EXPECT_TRUE(r.out.contains("id:      " + idA.toUtf8() + "\ndate:    14.03.2024\naddress: https://a.org/\n")) << r.text();
    // The trash is inside the encrypted file, not in the entries' sight.
    EXPECT_FALSE(readNotes(file).contains(QStringLiteral("eins")));

    r = cli(args({"restore", "notes.ksvn", "--index", "1"}));
    ASSERT_EQ(r.code, 0) << r.text();
    // The note returns to its old place ahead of "zwei", not to the end.
    EXPECT_TRUE(r.out.contains("at position 1")) << r.text();
    EXPECT_EQ(comments(), (QStringList{"eins", "zwei"}));
    r = cli(args({"trash", "notes.ksvn", "--format", "json"}));
    EXPECT_EQ(QJsonDocument::fromJson(r.out).array().size(), 0) << r.text();
    EXPECT_EQ(cli(args({"trash", "notes.ksvn"})).out, "Der Papierkorb ist leer.\n");

    // Removing position 1 twice takes both entries: once "eins" is gone, "zwei" moves up to
    // position 1. That makes "zwei" the newest removal.
    ASSERT_EQ(cli(args({"remove", "notes.ksvn", "--index", "1"})).code, 0);
    ASSERT_EQ(cli(args({"remove", "notes.ksvn", "--index", "1"})).code, 0);
    r = cli(args({"trash", "notes.ksvn", "--format", "json"}));
    const QJsonArray trash = QJsonDocument::fromJson(r.out).array();
    ASSERT_EQ(trash.size(), 2) << r.text();
    EXPECT_EQ(trash[0].toObject().value("id").toString(), idB); // the newest removal first
    // idA is second in the trash, behind idB, and is found by its id. Afterwards idB alone is
    // left, so position 2 in the refusals is out of range.
    r = cli({"restore", "notes.ksvn", idA});
    ASSERT_EQ(r.code, 0) << r.text();
    EXPECT_EQ(comments(), QStringList{"eins"});
    const struct {
        QStringList args;
        int code;
        const char* fragment;
    } refusals[] = {
        {args({"restore", "notes.ksvn", "--index", "2"}), 1, "no note in the trash at position 2"},
        {args({"restore", "notes.ksvn", "nicht.da"}), 1, "no note with the id"},
        {args({"restore", "notes.ksvn"}), 2, "either ID or --index"},
        {args({"trash", "notes.ksvn", "--format", "xml"}), 2, "--format"},
    };
    for (const auto& c : refusals) {
        const CliRun run = cli(c.args);
        EXPECT_EQ(run.code, c.code) << c.args.join(u' ').toStdString() << run.text();
        EXPECT_TRUE(run.err.contains(c.fragment)) << c.fragment << "\n" << run.text();
    }
    // Only "zwei" is still in the trash, hence one note. Emptying must not touch the entries, so
    // "eins" stays.
    r = cli(args({"trash", "notes.ksvn", "--empty"}));
    EXPECT_TRUE(r.out.startsWith("Deleted 1 note")) << r.text();
    EXPECT_EQ(cli(args({"trash", "notes.ksvn"})).out, "Der Papierkorb ist leer.\n");
    EXPECT_EQ(comments(), QStringList{"eins"});
}
