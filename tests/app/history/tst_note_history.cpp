// "Verlauf …" and "Zwei Fassungen …": a note's earlier wordings, restoring
// one as an edit; of two wordings keeping one, the other joining the
// history; both steps the window can undo. Both open from the card's menu.
#include "harness/state_fixture.h"

#include "app/history/note_history_dialog.h"
#include "app/history/two_wordings_dialog.h"
#include "app/notes/note_card.h"
#include "app/notes/notes_list_view.h"
#include "app/notes/notes_tab.h"
#include "app/undo/note_changes.h"
#include "core/notes/note_wording.h"
#include "core/notes/notes_document.h"
#include "core/store/notes_store.h"

#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QStandardItemModel>
#include <QUndoStack>
#include <QtTest>

using namespace kestrova;
using namespace kestrova::test;

// Each test builds its own StateFixture and moves its fixed clock by hand, so the dates in the
// expected texts follow from the day given to each step.
class TestNoteHistory : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void historyListsAndRestoresEarlierWordings();
    void keepingOneOfTwoWordings_data();
    void keepingOneOfTwoWordings();
    void cardMenuOpensBoth();
    void changedCardStaysCurrent();
};

namespace {

// Nine o'clock on a day of March 2024: day(3) appears in the notes as 03.03.2024.
QDateTime day(int d)
{
    return QDateTime(QDate(2024, 3, d), QTime(9, 0));
}

// One note, written on 01.03. and edited on 02.03. and 03.03.
void editedNote(StateFixture& f)
{
    // Goes straight into the store as the whole list, so the note stands at index 0; no start-up
    // load is run.
    f.state->notesStore()->adoptDocument(buildNoteEntry(day(1), QStringLiteral("http://a.example/"),
                                                        QStringLiteral("Titel"), QStringLiteral("erste")));
    // The clock is set before each edit because the edit takes its date from there.
    f.clock.time = day(2);
    // No title given means the title stays, so this wording is still called "Titel". A failing
    // QVERIFY leaves only this helper, not the test that called it.
    QVERIFY(f.notes().changes()->editEntryAt(0, std::nullopt, QStringLiteral("zweite")));
    f.clock.time = day(3);
    QVERIFY(f.notes().changes()->editEntryAt(0, QStringLiteral("Neuer Titel"), QStringLiteral("dritte")));
    // Drops the steps of the preparation, so that the first undo in a test takes back the step
    // under test.
    f.notes().changes()->stack()->clear();
}

QStringList rows(const QStandardItemModel* model)
{
    QStringList out;
    for (int row = 0; row < model->rowCount(); ++row)
        out << model->item(row)->text();
    return out;
}

// Gives the first note a second wording, as a merge of two edits does.
void secondWording(StateFixture& f)
{
    NotesStore* store = f.state->notesStore();
    // A copy is changed and then put back through the store, which replaces the entry at index 0.
    NoteEntry entry = store->entries().front();
    // Date, title and note of the other wording, in that order.
    entry.setOtherWording({QStringLiteral("05.03.2024"), QStringLiteral("Anderer Titel"), QStringLiteral("andere")});
    QVERIFY(store->replaceEntryAt(0, entry));
}

} // namespace

void TestNoteHistory::historyListsAndRestoresEarlierWordings()
{
    StateFixture f;
    editedNote(f);
    // The dialogs find their note by id, which has to survive the edits made through them.
    const QString id = f.state->noteElements().front().id;
    NoteHistoryDialog dialog(f.notes().changes(), id);
    // The label shows the wording in force, which is not among the rows of earlier ones.
    QCOMPARE(dialog.currentLabel()->text(), QStringLiteral("03.03.2024 – Neuer Titel\ndritte"));
    // Newest first, each with the date it was written.
    QCOMPARE(rows(dialog.model()), (QStringList{"02.03.2024 – Titel\nzweite", "01.03.2024 – Titel\nerste"}));

    // The older one back: an edit, so "dritte" joins the history.
    f.clock.time = day(4);
    // Row 1 is the wording of 01.03., "erste"; row 0 would be "zweite".
    dialog.list()->setCurrentIndex(dialog.model()->index(1, 0));
    QTest::mouseClick(dialog.restoreButton(), Qt::LeftButton);
    // Fetched after the click and not used beyond the undo below, since a step may replace the
    // entry it refers to.
    const NoteEntry& now = f.state->noteElements().front();
    QCOMPARE(now.id, id);
    QCOMPARE(wordingOf(now).note, QStringLiteral("erste"));
    QCOMPARE(wordingOf(now).title, QStringLiteral("Titel"));
    // The restored wording carries the day of the restoring, not the 01.03. on which it was first
    // written.
    QCOMPARE(now.edited, QStringLiteral("04.03.2024"));
    QCOMPARE(dialog.currentLabel()->text(), QStringLiteral("04.03.2024 – Titel\nerste"));
    // The wording that was in force has moved to the top of the history.
    QCOMPARE(rows(dialog.model()).first(), QStringLiteral("03.03.2024 – Neuer Titel\ndritte"));
    QCOMPARE(f.notes().changes()->stack()->undoText(), QStringLiteral("Fassung wiederherstellen"));
    // One undo must take back the whole restoring, title and history included.
    f.notes().changes()->stack()->undo();
    QCOMPARE(wordingOf(f.state->noteElements().front()).note, QStringLiteral("dritte"));
    // The open dialog follows the undo: "zweite" and "erste" are left, and "dritte" is in force
    // again.
    QCOMPARE(dialog.model()->rowCount(), 2);

    // A note never edited has none.
    f.state->notesStore()->adoptDocument(
        buildNoteEntry(day(1), QStringLiteral("http://b.example/"), QStringLiteral("B"), QStringLiteral("nie")));
    NoteHistoryDialog none(f.notes().changes(), f.state->noteElements().front().id);
    // Needed for the check that follows: isVisible() is true only once the window itself is shown.
    none.show();
    QVERIFY(none.findChild<QLabel*>("historyNone")->isVisible());
    QVERIFY(!none.restoreButton()->isEnabled());
}

// Both rows start from the same two wordings, "dritte" as the note's own and "andere" as the
// other. Whichever is not kept is expected at the front of the history.
void TestNoteHistory::keepingOneOfTwoWordings_data()
{
    QTest::addColumn<bool>("other");
    QTest::addColumn<QString>("kept");
    QTest::addColumn<QString>("toHistory");
    QTest::newRow("this one") << false << "dritte" << "andere";
    QTest::newRow("the other") << true << "andere" << "dritte";
}

void TestNoteHistory::keepingOneOfTwoWordings()
{
    QFETCH(bool, other);
    QFETCH(QString, kept);
    QFETCH(QString, toHistory);
    StateFixture f;
    editedNote(f);
    secondWording(f);
    // Leaves the keeping as the only step, so the undo text and the single undo below belong to
    // it.
    f.notes().changes()->stack()->clear();
    const QString id = f.state->noteElements().front().id;
    TwoWordingsDialog dialog(f.notes().changes(), id);
    QCOMPARE(dialog.ownLabel()->text(), QStringLiteral("03.03.2024 – Neuer Titel\ndritte"));
    QCOMPARE(dialog.otherLabel()->text(), QStringLiteral("05.03.2024 – Anderer Titel\nandere"));
    f.clock.time = day(6);
    QTest::mouseClick(other ? dialog.keepOtherButton() : dialog.keepOwnButton(), Qt::LeftButton);
    const NoteEntry& now = f.state->noteElements().front();
    QCOMPARE(now.id, id);
    QCOMPARE(wordingOf(now).note, kept);
    QVERIFY(!now.hasOtherWording());
    // The front of the history is its newest entry, here the wording just given up.
    QCOMPARE(f.state->notesStore()->historyAt(0).front().note, toHistory);
    QCOMPARE(f.notes().changes()->stack()->undoText(), QStringLiteral("Fassung behalten"));
    // Undone: both wordings again.
    f.notes().changes()->stack()->undo();
    QVERIFY(f.state->noteElements().front().hasOtherWording());
    QCOMPARE(wordingOf(f.state->noteElements().front()).note, QStringLiteral("dritte"));
    // The entry the keeping had added is gone again, and the newest earlier wording is "zweite" as
    // before.
    QCOMPARE(f.state->notesStore()->historyAt(0).front().note, QStringLiteral("zweite"));
}

// Goes the way of a user: a right click on the card, then the menu entry, then the dialog found by
// its object name.
void TestNoteHistory::cardMenuOpensBoth()
{
    StateFixture f;
    editedNote(f);
    secondWording(f);
    NotesTab tab(f.state->notes(), f.state->publisher());
    tab.resize(640, 600);
    tab.show();
    // The click below goes to the native window, which has to be on screen with its cards laid
    // out.
    QVERIFY(QTest::qWaitForWindowExposed(&tab));
    NotesListView* list = tab.listView();
    // The card says so.
    QString text = list->card(0)->plainText();
    QVERIFY2(text.contains(QStringLiteral("bearbeitet am 03.03.2024")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("Zwei Fassungen – die andere (05.03.2024): andere")), qPrintable(text));

    for (const QString& which : {QStringLiteral("history"), QStringLiteral("two_wordings")}) {
        const QPoint link = list->linkPoint(0, 0);
        // linkPoint() is in the viewport's coordinates, while the click is sent to the window, so
        // the point is mapped to the tab, the top-level widget here.
        QTest::mouseClick(tab.windowHandle(), Qt::RightButton, {}, list->viewport()->mapTo(&tab, link));
        // A QPointer turns null if the menu is deleted, so it cannot be left pointing at nothing.
        QPointer<QMenu> menu = tab.contextMenu();
        QVERIFY(menu);
        QAction* chosen = nullptr;
        for (QAction* a : menu->actions()) {
            // Chosen by the action's data rather than its text, so wording and language of the
            // menu do not matter.
            if (a->data().toString() == which)
                chosen = a;
        }
        QVERIFY2(chosen, qPrintable(which));
        chosen->trigger();
        menu->close();
        const char* name = which == "history" ? "noteHistoryDialog" : "twoWordingsDialog";
        // Polled, because the dialog may be made only after trigger() has returned and events have
        // run.
        QTRY_VERIFY(tab.window()->findChild<QDialog*>(name));
        QDialog* dialog = tab.window()->findChild<QDialog*>(name);
        QTRY_VERIFY(dialog->isVisible());
        // Closed before the next round, which right-clicks the same card again.
        dialog->close();
    }
}

// Changing a note must not move the current card, whether the change comes from a dialog, an undo
// or redo, an edit of another card or a newly adopted document.
void TestNoteHistory::changedCardStaysCurrent()
{
    StateFixture f;
    editedNote(f);
    // A second note below the edited one: the card that would become current.
    NotesStore* store = f.state->notesStore();
    // Puts the edited note at index 0 and "darunter" at index 1, by joining their texts into one
    // document.
    store->adoptDocument(store->entries().front().html().toString()
                         + buildNoteEntry(day(1), QStringLiteral("http://b.example/"), QStringLiteral("B"),
                                          QStringLiteral("darunter")));
    // Comes after the new document, because it changes the entry now in the store.
    secondWording(f);
    NotesTab tab(f.state->notes(), f.state->publisher());
    tab.resize(640, 600);
    tab.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tab));
    NotesListView* list = tab.listView();
    list->setCurrentIndex(list->model()->index(0, 0));
    // Read from the list as it stands now, for both dialogs below.
    const QString id = store->entries().front().id;
    QUndoStack* steps = f.notes().changes()->stack();

    TwoWordingsDialog keep(f.notes().changes(), id);
    QTest::mouseClick(keep.keepOtherButton(), Qt::LeftButton);
    QVERIFY(!store->entries().front().hasOtherWording());
    QCOMPARE(list->currentIndex().row(), 0);
    NoteHistoryDialog history(f.notes().changes(), id);
    // Row 0 is the newest earlier wording; restoring it makes a second step after the keeping.
    history.list()->setCurrentIndex(history.model()->index(0, 0));
    QTest::mouseClick(history.restoreButton(), Qt::LeftButton);
    QCOMPARE(list->currentIndex().row(), 0);
    // Takes back the restoring, then the keeping, and then does the keeping again; the row is
    // checked after each.
    for (bool undo : {true, true, false}) {
        undo ? steps->undo() : steps->redo();
        QCOMPARE(list->currentIndex().row(), 0);
    }
    // Another card's change leaves the current card where it is.
    list->setCurrentIndex(list->model()->index(1, 0));
    // Edits card 0 while card 1 is current, so following the changed card would show as row 0.
    QVERIFY(f.notes().changes()->editEntryAt(0, std::nullopt, QStringLiteral("oben")));
    QCOMPARE(list->currentIndex().row(), 1);
    QCOMPARE(store->entries()[1].comment, QStringLiteral("darunter"));

    // The list taken from the file again (another writer's note in front):
    // the same note stays current where it now stands.
    list->setFocus();
    // The new note takes index 0, the edited one moves to 1 and "darunter" from 1 to 2. Keeping
    // the row number instead of the note would leave the wrong card current.
    store->adoptDocument(buildNoteEntry(day(9), QStringLiteral("http://neu.example/"), QStringLiteral("N"),
                                        QStringLiteral("neu"))
                         + store->document());
    // Gives updates that were only queued by the change a chance to run before the check.
    QCoreApplication::processEvents();
    QCOMPARE(list->currentIndex().row(), 2);
    QCOMPARE(store->entries()[2].comment, QStringLiteral("darunter"));
}

// Supplies main() with a QApplication, which the widgets need, and runs the private slots as
// tests. The include after it brings in the moc code for the Q_OBJECT class defined in this
// source.
QTEST_MAIN(TestNoteHistory)
#include "tst_note_history.moc"
