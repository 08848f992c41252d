// Undo and redo of the window's note changes: adding, editing, removing and
// restoring, also after a save; the message bar's "Rückgängig" after a
// removal; Ctrl+Z in a text field stays the field's.
#include "harness/state_fixture.h"

#include "app/home/my_home_page.h"
#include "app/undo/note_changes.h"
#include "core/notes/note_wording.h"
#include "core/notes/notes_document.h"
#include "core/store/notes_store.h"

#include <QAction>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QUndoStack>
#include <QtTest>

using namespace kestrova;
using namespace kestrova::test;

class TestNoteUndo : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void eachStepGoesBackAndForth_data();
    void eachStepGoesBackAndForth();
    void undoAfterSaveIsAChangeLikeAnyOther();
    void messageBarUndoesItsOwnRemovalOnly();
    void undoFindsItsNoteAfterTheListChanged();
    void keysInTheWindowAndInATextField();
};

namespace {

QDateTime at(int minute)
{
    return QDateTime(QDate(2024, 3, 14), QTime(9, minute, 0));
}

// The list as the user sees it, and what it keeps beside it.
struct Snapshot {
    QStringList notes;      // each note's id and wording
    QStringList trash;      // ids in the trash
    QStringList history;    // earlier wordings of the first note
    bool operator==(const Snapshot&) const = default;
};

Snapshot snapshot(const NotesStore& store)
{
    Snapshot s;
    for (const NoteEntry& e : store.entries()) {
        const NoteWording w = wordingOf(e);
        s.notes << e.id + u'|' + w.title + u'|' + w.note + u'|' + e.edited;
    }
    for (const TrashedNote& t : store.kept().trash)
        s.trash << t.id;
    if (!store.entries().empty()) {
        for (const NoteWording& w : store.historyAt(0))
            s.history << w.note;
    }
    return s;
}

char* toString(const Snapshot& s)
{
    return qstrdup(qPrintable(s.notes.join(u';') + QStringLiteral(" / trash ") + s.trash.join(u',')
                              + QStringLiteral(" / history ") + s.history.join(u',')));
}

void threeNotes(StateFixture& f)
{
    QString doc;
    for (int i = 3; i >= 1; --i)
        doc += buildNoteEntry(at(i), QStringLiteral("http://%1.example/").arg(i), QStringLiteral("Seite %1").arg(i),
                              QStringLiteral("Notiz %1").arg(i));
    f.state->notesStore()->adoptDocument(doc);
}

} // namespace

void TestNoteUndo::eachStepGoesBackAndForth_data()
{
    QTest::addColumn<QString>("step");
    QTest::addColumn<QString>("name");
    QTest::newRow("add") << "add" << "Notiz hinzufügen";
    QTest::newRow("edit") << "edit" << "Notiz bearbeiten";
    QTest::newRow("remove") << "remove" << "Notiz entfernen";
    QTest::newRow("restore") << "restore" << "Notiz wiederherstellen";
    QTest::newRow("earlier wording") << "wording" << "Fassung wiederherstellen";
}

void TestNoteUndo::eachStepGoesBackAndForth()
{
    QFETCH(QString, step);
    QFETCH(QString, name);
    StateFixture f;
    QVERIFY(f.startUp());
    threeNotes(f);
    NotesStore* store = f.state->notesStore();
    NoteChanges* changes = f.notes().changes();
    // A save drops trash items past their days by the real time.
    f.clock.time = QDateTime::currentDateTime();
    // Some history before, so that undo must put it back as it was.
    QVERIFY(changes->editEntryAt(0, std::nullopt, QStringLiteral("Notiz 3, erste Fassung")));
    QVERIFY(changes->removeEntryAt(2));
    changes->stack()->clear();

    const Snapshot before = snapshot(*store);
    if (step == "add") {
        f.state->noteTextController.setText(QStringLiteral("ganz neu"));
        QVERIFY(f.saveNote());
    } else if (step == "edit") {
        QVERIFY(changes->editEntryAt(0, QStringLiteral("Neu"), QStringLiteral("Notiz 3, zweite Fassung")));
    } else if (step == "remove") {
        QVERIFY(changes->removeEntryAt(0));
    } else if (step == "restore") {
        QCOMPARE(changes->restoreTrashedAt(0), 2);
    } else if (step == "wording") {
        QVERIFY(changes->restoreWordingAt(0, 0));
    }
    const Snapshot after = snapshot(*store);
    QVERIFY(after != before);
    QCOMPARE(changes->stack()->count(), 1);
    QCOMPARE(changes->stack()->undoText(), name);

    changes->stack()->undo();
    QCOMPARE(snapshot(*store), before);
    changes->stack()->redo();
    QCOMPARE(snapshot(*store), after);
    changes->stack()->undo();
    QCOMPARE(snapshot(*store), before);
}

void TestNoteUndo::undoAfterSaveIsAChangeLikeAnyOther()
{
    StateFixture f;
    QVERIFY(f.startUp());
    f.state->noteTextController.setText(QStringLiteral("bleibt"));
    QVERIFY(f.saveNote());
    f.state->noteTextController.setText(QStringLiteral("geht und kommt"));
    QVERIFY(f.saveNote());
    NoteChanges* changes = f.notes().changes();
    QVERIFY(changes->removeEntryAt(0));
    f.state->noteTextController.clear();
    QVERIFY(f.saveNote());
    QVERIFY(!f.notes().hasUnsavedChanges());

    // Undone after the save: the note is back, as a change to save.
    changes->stack()->undo();
    QCOMPARE(f.state->noteElements().front().comment, QStringLiteral("geht und kommt"));
    QVERIFY(f.notes().hasUnsavedChanges());
    QVERIFY(f.saveNote());
    // Read again from the file: both notes, none in the trash.
    QSignalSpy loads(f.state->notes(), &NotesSession::loadFinished);
    f.notes().updateFileContentDisplay();
    QTRY_COMPARE(loads.count(), 1);
    QCOMPARE(int(f.state->noteElements().size()), 2);
    QCOMPARE(f.state->noteElements().front().comment, QStringLiteral("geht und kommt"));
    QVERIFY(f.state->notesStore()->kept().trash.empty());
    // The steps still apply to the list read again.
    changes->stack()->undo();
    QCOMPARE(int(f.state->noteElements().size()), 1);
}

void TestNoteUndo::messageBarUndoesItsOwnRemovalOnly()
{
    StateFixture f;
    threeNotes(f);
    f.notes().removeEntryAt(0);
    QCOMPARE(f.messages.shown.last(), (FakeMessageBar::Message{"Notiz entfernt.", 4}));
    QCOMPARE(f.messages.actions.size(), 1);
    QCOMPARE(f.messages.actions.last().text, QStringLiteral("Rückgängig"));
    f.messages.actions.last().run();
    QCOMPARE(int(f.state->noteElements().size()), 3);
    QCOMPARE(f.state->noteElements().front().comment, QStringLiteral("Notiz 3"));
    QVERIFY(f.state->notesStore()->kept().trash.empty());
    // Run again, it does nothing: the step is undone already.
    f.messages.actions.last().run();
    QCOMPARE(int(f.state->noteElements().size()), 3);

    // A removal followed by another step: the bar's button leaves both alone.
    f.notes().removeEntryAt(2);
    const auto stale = f.messages.actions.last();
    QVERIFY(f.notes().changes()->editEntryAt(0, std::nullopt, QStringLiteral("anders")));
    stale.run();
    QCOMPARE(int(f.state->noteElements().size()), 2);
    QCOMPARE(f.state->noteElements().front().comment, QStringLiteral("anders"));

    // No such note: the message without a button, as before.
    f.notes().removeDiv(QStringLiteral("gibt-es-nicht"));
    QCOMPARE(f.messages.shown.last(), (FakeMessageBar::Message{"Notiz entfernt.", 2}));
    QCOMPARE(f.messages.actions.size(), 2);
}

void TestNoteUndo::undoFindsItsNoteAfterTheListChanged()
{
    StateFixture f;
    threeNotes(f);
    NotesStore* store = f.state->notesStore();
    NoteChanges* changes = f.notes().changes();
    QVERIFY(changes->editEntryAt(2, std::nullopt, QStringLiteral("Notiz 1, neu")));
    const QString id = store->entries()[2].id;
    // Another writer's note comes in front (the list moves), outside the stack.
    QVERIFY(store->addEntry(at(40), QStringLiteral("http://x.example/"), QStringLiteral("X"), QStringLiteral("fremd")));
    changes->stack()->undo();
    QCOMPARE(store->entries()[3].id, id);
    QCOMPARE(store->entries()[3].comment, QStringLiteral("Notiz 1"));
    QCOMPARE(store->entries()[0].comment, QStringLiteral("fremd"));

    // A step whose note is gone for good leaves the stack.
    QVERIFY(changes->editEntryAt(1, std::nullopt, QStringLiteral("Notiz 3, neu")));
    QVERIFY(store->takeEntryAt(1));
    const int count = changes->stack()->count();
    changes->stack()->undo();
    QCOMPARE(changes->stack()->count(), count - 1);
    QCOMPARE(int(store->entries().size()), 3);
}

void TestNoteUndo::keysInTheWindowAndInATextField()
{
    StateFixture f;
    threeNotes(f);
    MyHomePage page(f.state.get());
    page.resize(900, 700);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    QAction* undo = page.undoAction();
    QAction* redo = page.redoAction();
    QCOMPARE(undo->text(), QStringLiteral("Rückgängig"));
    QVERIFY(!undo->isEnabled());
    QVERIFY(f.notes().changes()->removeEntryAt(0));
    QCOMPARE(undo->text(), QStringLiteral("Rückgängig: Notiz entfernen"));
    QVERIFY(page.homeMenuActions().contains(undo));

    // Ctrl+Z in the note field undoes its typing, not the removal.
    page.noteField()->setFocus();
    QTest::keyClicks(page.noteField(), QStringLiteral("abc"));
    QTest::keyClick(page.noteField(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(page.noteField()->toPlainText(), QString());
    QCOMPARE(int(f.state->noteElements().size()), 2);

    // Elsewhere the keys undo and redo the removal.
    page.tabBar()->setFocus();
    QTest::keyClick(page.tabBar(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(int(f.state->noteElements().size()), 3);
    QCOMPARE(redo->text(), QStringLiteral("Wiederholen: Notiz entfernen"));
    QTest::keyClick(page.tabBar(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(int(f.state->noteElements().size()), 2);
}

QTEST_MAIN(TestNoteUndo)
#include "tst_note_undo.moc"
