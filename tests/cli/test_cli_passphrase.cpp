// kestrova-cli with notes files that have a passphrase: setting and removing
// it, and every command keeping a file's version.
#include "cli_test_util.h"
#include "core/notesfile/notes_file.h"
#include "support/notes_file_fixture.h"

#include <gtest/gtest.h>

using namespace kestrova;
using namespace kestrova::test;
using kestrova::test::CliRun;

namespace {

// The umlauts make the passphrase depend on correct encoding on its way through the environment
// into the key.
const QString kPassphrase = QStringLiteral("Mond über Lübeck 42");
// One entry with the id a1, which the remove calls name. The tests compare the whole text, so the
// trailing space has to survive each round trip too.
const QString kDocument = QStringLiteral("<div id=\"a1\"><a href=\"https://example.org/\">x</a> 01.05.2024"
                                         "<div class=\"pgtit\">Titel</div><div class=\"comment\">Öl</div></div> ");

// Fixture for one notes file that is changed through the CLI and then read back with
// loadNotesFile(), so a file's status, version and text are checked without relying on what the
// commands print.
class CliPassphraseTest : public kestrova::test::CliTest {
protected:
    QString file = path(QStringLiteral("notes.txt"));

    // The key text is built from the file's current name at each call. After a rename, the member
    // file has to be updated first, or load() would use the key text of the old name.
    QString fileKeyText() const { return keyText(defaultTexts(), QFileInfo(file).fileName()); }

    LoadResult load(const std::optional<QString>& passphrase) const
    {
        return loadNotesFile(file, fileKeyText(), passphrase);
    }

    // Sets the passphrase for a single run and takes it out again, so a later plain cli() call
    // runs without one. The tests for a missing passphrase depend on that.
    CliRun withPassphrase(const QString& passphrase, const QStringList& args, const QByteArray& input = {})
    {
        extraEnv.insert(QStringLiteral("KESTROVA_NOTES_PASSPHRASE"), passphrase);
        const CliRun r = cli(args, input);
        extraEnv.remove(QStringLiteral("KESTROVA_NOTES_PASSPHRASE"));
        return r;
    }

    // Nothing of the passphrase on either output.
    void expectSecretKept(const CliRun& r)
    {
        EXPECT_FALSE(r.out.contains(kPassphrase.toUtf8())) << r.text();
        EXPECT_FALSE(r.err.contains(kPassphrase.toUtf8())) << r.text();
    }
};

} // namespace

// One chain of steps on the same file: each command starts from what the one before it left, so
// the order of the blocks matters.
TEST_F(CliPassphraseTest, SetThenEveryCommandKeepsVersionTwoThenRemove)
{
    writeNotes(file, kDocument);
    CliRun r = withPassphrase(kPassphrase, {QStringLiteral("passphrase"), file, QStringLiteral("--set")});
    ASSERT_EQ(r.code, 0) << r.text();
    expectSecretKept(r);
    // Without a passphrase the loader has to report that one is needed, which is a different
    // status from a wrong one.
    EXPECT_EQ(load(std::nullopt).status, LoadResult::PassphraseNeeded);
    EXPECT_EQ(load(kPassphrase).document, kDocument);

    r = withPassphrase(kPassphrase, {QStringLiteral("decrypt"), file});
    ASSERT_EQ(r.code, 0) << r.text();
    // decrypt writes the exact bytes of the document, with no line break added.
    EXPECT_EQ(r.out, kDocument.toUtf8());

    r = withPassphrase(kPassphrase, {QStringLiteral("add"), file, QStringLiteral("--url"),
                                     QStringLiteral("https://example.org/b"), QStringLiteral("--note"),
                                     QStringLiteral("neu")});
    ASSERT_EQ(r.code, 0) << r.text();
    expectSecretKept(r);
    LoadResult loaded = load(kPassphrase);
    ASSERT_EQ(loaded.status, LoadResult::Loaded) << loaded.error.toStdString();
    // add has rewritten the file, and it must still be version 2 rather than fall back to the form
    // without a passphrase.
    EXPECT_EQ(loaded.version, 2);
    EXPECT_TRUE(loaded.document.contains(QStringLiteral("neu")));

    r = withPassphrase(kPassphrase, {QStringLiteral("remove"), file, QStringLiteral("a1")});
    ASSERT_EQ(r.code, 0) << r.text();
    r = withPassphrase(kPassphrase, {QStringLiteral("show"), file});
    ASSERT_EQ(r.code, 0) << r.text();
    EXPECT_TRUE(r.out.contains("neu"));
    EXPECT_FALSE(r.out.contains("a1"));

    // encrypt takes the new document from standard input and replaces the whole content. That
    // drops the "neu" entry and brings back kDocument, which the checks after the rename compare
    // against.
    r = withPassphrase(kPassphrase, {QStringLiteral("encrypt"), file}, kDocument.toUtf8());
    ASSERT_EQ(r.code, 0) << r.text();
    loaded = load(kPassphrase);
    EXPECT_EQ(loaded.version, 2);
    EXPECT_EQ(loaded.document, kDocument);

    // The file's name goes into the key text, so rename has to leave a file that opens under the
    // new name's key text, still with the same passphrase.
    const QString renamed = path(QStringLiteral("renamed.txt"));
    r = withPassphrase(kPassphrase, {QStringLiteral("rename"), file, renamed});
    ASSERT_EQ(r.code, 0) << r.text();
    file = renamed;
    EXPECT_EQ(load(std::nullopt).status, LoadResult::PassphraseNeeded);
    EXPECT_EQ(load(kPassphrase).document, kDocument);

    r = withPassphrase(kPassphrase, {QStringLiteral("passphrase"), file, QStringLiteral("--remove")});
    ASSERT_EQ(r.code, 0) << r.text();
    loaded = load(std::nullopt);
    ASSERT_EQ(loaded.status, LoadResult::Loaded) << loaded.error.toStdString();
    EXPECT_EQ(loaded.version, 1);
    EXPECT_EQ(loaded.document, kDocument);

    // Without a passphrase, nothing more to remove; a version-1 file stays version 1.
    const QByteArray before = read(file);
    // Removing a passphrase that is not there succeeds with a message, and the equal bytes show
    // that the file's content was left as it was.
    r = cli({QStringLiteral("passphrase"), file, QStringLiteral("--remove")});
    EXPECT_EQ(r.code, 0) << r.text();
    EXPECT_TRUE(r.out.contains("no passphrase"));
    EXPECT_EQ(read(file), before);
    // A passphrase in the environment must not turn a version-1 file into a version-2 one; the
    // start of the file shows that it kept its form.
    r = withPassphrase(kPassphrase, {QStringLiteral("add"), file, QStringLiteral("--url"),
                                     QStringLiteral("https://example.org/c"), QStringLiteral("--note"), QStringLiteral("c")});
    ASSERT_EQ(r.code, 0) << r.text();
    EXPECT_TRUE(read(file).startsWith("{\"data\":\""));
}

TEST_F(CliPassphraseTest, MissingOrWrongPassphraseFailsInOneLineAndChangesNothing)
{
    writeNotes(file, kDocument);
    ASSERT_EQ(withPassphrase(kPassphrase, {QStringLiteral("passphrase"), file, QStringLiteral("--set")}).code, 0);
    const QByteArray before = read(file);

    // decrypt and show read the file, the other four would rewrite it. encrypt gets no input here,
    // so it has to fail over the passphrase before it replaces anything.
    const QStringList commands[] = {
        {QStringLiteral("decrypt"), file},
        {QStringLiteral("show"), file},
        {QStringLiteral("add"), file, QStringLiteral("--url"), QStringLiteral("https://x.org/"), QStringLiteral("--note"),
         QStringLiteral("n")},
        {QStringLiteral("remove"), file, QStringLiteral("a1")},
        {QStringLiteral("passphrase"), file, QStringLiteral("--remove")},
        {QStringLiteral("encrypt"), file},
    };
    for (const QStringList& args : commands) {
        // No passphrase and no terminal (standard input is a pipe).
        expectOneLineFailure(cli(args), "KESTROVA_NOTES_PASSPHRASE", args.first().toStdString());
        // Differs from the right passphrase in its last digit alone.
        const CliRun wrong = withPassphrase(QStringLiteral("Mond über Lübeck 43"), args);
        expectOneLineFailure(wrong, "wrong passphrase or changed file", args.first().toStdString());
        // Checked after both failed runs, so neither a missing nor a wrong passphrase may touch
        // the file.
        EXPECT_EQ(read(file), before) << args.first().toStdString();
    }
    // A changed byte in the cipher text is the same failure.
    QByteArray changed = before;
    // The searched text is 8 characters long, so 12 past its start is the fifth character of the
    // value, well inside the data.
    const qsizetype at = changed.indexOf("\"data\":\"") + 12;
    // Choosing between two letters makes sure that the byte really changes, and a letter keeps the
    // JSON string well formed, so the failure comes from the content and not from parsing.
    changed[at] = changed[at] == 'A' ? 'B' : 'A';
    write(file, changed);
    // The passphrase is right this time, yet the message is the same: it covers both causes.
    expectOneLineFailure(withPassphrase(kPassphrase, {QStringLiteral("decrypt"), file}),
                         "wrong passphrase or changed file", "changed file");
}

TEST_F(CliPassphraseTest, ChangingThePassphraseAndUsage)
{
    writeNotes(file, kDocument);
    ASSERT_EQ(withPassphrase(kPassphrase, {QStringLiteral("passphrase"), file, QStringLiteral("--set")}).code, 0);

    // A new passphrase for a file that has one comes from its own variable.
    CliRun r = withPassphrase(kPassphrase, {QStringLiteral("passphrase"), file, QStringLiteral("--set")});
    expectOneLineFailure(r, "KESTROVA_NOTES_NEW_PASSPHRASE", "no new passphrase");
    // Now both variables are set for one run: the old passphrase opens the file, the new one
    // protects it afterwards. The new one is removed right after, so that later runs do not see
    // it.
    extraEnv.insert(QStringLiteral("KESTROVA_NOTES_NEW_PASSPHRASE"), QStringLiteral("neu und länger"));
    r = withPassphrase(kPassphrase, {QStringLiteral("passphrase"), file, QStringLiteral("--set")});
    extraEnv.remove(QStringLiteral("KESTROVA_NOTES_NEW_PASSPHRASE"));
    ASSERT_EQ(r.code, 0) << r.text();
    // The old passphrase has to be refused as wrong, which shows that the file was written anew
    // under the new one.
    EXPECT_EQ(load(kPassphrase).status, LoadResult::PassphraseWrong);
    EXPECT_EQ(load(QStringLiteral("neu und länger")).document, kDocument);

    // Neither option, both options, and no file name: wrong usage ends with exit code 2, even
    // though no passphrase is given.
    for (const QStringList& args : {QStringList{QStringLiteral("passphrase"), file},
                                    QStringList{QStringLiteral("passphrase"), file, QStringLiteral("--set"),
                                                QStringLiteral("--remove")},
                                    QStringList{QStringLiteral("passphrase"), QStringLiteral("--set")}}) {
        r = cli(args);
        EXPECT_EQ(r.code, 2) << r.text();
    }
    // The passphrase is supplied here, so the missing file is what the command has to complain
    // about.
    expectOneLineFailure(withPassphrase(kPassphrase, {QStringLiteral("passphrase"), path(QStringLiteral("none.txt")),
                                                      QStringLiteral("--set")}),
                         "no such file", "missing file");
}
