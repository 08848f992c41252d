// A notes file with a passphrase on the home screen state: setting and
// removing it from the home menu, and opening such a file, with real files.
#include "harness/state_fixture.h"

#include "core/notes_file.h"

#include <QDir>
#include <QFile>
#include <QtTest>
#include <memory>

using namespace kestrova;
using namespace kestrova::test;

namespace {

// Upper limit in milliseconds for each wait, not a fixed delay: qWaitFor returns as soon as its
// condition holds.
constexpr int kWait = 20000;
const QString kPassphrase = QStringLiteral("Kranich über der Elbe");
// A wrong passphrase and an altered file give this same text, so the "wrong" and "changed file"
// rows both look for it.
const QString kWrongOrChanged = QStringLiteral("Passphrase falsch oder Datei verändert.");

QString defaultFile(const StateFixture& f)
{
    return f.documents.path + QStringLiteral("/kestrova.notelist.txt");
}

// A file that cannot be opened reads as an empty array, the same as an empty file.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Starts the state and waits until the start-up load has ended.
bool startUp(StateFixture& f)
{
    QDir().mkpath(f.documents.path);
    f.state->initState();
    // The end of loading is read from the log. A missing file and a failed load count as ended
    // too, so true doesn't mean loaded: callers check which line came. False means that kWait ran
    // out.
    return QTest::qWaitFor(
        [&]() {
            for (const QString& line : f.log.lines())
                if (line.startsWith(QLatin1String("Datei existiert NICHT unter diesem Pfad: "))
                    || line.startsWith(QLatin1String("Datei erfolgreich geladen: "))
                    || line.startsWith(QLatin1String("Fehler beim Laden der Datei: ")))
                    return true;
            return false;
        },
        kWait);
}

// True means that the callback ran, not that something was written: a save whose path dialog is
// cancelled also returns true here.
bool save(StateFixture& f, const QString& note)
{
    f.state->noteTextController.setText(note);
    // The flag is shared with the callback, which may still run after the wait has timed out and
    // this function has returned. A captured local would then dangle.
    auto done = std::make_shared<bool>(false);
    f.probe().saveTextToFile(false, [done]() { *done = true; });
    return QTest::qWaitFor([done]() { return *done; }, kWait);
}

// Chooses a home menu entry and waits for the message it ends with.
bool menu(StateFixture& f, const char* value)
{
    // Counted before the selection, so that a message shown during the call itself also ends the
    // wait.
    const qsizetype before = f.messages.shown.size();
    f.state->onHomeMenuSelected(QString::fromLatin1(value));
    return QTest::qWaitFor([&]() { return f.messages.shown.size() > before; }, kWait);
}

// Reads the file without going through the state, so a test sees what is really on disk. The key
// text is looked up by file name; nullopt stands for no passphrase given.
LoadResult loadFile(const StateFixture& f, const QString& path, const std::optional<QString>& passphrase)
{
    auto future = loadNotesFile(path, keyText(f.settings, QFileInfo(path).fileName()), passphrase);
    future.waitForFinished();
    return future.result();
}

// Neither the debug log nor a message shows the passphrase.
void expectSecretKept(const StateFixture& f)
{
    // A failing QVERIFY2 leaves only this helper. The test is marked as failed, but its remaining
    // steps still run.
    for (const QString& line : f.log.lines())
        QVERIFY2(!line.contains(kPassphrase), qPrintable(line));
    for (const QString& text : f.messages.texts())
        QVERIFY2(!text.contains(kPassphrase), qPrintable(text));
}

} // namespace

// Each test builds its own fixture and checks the bytes on disk as well as the messages. The start
// of the file tells the two formats apart: {"data":" without a passphrase, {"v":2, with one.
class TestPassphrase : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void setAskedTwiceThenSavesKeepItAndReopenAsks();
    void wrongCancelledOrChangedOverwritesNothing_data();
    void wrongCancelledOrChangedOverwritesNothing();
    void removeAfterConfirmation();
};

void TestPassphrase::setAskedTwiceThenSavesKeepItAndReopenAsks()
{
    StateFixture f;
    QVERIFY(startUp(f));
    const QString path = defaultFile(f);
    QVERIFY(save(f, QStringLiteral("erste")));
    const QByteArray v1 = readAll(path);
    QVERIFY(v1.startsWith("{\"data\":\""));

    struct Attempt {
        // nullopt plays a cancelled prompt; otherwise the two strings are the first input and its
        // repetition.
        std::optional<PassphrasePrompt::NewPassphrase> answer;
        QString message;
    };
    const Attempt refused[] = {
        {std::nullopt, QStringLiteral("Passphrase nicht geändert.")},
        {PassphrasePrompt::NewPassphrase{kPassphrase, kPassphrase + QLatin1Char('x')},
         QStringLiteral("Die Passphrasen stimmen nicht überein.")},
        {PassphrasePrompt::NewPassphrase{QString(), QString()}, QStringLiteral("Die Passphrase darf nicht leer sein.")},
    };
    // Every refusal must leave the file byte for byte as it was and the state without a
    // passphrase, so each attempt starts from the same situation.
    for (const Attempt& a : refused) {
        f.passphrases.newPassphrase = a.answer;
        QVERIFY(menu(f, "set_passphrase"));
        QCOMPARE(f.messages.texts().last(), a.message);
        QCOMPARE(readAll(path), v1);
        QVERIFY(!f.state->hasPassphrase());
    }

    f.passphrases.newPassphrase = PassphrasePrompt::NewPassphrase{kPassphrase, kPassphrase};
    QVERIFY(menu(f, "set_passphrase"));
    QCOMPARE(f.messages.texts().last(), QStringLiteral("Passphrase festgelegt."));
    QCOMPARE(f.passphrases.askedNew.last(), path);
    QVERIFY(readAll(path).startsWith("{\"v\":2,"));
    // Without the passphrase the load must report that one is needed; with it, the content must
    // equal what the state holds.
    QCOMPARE(loadFile(f, path, std::nullopt).status, LoadResult::PassphraseNeeded);
    QCOMPARE(loadFile(f, path, kPassphrase).document, f.state->notesContent());

    // Later saves and a refresh keep it without asking.
    QVERIFY(save(f, QStringLiteral("zweite")));
    LoadResult r = loadFile(f, path, kPassphrase);
    QCOMPARE(r.status, LoadResult::Loaded);
    QCOMPARE(r.version, 2);
    QVERIFY(r.document.contains(QStringLiteral("zweite")));
    auto refreshed = std::make_shared<bool>(false);
    f.probe().updateFileContentDisplay([refreshed]() { *refreshed = true; });
    QVERIFY(QTest::qWaitFor([refreshed]() { return *refreshed; }, kWait));
    // The prompt for opening was never used: setting the passphrase is recorded separately, in
    // askedNew.
    QVERIFY(f.passphrases.asked.isEmpty());
    QCOMPARE(f.state->noteElements().size(), size_t(2));
    expectSecretKept(f);

    // A new run asks when it opens the file.
    StateFixture g;
    // Must come before startUp, which creates the folder and loads from it; this way the second
    // state finds the file that the first one wrote.
    g.documents.path = f.documents.path;
    g.passphrases.passphraseAnswers = {kPassphrase};
    QVERIFY(startUp(g));
    QCOMPARE(g.passphrases.asked, QStringList{path});
    QVERIFY(g.log.contains(QStringLiteral("Datei erfolgreich geladen: ") + path));
    QCOMPARE(g.state->noteElements().size(), size_t(2));
    QVERIFY(g.state->hasPassphrase());
    expectSecretKept(g);
}

void TestPassphrase::wrongCancelledOrChangedOverwritesNothing_data()
{
    QTest::addColumn<std::optional<QString>>("answer");
    QTest::addColumn<bool>("changeFile");
    QTest::addColumn<bool>("saysWrong");
    // The wrong answer is the right passphrase with one character added, so a near match must fail
    // as well.
    QTest::newRow("wrong") << std::optional<QString>(QStringLiteral("Kranich über der Elbe!")) << false << true;
    // Cancelling also leaves the file unread, but must not claim that the passphrase was wrong.
    QTest::newRow("cancelled") << std::optional<QString>() << false << false;
    QTest::newRow("changed file") << std::optional<QString>(kPassphrase) << true << true;
}

void TestPassphrase::wrongCancelledOrChangedOverwritesNothing()
{
    QFETCH(std::optional<QString>, answer);
    QFETCH(bool, changeFile);
    QFETCH(bool, saysWrong);

    StateFixture f;
    QDir().mkpath(f.documents.path);
    const QString path = defaultFile(f);
    // Written directly, before the state starts, so that the start-up load meets a file that
    // already has a passphrase. result() blocks until the write has ended.
    const SaveResult saved = saveNotesFile(path, keyText(f.settings, QFileInfo(path).fileName()),
                                           QStringLiteral("<div id=\"a\">x</div> "), kPassphrase)
                                 .result();
    QVERIFY(saved.ok);
    if (changeFile) {
        QByteArray text = readAll(path);
        // The searched text is 8 characters long, so adding 10 lands on the third character of the
        // value. Swapping A and B there always changes the file, while its length and the quotes
        // around the value stay intact.
        const qsizetype at = text.indexOf("\"data\":\"") + 10;
        text[at] = text[at] == 'A' ? 'B' : 'A';
        QFile file(path);
        // The file object closes at the end of this block, which flushes the bytes before they are
        // read back below.
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }
    const QByteArray before = readAll(path);

    f.passphrases.passphraseAnswers = {answer};
    QVERIFY(startUp(f));
    QCOMPARE(f.passphrases.asked, QStringList{path});
    QVERIFY(f.log.lines().join('\n').contains(QStringLiteral("Fehler beim Laden der Datei: ")));
    // Compared with the flag rather than just required, so the cancelled row also proves that the
    // message is absent.
    QCOMPARE(f.messages.texts().contains(kWrongOrChanged), saysWrong);
    QVERIFY(f.state->currentFileUnreadable());
    QVERIFY(f.state->noteElements().empty());

    // A save does not write over the file: it asks for a path, here cancelled.
    f.dialogs.saveAnswer = std::nullopt;
    QVERIFY(save(f, QStringLiteral("neu")));
    QCOMPARE(f.dialogs.saveCalls.size(), 1);
    QVERIFY(menu(f, "set_passphrase"));
    QCOMPARE(f.messages.texts().last(), QStringLiteral("Keine lesbare Notizdatei geöffnet."));
    // Neither the save nor the menu entry may have touched the unreadable file.
    QCOMPARE(readAll(path), before);
    expectSecretKept(f);
}

void TestPassphrase::removeAfterConfirmation()
{
    StateFixture f;
    QDir().mkpath(f.documents.path);
    const QString path = defaultFile(f);
    QVERIFY(saveNotesFile(path, keyText(f.settings, QFileInfo(path).fileName()),
                          QStringLiteral("<div id=\"a\">x</div> "), kPassphrase)
                .result()
                .ok);
    f.passphrases.passphraseAnswers = {kPassphrase};
    QVERIFY(startUp(f));
    QVERIFY(f.state->hasPassphrase());
    const QByteArray v2 = readAll(path);

    // Declining comes first: the file must keep its bytes, so that the confirmed removal below
    // still has a passphrase to remove.
    f.passphrases.confirm = false;
    QVERIFY(menu(f, "remove_passphrase"));
    QCOMPARE(f.messages.texts().last(), QStringLiteral("Passphrase nicht geändert."));
    QCOMPARE(f.passphrases.askedRemoval, QStringList{path});
    QCOMPARE(readAll(path), v2);

    f.passphrases.confirm = true;
    QVERIFY(menu(f, "remove_passphrase"));
    QCOMPARE(f.messages.texts().last(), QStringLiteral("Passphrase entfernt."));
    // Loading with no passphrase proves the removal on disk: the file is back to version 1 with
    // its content unchanged.
    const LoadResult r = loadFile(f, path, std::nullopt);
    QCOMPARE(r.status, LoadResult::Loaded);
    QCOMPARE(r.version, 1);
    QCOMPARE(r.document, QStringLiteral("<div id=\"a\">x</div> "));
    QVERIFY(!f.state->hasPassphrase());

    // The state now has no passphrase, so a second removal ends with its own message, and the next
    // save stays in the plain format.
    QVERIFY(menu(f, "remove_passphrase"));
    QCOMPARE(f.messages.texts().last(), QStringLiteral("Diese Notizdatei hat keine Passphrase."));
    QVERIFY(save(f, QStringLiteral("danach")));
    QVERIFY(readAll(path).startsWith("{\"data\":\""));
    expectSecretKept(f);
}

QTEST_MAIN(TestPassphrase)
#include "tst_passphrase.moc"
