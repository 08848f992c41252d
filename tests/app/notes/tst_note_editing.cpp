// Editing a note in its card: F2, a double click on its text and the
// card's menu open the editor over the card; Ctrl+Return and "Fertig" end
// it, Escape and "Abbrechen" drop it.
#include "harness/state_fixture.h"

#include "app/notes/note_card.h"
#include "app/notes/note_card_editing.h"
#include "app/notes/note_card_editor.h"
#include "app/notes/notes_list_view.h"
#include "app/notes/notes_tab.h"
#include "core/notes/note_wording.h"
#include "core/notes/notes_document.h"

#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

using namespace kestrova;
using namespace kestrova::test;

// Drives the in-place note editor of a real NotesTab with key and mouse events and checks what
// reaches the notes behind it. StateFixture holds the state, twoNotes fills its store with two
// entries, and Tab shows the tab on that state and reaches through list and delegate to the
// editor, which is null while no card is being edited. An edit travels from the editor's fields
// into the store's entries and back into the card's text. Opening, closing and applying may finish
// after the event that started them, so the tests poll with the QTRY macros before they compare.
class TestNoteEditing : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void editKeepsTheNoteAndShowsTheEditDate();
    void endingAndDroppingTheEditor_data();
    void endingAndDroppingTheEditor();
    void doubleClickOnTheTextEditsButNotOnALink();
};

namespace {

// Minutes past nine on one fixed day; twoNotes puts "zwei" at 9:02 before "eins" at 9:01, newest
// first. `minute` has to be 0 to 59, or the QTime is invalid.
QDateTime at(int minute)
{
    return QDateTime(QDate(2024, 3, 14), QTime(9, minute, 0));
}

struct Tab {
    NotesTab tab;
    // The window has to be exposed before keys and clicks are sent to it. The fixture must outlive
    // this object, because the tab works on the fixture's session and publisher.
    explicit Tab(StateFixture& f)
        : tab(f.state->notes(), f.state->publisher())
    {
        tab.resize(640, 700);
        tab.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tab));
    }
    NotesListView* list() const { return tab.listView(); }
    QWidget* viewport() const { return list()->viewport(); }
    // Asks the delegate afresh on each call, since an editor is deleted when it ends and a kept
    // pointer would dangle.
    NoteCardEditor* editor() const { return list()->cardDelegate()->editing()->editor(); }
    // F2 on card `row`; the editor that opened, or null.
    NoteCardEditor* pressF2(int row) const
    {
        // F2 acts on the current card of the list that has the focus, so both are set before the
        // key.
        list()->setFocus();
        list()->setCurrentIndex(list()->model()->index(row, 0));
        QTest::keyClick(list(), Qt::Key_F2);
        return editor();
    }
    QStringList cardLines(int row) const
    {
        QString text = list()->card(row)->plainText();
        // Line separators (U+2028) count as line breaks too, so a remark of two lines gives two
        // items.
        text.replace(QChar::LineSeparator, u'\n');
        return text.split(u'\n');
    }
};

// Two notes: "zwei" (in front) and "eins".
void twoNotes(StateFixture& f)
{
    f.state->notesStore()->adoptDocument(
        buildNoteEntry(at(2), QStringLiteral("http://b.example/"), QStringLiteral("Seite B"), QStringLiteral("zwei"))
        + buildNoteEntry(at(1), QStringLiteral("http://a.example/"), QStringLiteral("Seite A"),
                         QStringLiteral("eins\nzweite Zeile")));
}

void replaceText(QWidget* field, const QString& text)
{
    field->setFocus();
    // Ctrl+A selects the old text and the first typed character replaces it; an empty `text` would
    // leave the field as it was.
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(field, text);
}

} // namespace

void TestNoteEditing::editKeepsTheNoteAndShowsTheEditDate()
{
    StateFixture f;
    // The edit happens in 2027 and the notes date from 2024, which tells the date of the edit from
    // the note's own date.
    f.clock.time = QDateTime(QDate(2027, 1, 2), QTime(10, 0));
    QVERIFY(f.startUp());
    twoNotes(f);
    Tab t(f);
    // A copy, because the edit changes the entry in the list.
    const NoteEntry before = f.state->noteElements()[1];
    // As read from a file: no unsaved changes yet.
    QVERIFY(f.saveNote());
    QVERIFY(!f.notes().hasUnsavedChanges());
    QSignalSpy unsaved(f.state->notes(), &NotesSession::unsavedChangesChanged);

    NoteCardEditor* editor = t.pressF2(1);
    QVERIFY(editor);
    QTRY_VERIFY(editor->isVisible());
    // The wording as typed: the title without its quotation marks, the
    // remark with its line break.
    QCOMPARE(editor->titleField()->text(), QStringLiteral("Seite A"));
    QCOMPARE(editor->noteField()->toPlainText(), QStringLiteral("eins\nzweite Zeile"));
    // The card grows to its editor and the editor covers it.
    QVERIFY(t.list()->cardRectAt(t.list()->model()->index(1, 0)).height() >= editor->sizeHint().height());

    replaceText(editor->noteField(), QStringLiteral("eins, verbessert"));
    replaceText(editor->titleField(), QStringLiteral("Neuer Titel"));
    QTest::keyClick(editor->noteField(), Qt::Key_Return, Qt::ControlModifier);
    // The editor's end and the change in the store are awaited one after the other; the entries
    // are compared once both have happened.
    QTRY_VERIFY(!t.editor());
    QTRY_VERIFY(f.state->noteElements()[1].comment != before.comment);

    const NoteEntryList& entries = f.state->noteElements();
    QCOMPARE(int(entries.size()), 2);
    const NoteEntry& after = entries[1];
    QCOMPARE(after.id, before.id);
    QCOMPARE(after.address, before.address);
    QCOMPARE(after.date, before.date);
    QCOMPARE(wordingOf(after).note, QStringLiteral("eins, verbessert"));
    QCOMPARE(wordingOf(after).title, QStringLiteral("Neuer Titel"));
    QCOMPARE(after.edited, QStringLiteral("02.01.2027"));
    QCOMPARE(entries[0].comment, QStringLiteral("zwei"));   // the other note untouched
    QVERIFY(f.notes().hasUnsavedChanges());
    QCOMPARE(unsaved.count(), 1);   // the window's title shows it
    // The card shows the new wording and the date of the edit.
    const QStringList lines = t.cardLines(1);
    QVERIFY2(lines.contains(QStringLiteral("eins, verbessert")), qPrintable(lines.join(u'|')));
    QCOMPARE(lines.last(), QStringLiteral("bearbeitet am 02.01.2027"));
    QVERIFY(!t.cardLines(0).last().startsWith(QStringLiteral("bearbeitet")));
    // The earlier wording went to the note's history.
    QCOMPARE(f.state->notesStore()->historyAt(1).front().note, QStringLiteral("eins\nzweite Zeile"));
}

void TestNoteEditing::endingAndDroppingTheEditor_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("applied");
    QTest::newRow("Ctrl+Return in the title") << "ctrl-return-title" << true;
    QTest::newRow("Ctrl+Enter in the remark") << "ctrl-enter-note" << true;
    QTest::newRow("Fertig") << "done" << true;
    QTest::newRow("Escape") << "escape" << false;
    QTest::newRow("Abbrechen") << "cancel" << false;
    QTest::newRow("Return in the remark is a line break") << "return" << false;
}

void TestNoteEditing::endingAndDroppingTheEditor()
{
    QFETCH(QString, how);
    // For "return" this value is not looked at: the editor stays open and the test ends early.
    QFETCH(bool, applied);
    StateFixture f;
    twoNotes(f);
    Tab t(f);
    NoteCardEditor* editor = t.pressF2(0);
    QVERIFY(editor);
    // Turns null when the editor is deleted, so its end can be awaited without touching `editor`,
    // which dangles from then on.
    QPointer<NoteCardEditor> alive(editor);
    replaceText(editor->noteField(), QStringLiteral("geaendert"));
    if (how == "ctrl-return-title")
        QTest::keyClick(editor->titleField(), Qt::Key_Return, Qt::ControlModifier);
    else if (how == "ctrl-enter-note")
        QTest::keyClick(editor->noteField(), Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier);
    else if (how == "done")
        QTest::mouseClick(editor->doneButton(), Qt::LeftButton);
    else if (how == "escape")
        QTest::keyClick(editor->noteField(), Qt::Key_Escape);
    else if (how == "cancel")
        QTest::mouseClick(editor->cancelButton(), Qt::LeftButton);
    else if (how == "return")
        QTest::keyClick(editor->noteField(), Qt::Key_Return);

    if (how == "return") {
        QVERIFY(alive);
        QCOMPARE(editor->note(), QStringLiteral("geaendert\n"));
        QCOMPARE(f.state->noteElements()[0].comment, QStringLiteral("zwei"));
        return;
    }
    QTRY_VERIFY(!alive);
    QCoreApplication::processEvents();
    QCOMPARE(f.state->noteElements()[0].comment, applied ? QStringLiteral("geaendert") : QStringLiteral("zwei"));
    // An applied edit leaves the earlier wording in the history, a dropped one leaves the history
    // empty.
    QCOMPARE(f.state->notesStore()->historyAt(0).empty(), !applied);
    // The list has the focus back, on the same card.
    QCOMPARE(t.list()->currentIndex().row(), 0);
}

void TestNoteEditing::doubleClickOnTheTextEditsButNotOnALink()
{
    StateFixture f;
    twoNotes(f);
    Tab t(f);
    f.launcher.answer = false;
    QTest::mouseDClick(t.viewport(), Qt::LeftButton, {}, t.list()->linkPoint(0, 0));
    QVERIFY(!t.editor());

    // Below the link, on the remark.
    const QRect card = t.list()->cardRect(0);
    // 12 pixels above the button row and 40 in from the card's left edge lies on the remark, the
    // text just above the buttons.
    const QPoint text(card.left() + 40, t.list()->buttonRect(0, NotesListView::Button::Remove).top() - 12);
    QTest::mouseDClick(t.viewport(), Qt::LeftButton, {}, text);
    QVERIFY(t.editor());
    QCOMPARE(t.list()->cardDelegate()->editing()->index().row(), 0);
    QTest::keyClick(t.editor()->noteField(), Qt::Key_Escape);
    // Awaited so that the editor found after the menu is a new one, not this one.
    QTRY_VERIFY(!t.editor());

    // The card's menu: "Bearbeiten" opens it once the menu has closed.
    QTest::mouseClick(t.tab.windowHandle(), Qt::RightButton, {}, t.viewport()->mapTo(&t.tab, text));
    QPointer<QMenu> menu = t.tab.contextMenu();
    QVERIFY(menu);
    for (QAction* a : menu->actions()) {
        // Found by its data, not by its label, so the wording of the menu can change.
        if (a->data().toString() == "edit")
            a->trigger();
    }
    QTRY_VERIFY(t.editor());
    QCOMPARE(t.editor()->note(), QStringLiteral("zwei"));
}

QTEST_MAIN(TestNoteEditing)
#include "tst_note_editing.moc"
