// "Papierkorb": the removed notes with the time of their removal; restoring
// one (undoable), deleting one or all for good after a question.
#include "harness/state_fixture.h"

#include "app/language/local_dates.h"
#include "app/trash/trash_dialog.h"
#include "app/trash/trash_model.h"
#include "app/undo/note_changes.h"
#include "core/notes/notes_document.h"
#include "core/store/notes_store.h"

#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QUndoStack>
#include <QtTest>

using namespace kestrova;
using namespace kestrova::test;

class TestTrashDialog : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void listsTheTrashNewestFirst();
    void restoreIsAStepToUndo();
    void deletingForGoodAsksFirst_data();
    void deletingForGoodAsksFirst();
};

namespace {

// A time on one fixed day: at(4) is 09:04. Every note is therefore older than the removals at
// 10:00 and 10:05.
QDateTime at(int minute)
{
    return QDateTime(QDate(2024, 3, 14), QTime(9, minute, 0));
}

// Four notes ("Notiz 1" … "Notiz 4", the newest in front); "Notiz 2" and
// then "Notiz 4" removed, at 10:00 and 10:05.
void withTrash(StateFixture& f)
{
    // Built from 4 down to 1, because the front of the document is the newest note. "Notiz 4" gets
    // index 0 and "Notiz 2" index 2.
    QString doc;
    for (int i = 4; i >= 1; --i)
        doc += buildNoteEntry(at(i), QStringLiteral("http://%1.example/").arg(i), QStringLiteral("Seite %1").arg(i),
                              QStringLiteral("Notiz %1").arg(i));
    f.state->notesStore()->adoptDocument(doc);
    // The clock is set before each removal, as the trash shows its time as the time of removal.
    // Taking out index 2 first leaves 4, 3, 1, so "Notiz 4" is still at index 0 for the second
    // one.
    f.clock.time = QDateTime(QDate(2024, 3, 14), QTime(10, 0));
    QVERIFY(f.notes().changes()->removeEntryAt(2));
    f.clock.time = QDateTime(QDate(2024, 3, 14), QTime(10, 5));
    QVERIFY(f.notes().changes()->removeEntryAt(0));
}

QStringList column(const QAbstractItemModel& model, int col)
{
    QStringList out;
    for (int row = 0; row < model.rowCount(); ++row)
        out << model.index(row, col).data().toString();
    return out;
}

// The comments of the notes still in the list, front first; removed notes do not appear.
QStringList comments(StateFixture& f)
{
    QStringList out;
    for (const NoteEntry& e : f.state->noteElements())
        out << e.comment;
    return out;
}

} // namespace

void TestTrashDialog::listsTheTrashNewestFirst()
{
    StateFixture f;
    withTrash(f);
    TrashDialog dialog(f.notes().changes());
    dialog.show();
    // Sorted by removal, not by the age of the note: "Notiz 4" went at 10:05 and stands above
    // "Notiz 2", gone at 10:00.
    QCOMPARE(column(*dialog.model(), 0), (QStringList{"Notiz 4  –  Seite 4", "Notiz 2  –  Seite 2"}));
    QCOMPARE(column(*dialog.model(), 1),
             (QStringList{dateTimeText(QDateTime(QDate(2024, 3, 14), QTime(10, 5))),
                          dateTimeText(QDateTime(QDate(2024, 3, 14), QTime(10, 0)))}));
    QVERIFY(dialog.table()->isVisible());
    QVERIFY(!dialog.emptyLabel()->isVisible());
    QCOMPARE(dialog.findChild<QLabel*>("trashDays")->text(), QStringLiteral("Entfernte Notizen bleiben 30 Tage im Papierkorb."));
    // The list follows a removal made while it is open.
    QVERIFY(f.notes().changes()->removeEntryAt(0));
    // Two rows from withTrash() and one more, in the same model: the dialog is not built again.
    QCOMPARE(dialog.model()->rowCount(), 3);
}

void TestTrashDialog::restoreIsAStepToUndo()
{
    StateFixture f;
    withTrash(f);
    TrashDialog dialog(f.notes().changes());
    dialog.show();
    // The first row, "Notiz 4": back in front, where it stood.
    QCOMPARE(dialog.table()->currentIndex().row(), 0);
    // No row was clicked before: the dialog opens with its first row current, and the button acts
    // on the current row.
    QTest::mouseClick(dialog.restoreButton(), Qt::LeftButton);
    QCOMPARE(comments(f), (QStringList{"Notiz 4", "Notiz 3", "Notiz 1"}));
    QCOMPARE(column(*dialog.model(), 0), QStringList{"Notiz 2  –  Seite 2"});
    QCOMPARE(f.notes().changes()->stack()->undoText(), QStringLiteral("Notiz wiederherstellen"));
    // Undoing moves the note out of the list and back to its old place at the top of the trash.
    f.notes().changes()->stack()->undo();
    QCOMPARE(comments(f), (QStringList{"Notiz 3", "Notiz 1"}));
    QCOMPARE(column(*dialog.model(), 0), (QStringList{"Notiz 4  –  Seite 4", "Notiz 2  –  Seite 2"}));
    // Restores "Notiz 4" again, so that "Notiz 2" is the only row left and index 0 below means
    // that note.
    f.notes().changes()->stack()->redo();

    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // Then "Notiz 2", between its neighbours again; a double click restores too.
    const QPoint row = dialog.table()->visualRect(dialog.model()->index(0, 0)).center();
    // visualRect() gives coordinates of the viewport, so the mouse events have to go there and not
    // to the table itself.
    QTest::mouseClick(dialog.table()->viewport(), Qt::LeftButton, {}, row);
    QTest::mouseDClick(dialog.table()->viewport(), Qt::LeftButton, {}, row);
    QCOMPARE(comments(f), (QStringList{"Notiz 4", "Notiz 3", "Notiz 2", "Notiz 1"}));
    QCOMPARE(dialog.model()->rowCount(), 0);
    QVERIFY(dialog.emptyLabel()->isVisible());
}

// "all" picks the button, "yes" is the answer given, and "left" is what remains of the two notes
// in the trash. Saying no leaves 2, deleting one leaves 1, and emptying leaves 0.
void TestTrashDialog::deletingForGoodAsksFirst_data()
{
    QTest::addColumn<bool>("all");
    QTest::addColumn<bool>("yes");
    QTest::addColumn<QString>("question");
    QTest::addColumn<int>("left");
    QTest::newRow("one, no") << false << false << "Diese Notiz endgültig löschen?" << 2;
    QTest::newRow("one, yes") << false << true << "Diese Notiz endgültig löschen?" << 1;
    QTest::newRow("all, no") << true << false << "Alle 2 Notizen im Papierkorb endgültig löschen?" << 2;
    QTest::newRow("all, yes") << true << true << "Alle 2 Notizen im Papierkorb endgültig löschen?" << 0;
}

void TestTrashDialog::deletingForGoodAsksFirst()
{
    QFETCH(bool, all);
    QFETCH(bool, yes);
    QFETCH(QString, question);
    QFETCH(int, left);
    StateFixture f;
    withTrash(f);
    TrashDialog dialog(f.notes().changes());
    dialog.show();
    QStringList asked;
    // Stands in for the question to the user, so the test does not stop at a dialog. It notes the
    // text and gives the row's answer; it captures by reference, so asked and yes must live as
    // long as it can be called.
    dialog.setConfirm([&](const QString& q) {
        asked << q;
        return yes;
    });
    QTest::mouseClick(all ? dialog.emptyButton() : dialog.deleteButton(), Qt::LeftButton);
    // Comparing with a list of one also proves that the question came exactly once.
    QCOMPARE(asked, QStringList{question});
    // The store and the model are both checked, so a row that vanished only from the view would be
    // noticed.
    QCOMPARE(int(f.state->notesStore()->kept().trash.size()), left);
    QCOMPARE(dialog.model()->rowCount(), left);
    QCOMPARE(comments(f), (QStringList{"Notiz 3", "Notiz 1"}));   // the list is not touched
    if (left == 1)
        QCOMPARE(column(*dialog.model(), 0), QStringList{"Notiz 2  –  Seite 2"});   // the current row went
    // The label and the buttons depend on whether anything is left, not on the answer: only "all,
    // yes" ends with an empty trash and disabled buttons.
    QCOMPARE(dialog.emptyLabel()->isVisible(), left == 0);
    QCOMPARE(dialog.emptyButton()->isEnabled(), left > 0);
    QCOMPARE(dialog.restoreButton()->isEnabled(), left > 0);
}

QTEST_MAIN(TestTrashDialog)
#include "tst_trash_dialog.moc"
