// A notes file with a passphrase on the home screen state: setting and
// removing it from the home menu, and opening such a file, with real files.
#include "harness/state_fixture.h"

#include "app/notes/notes_tab.h"
#include "app/notes/notes_list_view.h"
#include "app/services/qt_services.h"
#include "core/notes/notes_document.h"
#include "core/notesfile/notes_file.h"
#include "support/notes_file_fixture.h"
#include "support/fake_keyring.h"
#include "support/wait_until.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QInputDialog>
#include <QLabel>
#include <QPushButton>
#include <QLineEdit>
#include <QtTest>
#include <memory>

using namespace kestrova;
using namespace kestrova::test;

namespace {

// An upper limit, not a delay, in milliseconds. It is generous because startUp, saves and loads
// finish asynchronously and work on real files.
constexpr int kWait = 20000;
// Holds a non-ASCII letter, so the tests also cover a passphrase that is not plain ASCII.
const QString kPassphrase = QStringLiteral("Kranich über der Elbe");
// One text for both causes: the rows "wrong" and "changed file" below expect the same message.
const QString kWrongOrChanged = QStringLiteral("Passphrase falsch oder Datei verändert.");

QString defaultFile(const StateFixture& f)
{
    // The file that startUp opens by itself. A test that needs a prepared file must therefore
    // write it here before it calls startUp.
    return f.documents.path + QStringLiteral("/kestrova.notelist.txt");
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened reads as empty, so the checks for a prefix fail on it instead
    // of needing a case of their own.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool startUp(StateFixture& f)
{
    return f.startUp(kWait);
}

bool save(StateFixture& f, const QString& note)
{
    // saveNote takes its text from this field, so the field is filled first. The argument false is
    // the plain save, not the one that always asks for a path.
    f.state->noteTextController.setText(note);
    return f.saveNote(false, kWait);
}

// Chooses a home menu entry and waits for the message it ends with.
bool menu(StateFixture& f, const char* value)
{
    // Counted before the entry is chosen, because the message may come while onHomeMenuSelected
    // still runs. Messages pile up over a test, so only growth shows that a new one came; callers
    // then read the last one.
    const qsizetype before = f.messages.shown.size();
    f.state->onHomeMenuSelected(QString::fromLatin1(value));
    return kestrova::test::waitUntil([&]() { return f.messages.shown.size() > before; }, kWait);
}

LoadResult loadFile(const StateFixture& f, const QString& path, const std::optional<QString>& passphrase)
{
    // Reads the file from disk without going through the state, so a test sees what was really
    // written. The key text depends on the file's name as well as on the settings, which is why
    // the name is cut from the path. No passphrase is passed as nullopt, which differs from an
    // empty one.
    return loadNotesFile(path, keyText(f.settings, QFileInfo(path).fileName()), passphrase);
}

// Neither the debug log nor a message shows the passphrase.
void expectSecretKept(const StateFixture& f)
{
    // QVERIFY2 leaves only this helper when it fails: the failure is recorded, but the calling
    // test runs on. Tests therefore call it after the steps that handle the passphrase.
    for (const QString& line : f.log.lines())
        QVERIFY2(!line.contains(kPassphrase), qPrintable(line));
    for (const QString& text : f.messages.texts())
        QVERIFY2(!text.contains(kPassphrase), qPrintable(text));
}

} // namespace

// Most slots build a StateFixture, put the answers of its fake prompt in place, act through the
// state or its home menu, and then compare the messages, the questions asked and the bytes on
// disk. Answers must be set before the step that asks for them. The two slots on dialogs and
// keyring use the real QtPassphrasePrompt instead and answer its modal windows from timers. No
// slot relies on what another one left behind.
class TestPassphrase : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void setAskedTwiceThenSavesKeepItAndReopenAsks();
    // QtTest finds this by its suffix, calls it first and then runs the slot of the same name once
    // for each row.
    void wrongCancelledOrChangedOverwritesNothing_data();
    void wrongCancelledOrChangedOverwritesNothing();
    void retryWithTheRightPassphraseShowsTheNotes();
    void removeAfterConfirmation();
    void dialogsHideTheInput();
    void keyringRemembersUntilForgotten();
    void newPassphraseForgetsTheRememberedOne();
};

// Goes through the life of one file: saved plain, three refused attempts, the passphrase set, a
// later save and a refresh, and last a second fixture that opens the same file as a new run would.
void TestPassphrase::setAskedTwiceThenSavesKeepItAndReopenAsks()
{
    StateFixture f;
    QVERIFY(startUp(f));
    const QString path = defaultFile(f);
    QVERIFY(save(f, QStringLiteral("erste")));
    const QByteArray v1 = readAll(path);
    // This beginning marks a file without a passphrase. With one, the file begins with a version
    // field instead, as checked further down.
    QVERIFY(v1.startsWith("{\"data\":\""));

    struct Attempt {
        std::optional<PassphrasePrompt::NewPassphrase> answer;
        QString message;
    };
    // A cancelled dialog, two entries that differ by a final "x", and two empty ones. The empty
    // pair matches, so comparing the entries alone would let it through; it needs its own refusal.
    const Attempt refused[] = {
        {std::nullopt, QStringLiteral("Passphrase nicht geändert.")},
        {PassphrasePrompt::NewPassphrase{kPassphrase, kPassphrase + QLatin1Char('x')},
         QStringLiteral("Die Passphrasen stimmen nicht überein.")},
        {PassphrasePrompt::NewPassphrase{QString(), QString()}, QStringLiteral("Die Passphrase darf nicht leer sein.")},
    };
    for (const Attempt& a : refused) {
        f.passphrases.newPassphrase = a.answer;
        QVERIFY(menu(f, "set_passphrase"));
        QCOMPARE(f.messages.texts().last(), a.message);
        // Compares bytes, so a refused attempt must not even rewrite the file in the other format.
        QCOMPARE(readAll(path), v1);
        QVERIFY(!f.state->notes()->hasPassphrase());
    }

    f.passphrases.newPassphrase = PassphrasePrompt::NewPassphrase{kPassphrase, kPassphrase};
    QVERIFY(menu(f, "set_passphrase"));
    QCOMPARE(f.messages.texts().last(), QStringLiteral("Passphrase festgelegt."));
    QCOMPARE(f.passphrases.askedNew.last(), path);
    QVERIFY(readAll(path).startsWith("{\"v\":2,"));
    // Opening without a passphrase must fail first; the next check then shows that the passphrase
    // gives back the same document the state holds.
    QCOMPARE(loadFile(f, path, std::nullopt).status, LoadResult::PassphraseNeeded);
    QCOMPARE(loadFile(f, path, kPassphrase).document, f.state->notesContent());

    // Later saves and a refresh keep it without asking.
    QVERIFY(save(f, QStringLiteral("zweite")));
    LoadResult r = loadFile(f, path, kPassphrase);
    QCOMPARE(r.status, LoadResult::Loaded);
    QCOMPARE(r.version, 2);
    QVERIFY(r.document.contains(QStringLiteral("zweite")));
    // The spy has to exist before the refresh starts, or the signal could be missed. The second
    // argument of loadFinished carries the status.
    QSignalSpy refreshed(&f.notes(), &NotesSession::loadFinished);
    f.notes().updateFileContentDisplay();
    QVERIFY(kestrova::test::waitUntil([&refreshed]() { return refreshed.count() == 1; }, kWait));
    QCOMPARE(refreshed.first().at(1).value<NotesSession::LoadStatus>(), NotesSession::LoadStatus::loaded);
    // Still empty after a save and a refresh: the session used the passphrase it was given when it
    // was set.
    QVERIFY(f.passphrases.asked.isEmpty());
    QCOMPARE(f.state->noteElements().size(), size_t(2));
    expectSecretKept(f);

    // A new run asks when it opens the file.
    StateFixture g;
    // Must come before startUp, so that the second fixture finds the file written by the first.
    g.documents.path = f.documents.path;
    g.passphrases.passphraseAnswers = {kPassphrase};
    QVERIFY(startUp(g));
    QCOMPARE(g.passphrases.asked, QStringList{path});
    QVERIFY(g.log.contains(QStringLiteral("Datei erfolgreich geladen: ") + path));
    QCOMPARE(g.state->noteElements().size(), size_t(2));
    QVERIFY(g.state->notes()->hasPassphrase());
    expectSecretKept(g);
}

// The columns are the answer given to the prompt, whether the file is damaged before it is opened,
// and whether the user is told that the passphrase is wrong. A cancelled prompt has tried nothing,
// so it must not say so.
void TestPassphrase::wrongCancelledOrChangedOverwritesNothing_data()
{
    QTest::addColumn<std::optional<QString>>("answer");
    QTest::addColumn<bool>("changeFile");
    QTest::addColumn<bool>("saysWrong");
    QTest::newRow("wrong") << std::optional<QString>(QStringLiteral("Kranich über der Elbe!")) << false << true;
    QTest::newRow("cancelled") << std::optional<QString>() << false << false;
    // The right passphrase on a damaged file, so the failure can only come from the changed
    // content.
    QTest::newRow("changed file") << std::optional<QString>(kPassphrase) << true << true;
}

void TestPassphrase::wrongCancelledOrChangedOverwritesNothing()
{
    QFETCH(std::optional<QString>, answer);
    QFETCH(bool, changeFile);
    QFETCH(bool, saysWrong);

    StateFixture f;
    // The file is written before startUp, so its folder has to be made here.
    QDir().mkpath(f.documents.path);
    const QString path = defaultFile(f);
    const SaveResult saved = saveNotesFile(path, keyText(f.settings, QFileInfo(path).fileName()),
                                           QStringLiteral("<div id=\"a\">x</div> "), kPassphrase);
    QVERIFY(saved.ok);
    if (changeFile) {
        QByteArray text = readAll(path);
        // The searched text has 8 characters, so adding 10 lands on the third character of the
        // value, inside the data and clear of the quotes around it.
        const qsizetype at = text.indexOf("\"data\":\"") + 10;
        // Picks a letter that differs from the one in place: an A becomes B, anything else becomes
        // A. The file is thus changed in every case and keeps its length.
        text[at] = text[at] == 'A' ? 'B' : 'A';
        // Closed when this block ends, so the new bytes are written out before the file is read
        // again below.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }
    // Taken after the change, since this is the state of the file that must survive the test.
    const QByteArray before = readAll(path);

    f.passphrases.passphraseAnswers = {answer};
    QVERIFY(startUp(f));
    // Checked before the save below, because a save on an unreadable file can ask for the
    // passphrase again.
    QCOMPARE(f.passphrases.asked, QStringList{path});
    QVERIFY(f.log.lines().join('\n').contains(QStringLiteral("Fehler beim Laden der Datei: ")));
    QCOMPARE(f.messages.texts().contains(kWrongOrChanged), saysWrong);
    // A passphrase that did not open the file is not offered from the keyring again.
    QCOMPARE(f.passphrases.forgotten, saysWrong ? QStringList{path} : QStringList{});
    QVERIFY(f.state->notes()->currentFileUnreadable());
    QVERIFY(f.state->noteElements().empty());

    // A save does not write over the file: it asks for a path, here cancelled.
    f.dialogs.saveAnswer = std::nullopt;
    // True means that the save came to its end, not that it wrote something: here the path dialog
    // was cancelled.
    QVERIFY(save(f, QStringLiteral("neu")));
    QCOMPARE(f.dialogs.saveCalls.size(), 1);
    QVERIFY(menu(f, "set_passphrase"));
    QCOMPARE(f.messages.texts().last(), QStringLiteral("Keine lesbare Notizdatei geöffnet."));
    QCOMPARE(readAll(path), before);
    expectSecretKept(f);
}

// Follows a failed load into the tab, through the retry button to the notes, and back into a
// failure.
void TestPassphrase::retryWithTheRightPassphraseShowsTheNotes()
{
    StateFixture f;
    QDir().mkpath(f.documents.path);
    const QString path = defaultFile(f);
    QVERIFY(saveNotesFile(path, keyText(f.settings, QFileInfo(path).fileName()),
                          buildNoteEntry(f.clock.time, QStringLiteral("https://a.example/"), QStringLiteral("A"),
                                         QStringLiteral("geheim")),
                          kPassphrase)
                .ok);
    f.passphrases.passphraseAnswers = {QStringLiteral("falsch")};
    QVERIFY(startUp(f));
    // Built after the load has failed, so the tab has to take up an error that is already there
    // and cannot wait for a signal.
    NotesTab tab(f.state->notes(), f.state->publisher(), f.state->notesSync());
    // The failure in German, in the tab as on the message bar.
    const QString error = f.notes().fileLoadError();
    QVERIFY2(error.startsWith(QStringLiteral("Datei konnte nicht gelesen werden: ") + kWrongOrChanged),
             qPrintable(error));
    // An English "wrong" would mean that internal error text had come through to the user.
    QVERIFY2(!error.contains(QStringLiteral("wrong")), qPrintable(error));
    // The file has its name still: no advice about renamed files.
    QVERIFY2(!error.contains(QStringLiteral("kestrova-cli rename")), qPrintable(error));
    QCOMPARE(tab.emptyLabel()->text(), error);
    // The tab itself is never shown, so isVisible would be false for all its children. isVisibleTo
    // asks whether the button would show if the tab did.
    QVERIFY(tab.retryPassphraseButton()->isVisibleTo(&tab));
    QCOMPARE(tab.retryPassphraseButton()->text(), QStringLiteral("Passphrase erneut eingeben"));

    // "Passphrase erneut eingeben" with the right one: the cards, and no failure text left.
    f.passphrases.passphraseAnswers = {kPassphrase};
    // Stays in place for the rest of the test, so the count goes to 1 for the retry and to 2 for
    // the reload further down.
    QSignalSpy loads(&f.notes(), &NotesSession::loadFinished);
    tab.retryPassphraseButton()->click();
    QVERIFY(kestrova::test::waitUntil([&loads]() { return loads.count() == 1; }, kWait));
    QCOMPARE(loads.first().at(1).value<NotesSession::LoadStatus>(), NotesSession::LoadStatus::loaded);
    QCOMPARE(f.notes().fileLoadError(), QString());
    QVERIFY(tab.listView()->isVisibleTo(&tab));
    QVERIFY(!tab.retryPassphraseButton()->isVisibleTo(&tab));
    // Once at startUp and once for the button.
    QCOMPARE(f.passphrases.asked.size(), 2);
    QCOMPARE(f.state->noteElements().size(), size_t(1));

    // A reload that fails again shows the failure again.
    f.passphrases.passphraseAnswers = {QStringLiteral("wieder falsch")};
    // After the retry the store holds the right passphrase and a reload would succeed. Both the
    // stored passphrase and the next typed answer are made wrong, so that neither opens the file.
    f.state->notesStore()->setPassphrase(QStringLiteral("auch falsch"));
    f.notes().reloadFile();
    QVERIFY(kestrova::test::waitUntil([&loads]() { return loads.count() == 2; }, kWait));
    QVERIFY(f.notes().fileLoadError().startsWith(QStringLiteral("Datei konnte nicht gelesen werden: ")));
    QCOMPARE(tab.emptyLabel()->text(), f.notes().fileLoadError());
    expectSecretKept(f);
}

// Three removals in a row: declined, confirmed, and one more on a file that no longer has a
// passphrase.
void TestPassphrase::removeAfterConfirmation()
{
    StateFixture f;
    QDir().mkpath(f.documents.path);
    const QString path = defaultFile(f);
    QVERIFY(saveNotesFile(path, keyText(f.settings, QFileInfo(path).fileName()),
                          QStringLiteral("<div id=\"a\">x</div> "), kPassphrase)
                .ok);
    f.passphrases.passphraseAnswers = {kPassphrase};
    QVERIFY(startUp(f));
    QVERIFY(f.state->notes()->hasPassphrase());
    const QByteArray v2 = readAll(path);

    f.passphrases.confirm = false;
    QVERIFY(menu(f, "remove_passphrase"));
    QCOMPARE(f.messages.texts().last(), QStringLiteral("Passphrase nicht geändert."));
    QCOMPARE(f.passphrases.askedRemoval, QStringList{path});
    QCOMPARE(readAll(path), v2);

    f.passphrases.confirm = true;
    QVERIFY(menu(f, "remove_passphrase"));
    QCOMPARE(f.messages.texts().last(), QStringLiteral("Passphrase entfernt."));
    const LoadResult r = loadFile(f, path, std::nullopt);
    QCOMPARE(r.status, LoadResult::Loaded);
    QCOMPARE(r.version, 1);
    // Equal down to the trailing space: removing the passphrase changes how the document is
    // stored, not the document.
    QCOMPARE(r.document, QStringLiteral("<div id=\"a\">x</div> "));
    QVERIFY(!f.state->notes()->hasPassphrase());

    QVERIFY(menu(f, "remove_passphrase"));
    QCOMPARE(f.messages.texts().last(), QStringLiteral("Diese Notizdatei hat keine Passphrase."));
    QVERIFY(save(f, QStringLiteral("danach")));
    // A later save must not bring the passphrase back, so the file still begins like a plain one.
    QVERIFY(readAll(path).startsWith("{\"data\":\""));
    expectSecretKept(f);
}

void TestPassphrase::dialogsHideTheInput()
{
    QWidget window;
    QtPassphrasePrompt prompt(&window);
    // Answers the next input dialogs once each is open: types the text and
    // accepts, or cancels; records whether the input was hidden.
    QList<bool> hidden;
    // A std::function because the lambda calls itself by name, which a variable declared with auto
    // cannot do in its own initializer.
    std::function<void(QList<std::optional<QString>>)> answerDialogs = [&](QList<std::optional<QString>> texts) {
        if (texts.isEmpty())
            return;
        // Runs once an event loop turns, by which time this call has returned. The texts are
        // therefore copied into the timer, and mutable lets takeFirst shorten that copy.
        QTimer::singleShot(0, [&, texts]() mutable {
            QInputDialog* dialog = nullptr;
            const bool open = kestrova::test::waitUntil([&]() {
                dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
                return dialog != nullptr && dialog->isVisible();
            });
            // Without a dialog nothing is answered; the wait in the test body then runs out and
            // reports the failure.
            if (!open)
                return;
            hidden.append(dialog->textEchoMode() == QLineEdit::Password);
            const std::optional<QString> text = texts.takeFirst();
            // Queued before this dialog closes, so that the timer is ready if accepting it opens
            // the next one. It cannot fire until control is back in an event loop, when this
            // dialog is already closed. With "eins" and "zwei", this call passes on only "zwei".
            answerDialogs(texts);
            if (text) {
                dialog->setTextValue(*text);
                dialog->accept();
            } else {
                dialog->reject();
            }
        });
    };
    auto answerNextDialog = [&](const std::optional<QString>& text) { answerDialogs({text}); };

    // Two levels: the outer optional tells whether the callback has run, the inner one whether a
    // text was given or the dialog cancelled. With a single level, waiting and cancelled would
    // look alike.
    std::optional<std::optional<QString>> asked;
    prompt.askPassphrase(QStringLiteral("/tmp/notes.txt"), [&](std::optional<QString> a) { asked = a; });
    answerNextDialog(kPassphrase);
    QVERIFY(kestrova::test::waitUntil([&]() { return asked.has_value(); }, kWait));
    QCOMPARE(*asked, std::optional<QString>(kPassphrase));

    std::optional<std::optional<PassphrasePrompt::NewPassphrase>> fresh;
    prompt.askNewPassphrase(QStringLiteral("/tmp/notes.txt"),
                            [&](std::optional<PassphrasePrompt::NewPassphrase> a) { fresh = a; });
    answerDialogs({QStringLiteral("eins"), QStringLiteral("zwei")});
    QVERIFY(kestrova::test::waitUntil([&]() { return fresh.has_value(); }, kWait));
    QVERIFY(fresh->has_value());
    // The entries differ and still both come back: the prompt only collects them, and the
    // comparison is left to its caller.
    QCOMPARE((*fresh)->first, QStringLiteral("eins"));
    QCOMPARE((*fresh)->repeated, QStringLiteral("zwei"));

    asked.reset();
    prompt.askPassphrase(QStringLiteral("/tmp/notes.txt"), [&](std::optional<QString> a) { asked = a; });
    answerNextDialog(std::nullopt);
    QVERIFY(kestrova::test::waitUntil([&]() { return asked.has_value(); }, kWait));
    QVERIFY(!asked->has_value());
    // One dialog for the first question, two for the new passphrase and one for the cancelled
    // question.
    QCOMPARE(hidden, (QList<bool>{true, true, true, true}));
}

// Asks four times for the same path: not remembered, remembered, answered from the keyring, and
// asked again after forget.
void TestPassphrase::keyringRemembersUntilForgotten()
{
    QWidget window;
    FakeKeyring keyring;
    QtPassphrasePrompt prompt(&window, &keyring);
    const QString path = QDir::temp().absoluteFilePath(QStringLiteral("notes.txt"));
    const QString name = QtPassphrasePrompt::keyringName(path);

    // Answers the next dialog: types the passphrase, ticks "remember" or not, accepts.
    auto answerDialog = [&](const QString& text, bool remember, bool* hidden) {
        QTimer::singleShot(0, [&, text, remember, hidden]() {
            QDialog* dialog = nullptr;
            // QVERIFY returns from this lambda only. The dialog then stays unanswered.
            QVERIFY(kestrova::test::waitUntil([&]() {
                dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
                return dialog != nullptr && dialog->isVisible();
            }));
            auto* field = dialog->findChild<QLineEdit*>();
            auto* box = dialog->findChild<QCheckBox*>();
            QVERIFY(field && box);
            *hidden = field->echoMode() == QLineEdit::Password;
            QCOMPARE(box->text(), QStringLiteral("Im Schlüsselbund merken"));
            field->setText(text);
            box->setChecked(remember);
            dialog->accept();
        });
    };
    // Asks; then, when given, answers the dialog (its timer runs after the prompt's).
    auto ask = [&](std::function<void()> answer = {}) {
        std::optional<std::optional<QString>> asked;
        prompt.askPassphrase(path, [&](std::optional<QString> a) { asked = a; });
        if (answer)
            answer();
        // QVERIFY contains a return without a value, which does not fit a lambda that returns an
        // optional. The inner lambda returns nothing and gives it a place to return from.
        [&]() { QVERIFY(kestrova::test::waitUntil([&]() { return asked.has_value(); }, kWait)); }();
        // No answer within the limit becomes nullopt, like a cancelled dialog.
        return asked.value_or(std::nullopt);
    };

    bool hidden = false;
    QCOMPARE(ask([&]() { answerDialog(kPassphrase, false, &hidden); }), std::optional<QString>(kPassphrase));
    QVERIFY(hidden);
    QVERIFY(!keyring.secrets.contains(name));

    QCOMPARE(ask([&]() { answerDialog(kPassphrase, true, &hidden); }), std::optional<QString>(kPassphrase));
    QCOMPARE(keyring.secrets.value(name), kPassphrase);

    // Remembered: answered without a dialog.
    QCOMPARE(ask(), std::optional<QString>(kPassphrase));
    QVERIFY(!QApplication::activeModalWidget());

    prompt.forget(path);
    QVERIFY(!keyring.secrets.contains(name));
    // The answer differs from the remembered one, so it can only have come from a new dialog.
    QCOMPARE(ask([&]() { answerDialog(QStringLiteral("neu"), false, &hidden); }),
             std::optional<QString>(QStringLiteral("neu")));
}

// Setting and removing must each drop the remembered passphrase, since after either one it no
// longer fits the file. The list of forgotten paths therefore grows by one entry at each step.
void TestPassphrase::newPassphraseForgetsTheRememberedOne()
{
    StateFixture f;
    QVERIFY(startUp(f));
    const QString path = defaultFile(f);
    QVERIFY(save(f, QStringLiteral("erste")));
    f.passphrases.newPassphrase = PassphrasePrompt::NewPassphrase{kPassphrase, kPassphrase};
    QVERIFY(menu(f, "set_passphrase"));
    QCOMPARE(f.messages.texts().last(), QStringLiteral("Passphrase festgelegt."));
    QCOMPARE(f.passphrases.forgotten, QStringList{path});
    QVERIFY(menu(f, "remove_passphrase"));
    QCOMPARE(f.messages.texts().last(), QStringLiteral("Passphrase entfernt."));
    QCOMPARE(f.passphrases.forgotten, (QStringList{path, path}));
}

// Creates a QApplication, which the widgets and dialogs in these tests need.
QTEST_MAIN(TestPassphrase)
#include "tst_passphrase.moc"
