// kestrova-cli against input that must not hang it or fill its memory: notes
// files that are no regular files, sites that never answer, drip or send
// without end (servers of our own on loopback); and the note that must not
// stand in the command line or the log.
#include "cli_test_util.h"
#include "support/hostile_server.h"

#include <QElapsedTimer>
#include <nlohmann/json.hpp>

#include <sys/stat.h>

using namespace kestrova;
using namespace kestrova::test;
using Mode = HostileServer::Mode;

namespace {

// Adds to CliTest a way to see the stored notes through the program's own export. Each test gets a
// fresh object, so folders and extraEnv settings do not carry over.
class CliBoundsTest : public CliTest {
protected:
    // The comments of the entries of `file`, newest first.
    QStringList comments(const QString& file)
    {
        const CliRun r = cli({QStringLiteral("export"), file, QStringLiteral("--format"), QStringLiteral("json")});
        EXPECT_EQ(r.code, 0) << r.text();
        QStringList out;
        for (const auto& e : nlohmann::json::parse(r.out.toStdString()))
            out << QString::fromStdString(e["comment"].get<std::string>());
        return out;
    }
};

} // namespace

TEST_F(CliBoundsTest, NotesFilesThatAreNoRegularFilesAreRefusedAtOnce)
{
    const QString fifo = path(QStringLiteral("fifo.ksvn"));
    // Opening a FIFO for reading normally waits for a writer, and none comes here. The link below
    // leads to /dev/zero, which has no end. Simply opening and reading the notes file would hang
    // on the first and never finish on the second.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString zero = path(QStringLiteral("zero.ksvn"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), zero));
    extraEnv.insert(QStringLiteral("KESTROVA_SYNC_PASSWORD"), QStringLiteral("pw"));

    for (const QString& file : {fifo, zero}) {
        // One command that shows, one that adds and one that syncs. All must stop at the file: the
        // expected error is about its type, not about the password or the connection.
        const QStringList commands[] = {
            {QStringLiteral("show"), file},
            {QStringLiteral("add"), file, QStringLiteral("--url"), QStringLiteral("https://example.org/"),
             QStringLiteral("--note"), QStringLiteral("x")},
            {QStringLiteral("sync"), file, QStringLiteral("--remote"), QStringLiteral("http://127.0.0.1:9/dav/"),
             QStringLiteral("--user"), QStringLiteral("u")},
        };
        for (const QStringList& command : commands) {
            SCOPED_TRACE((command.join(u' ')).toStdString());
            QElapsedTimer clock;
            clock.start();
            const CliRun r = cli(command);
            expectOneLineFailure(r, "it is not a regular file", command.first().toStdString());
            // cli() gives the child up to 60 s to finish, so this tighter bound tells a prompt
            // refusal from a late one.
            EXPECT_LT(clock.elapsed(), 10000);
        }
    }
    struct stat st {};
    // lstat looks at the name itself. stat would follow the link and describe /dev/zero instead of
    // showing whether the link is still there.
    ASSERT_EQ(::lstat(QFile::encodeName(fifo).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "the FIFO was replaced";
    ASSERT_EQ(::lstat(QFile::encodeName(zero).constData(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link was replaced";
}

TEST_F(CliBoundsTest, ThePostsAndPublishingEndOnASiteThatDoesNotAnswer)
{
    // The expected messages quote these limits: 2 s for a whole answer, 1 s without data. A
    // changed value here needs a changed text in the table.
    extraEnv.insert(QStringLiteral("KESTROVA_NET_DEADLINE"), QStringLiteral("2"));
    extraEnv.insert(QStringLiteral("KESTROVA_NET_IDLE"), QStringLiteral("1"));
    extraEnv.insert(QStringLiteral("KESTROVA_SUBMISSION_KEY"), QStringLiteral("geheim"));
    const QString notes = path(QStringLiteral("notes.ksvn"));
    const CliRun added = cli({QStringLiteral("add"), notes, QStringLiteral("--url"), QStringLiteral("https://example.org/"),
                              QStringLiteral("--note"), QStringLiteral("Bemerkung")});
    ASSERT_EQ(added.code, 0) << added.text();
    // Sections count from 0, so this is the third word of the output: "c" from "a b c d".
    const QString id = QString::fromUtf8(added.out).section(u' ', 2, 2);

    // Each peer runs into a different limit. The silent one trips the idle limit before the
    // deadline, the dripping one gets past the idle limit and ends at the deadline, and the
    // endless one is stopped by size.
    const struct {
        Mode mode;
        const char* reason;
    } peers[] = {
        {Mode::silent, "The server sent nothing for 1 s."},
        {Mode::drip, "No complete answer within 2 s."},
        {Mode::endless, "The answer is larger than 16 MB"},
    };
    for (const auto& peer : peers) {
        HostileServer server(peer.mode, 200);
        for (const QStringList& command :
             {QStringList{QStringLiteral("posts")},
              QStringList{QStringLiteral("publish"), notes, id, QStringLiteral("--status"), QStringLiteral("draft")}}) {
            SCOPED_TRACE(peer.reason + (u' ' + command.first()).toStdString());
            QElapsedTimer clock;
            clock.start();
            const CliRun r = cli(QStringList{QStringLiteral("--site"), server.baseUrl()} + command);
            expectOneLineFailure(r, peer.reason, command.first().toStdString());
            EXPECT_LT(clock.elapsed(), 15000);
            EXPECT_FALSE(r.err.contains("geheim"));
        }
    }
}

TEST_F(CliBoundsTest, TheNoteComesFromAFileOrStandardInput)
{
    const QString notes = path(QStringLiteral("notes.ksvn"));
    const QString noteFile = path(QStringLiteral("note.txt"));
    write(noteFile, "Aus der Datei\nzweite Zeile\n");
    // `how` is appended last, so an empty list makes an add without any note, which the refusals
    // below use.
    auto add = [&](const QStringList& how, const QByteArray& input = {}) {
        return cli(QStringList{QStringLiteral("add"), notes, QStringLiteral("--url"), QStringLiteral("https://example.org/")}
                       + how,
                   input);
    };
    CliRun r = add({QStringLiteral("--note-file"), noteFile});
    ASSERT_EQ(r.code, 0) << r.text();
    r = add({QStringLiteral("--note-file"), QStringLiteral("-")}, "Von der Eingabe: äöü\r\n");
    ASSERT_EQ(r.code, 0) << r.text();
    // The later note comes first. A line break inside a note becomes a space, and the one at its
    // end is dropped, be it \n or \r\n.
    EXPECT_EQ(comments(notes),
              (QStringList{QStringLiteral("Von der Eingabe: äöü"), QStringLiteral("Aus der Datei zweite Zeile")}));

    // FC and DF are ü and ß in Latin-1 but not valid UTF-8 here. The literal is split because a
    // hex escape takes in the hex digits that follow: unsplit, the e would become part of \xdf.
    write(path(QStringLiteral("latin1.txt")), "Gr\xfc\xdf" "e");
    // 1024 * 1024 + 1 = 1048577, one byte over the limit named in the message.
    write(path(QStringLiteral("long.txt")), QByteArray(1024 * 1024 + 1, 'x'));
    // Wrong options and an empty note give code 2, a note that cannot be read or accepted gives 1.
    // /dev/zero is refused for its length, so reading has to stop at the limit without waiting for
    // an end.
    const struct {
        QStringList how;
        QByteArray input;
        const char* error;
        int code;
    } refused[] = {
        {{QStringLiteral("--note-file"), noteFile, QStringLiteral("--note"), QStringLiteral("x")}, {},
         "either --note or --note-file", 2},
        {{}, {}, "add needs --note-file FILE", 2},
        {{QStringLiteral("--note-file"), path(QStringLiteral("none.txt"))}, {}, "cannot read the note from", 1},
        {{QStringLiteral("--note-file"), path(QStringLiteral("latin1.txt"))}, {}, "is not UTF-8 text", 1},
        {{QStringLiteral("--note-file"), path(QStringLiteral("long.txt"))}, {}, "longer than 1048576 bytes", 1},
        {{QStringLiteral("--note-file"), QStringLiteral("/dev/zero")}, {}, "longer than 1048576 bytes", 1},
        {{QStringLiteral("--note-file"), QStringLiteral("-")}, "\n", "the note is empty", 2},
    };
    const QByteArray before = read(notes);
    for (const auto& c : refused) {
        SCOPED_TRACE(c.error);
        r = add(c.how, c.input);
        expectOneLineFailure(r, c.error, c.error);
        EXPECT_EQ(r.code, c.code);
    }
    EXPECT_EQ(read(notes), before) << "a refused note changed the file";
}

TEST_F(CliBoundsTest, TheLogNamesANewEntryByItsIdAlone)
{
    const QString notes = path(QStringLiteral("notes.ksvn"));
    const QByteArray remark = "streng vertraulich 4711";
    const CliRun r = cli({QStringLiteral("--verbose"), QStringLiteral("add"), notes, QStringLiteral("--url"),
                          QStringLiteral("https://geheim.example/seite"), QStringLiteral("--title"),
                          QStringLiteral("Privater Titel"), QStringLiteral("--note-file"), QStringLiteral("-")},
                         remark);
    ASSERT_EQ(r.code, 0) << r.text();
    const QString id = QString::fromUtf8(r.out).section(u' ', 2, 2);
    EXPECT_TRUE(r.err.contains("New entry: " + id.toUtf8() + "\n")) << r.text();
    // Looking for the host alone also catches an address logged in part.
    for (const QByteArray& secret : {remark, QByteArray("geheim.example"), QByteArray("Privater Titel")})
        EXPECT_FALSE(r.err.contains(secret)) << r.text();
}
