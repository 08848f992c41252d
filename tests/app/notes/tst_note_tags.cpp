// Tags in the app: the note field's tag line, chips on the cards that
// narrow the list, the tag list with its counts, renaming, removing and
// colouring a tag, and undoing those changes.
#include "harness/contrast.h"
#include "harness/state_fixture.h"

#include "app/notes/note_card_delegate.h"
#include "app/notes/note_card_editing.h"
#include "app/notes/note_card_editor.h"
#include "app/notes/notes_list_model.h"
#include "app/notes/notes_list_view.h"
#include "app/notes/notes_tab.h"
#include "app/notes/notes_tag_list.h"
#include "app/notes/tag_colors.h"
#include "app/notes/tag_counts_model.h"
#include "app/undo/note_changes.h"
#include "app/widgets/app_theme.h"
#include "core/notes/note_tags.h"
#include "core/notes/notes_document.h"
#include "core/store/notes_store.h"

#include <QAbstractButton>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QInputDialog>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QUndoStack>
#include <QtTest>

using namespace kestrova;
using namespace kestrova::test;

class TestNoteTags : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void theTagLineTagsTheSavedNote();
    void chipsAndTheTagListNarrowTheList();
    void renameRemoveAndColourFromTheTagList();
    void theCardEditorChangesTheGivenTags();
    void chipColoursAreReadableInEveryLook();
};

namespace {

QDateTime at(int minute)
{
    return QDateTime(QDate(2024, 3, 14), QTime(9, minute));
}

// Three notes: two with "#reise" (one as a stored tag), one without.
void threeNotes(StateFixture& f)
{
    const QString doc = buildNoteEntry(at(3), QStringLiteral("http://c.example/"), QStringLiteral("C"),
                                       QStringLiteral("Zug nach Köln #Reise"))
        + buildNoteEntry(at(2), QStringLiteral("http://bb.example/"), QStringLiteral("B"), QStringLiteral("ohne"))
        + buildNoteEntry(at(1), QStringLiteral("http://aaa.example/"), QStringLiteral("A"), QStringLiteral("Hotel"));
    f.state->notesStore()->adoptDocument(doc);
    QVERIFY(f.notes().changes()->setTagsAt(2, {QStringLiteral("reise"), QStringLiteral("arbeit")}));
    f.notes().changes()->stack()->clear();
}

// Answers the next modal dialog with `text` (an input dialog) or Yes.
void answerNextDialog(const QString& text = QString())
{
    QTimer::singleShot(0, []() {});
    QTimer::singleShot(50, [text]() {
        QWidget* w = QApplication::activeModalWidget();
        if (auto* input = qobject_cast<QInputDialog*>(w)) {
            input->setTextValue(text);
            input->accept();
        } else if (auto* box = qobject_cast<QMessageBox*>(w)) {
            box->button(QMessageBox::Yes)->click();
        }
    });
}

// The first point of a card's button row that is a chip.
QPoint chipPoint(NotesListView* list, int row)
{
    const QModelIndex index = list->model()->index(row, 0);
    const QRect remove = list->buttonRectAt(index, NoteCardDelegate::Button::Remove);
    const QRect item = list->visualRect(index);
    for (int x = item.left(); x < remove.left(); ++x) {
        const QPoint p(x, remove.center().y());
        if (list->cardDelegate()->hitTest(item, index, p).kind == NoteCardDelegate::Hit::Kind::Chip)
            return p + QPoint(4, 0);
    }
    return {};
}

} // namespace

void TestNoteTags::theTagLineTagsTheSavedNote()
{
    StateFixture f;
    QVERIFY(f.startUp());
    f.state->noteTextController.setText(QStringLiteral("Gute Quelle #Lesen"));
    f.state->tagTextController.setText(QStringLiteral("reise, #Arbeit 2024 lesen"));
    QVERIFY(f.saveNote());
    const NoteEntry& saved = f.state->notesStore()->entries().front();
    // Words that are no tags, and tags the remark marks, are not stored.
    QCOMPARE(saved.tags, (QStringList{"reise", "Arbeit"}));
    QCOMPARE(tagsOf(saved), (QStringList{"reise", "Arbeit", "Lesen"}));
    // The note and its tags are one step: undone together.
    NoteChanges* changes = f.notes().changes();
    changes->stack()->undo();
    QVERIFY(f.state->notesStore()->entries().empty());
    changes->stack()->redo();
    QCOMPARE(f.state->notesStore()->entries().front().tags, (QStringList{"reise", "Arbeit"}));
}

void TestNoteTags::chipsAndTheTagListNarrowTheList()
{
    StateFixture f;
    NotesTab tab(f.state->notes(), f.state->publisher());
    tab.resize(800, 700);
    tab.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tab));
    threeNotes(f);
    QTRY_COMPARE(tab.tagList()->model()->rowCount(), 2);
    QCOMPARE(tab.tagList()->model()->index(0).data().toString(), QStringLiteral("#Reise (2)"));
    QCOMPARE(tab.tagList()->model()->index(1).data().toString(), QStringLiteral("#arbeit (1)"));

    // A click on the chip "#arbeit" of the last card narrows to that tag.
    NotesListView* list = tab.listView();
    list->scrollToCard(2);
    const QPoint chip = chipPoint(list, 2);
    QVERIFY(!chip.isNull());
    const QModelIndex last = list->model()->index(2, 0);
    QCOMPARE(list->cardDelegate()->hitTest(list->visualRect(last), last, chip).index, 0);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, chip);
    QCOMPARE(tab.searchField()->text(), QStringLiteral("tag:reise"));
    QTRY_COMPARE(tab.shownModel()->rowCount(), 2);

    // A click in the tag list narrows to its tag.
    QListView* tags = tab.tagList()->listView();
    QTest::mouseClick(tags->viewport(), Qt::LeftButton, {}, tags->visualRect(tab.tagList()->model()->index(1)).center());
    QCOMPARE(tab.searchField()->text(), QStringLiteral("tag:arbeit"));
    QTRY_COMPARE(tab.shownModel()->rowCount(), 1);
    // The counts follow a change of tags.
    QVERIFY(f.notes().changes()->setTagsAt(1, {QStringLiteral("arbeit")}));
    // Equal counts go by name.
    QTRY_COMPARE(tab.tagList()->model()->index(0).data().toString(), QStringLiteral("#arbeit (2)"));
    QTRY_COMPARE(tab.shownModel()->rowCount(), 2);
}

void TestNoteTags::renameRemoveAndColourFromTheTagList()
{
    StateFixture f;
    NotesTab tab(f.state->notes(), f.state->publisher());
    tab.show();
    threeNotes(f);
    QTRY_COMPARE(tab.tagList()->model()->rowCount(), 2);
    NotesStore* store = f.state->notesStore();
    QUndoStack* stack = f.notes().changes()->stack();

    tab.tagList()->setColorAt(0, int(TagColor::Blue));
    QCOMPARE(f.notes().tagColors()->colorOfNote(store->entries()[2]), TagColor::Blue);

    // A name that is no tag changes nothing.
    answerNextDialog(QStringLiteral("zwei Worte"));
    QTimer::singleShot(300, []() {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
            box->accept();
    });
    tab.tagList()->renameAt(0);
    QCOMPARE(stack->count(), 0);

    answerNextDialog(QStringLiteral("urlaub"));
    tab.tagList()->renameAt(0);
    QCOMPARE(stack->count(), 1);
    QCOMPARE(stack->undoText(), QStringLiteral("Schlagwort umbenennen"));
    QCOMPARE(tagsOf(store->entries()[0]), QStringList{"urlaub"});
    QCOMPARE(store->entries()[0].comment, QStringLiteral("Zug nach Köln #urlaub"));
    QCOMPARE(tagsOf(store->entries()[2]), (QStringList{"urlaub", "arbeit"}));
    // The colour went with the name.
    QCOMPARE(f.notes().tagColors()->colorOf(u"urlaub"), TagColor::Blue);

    QTRY_COMPARE(tab.tagList()->model()->tagAt(0), QStringLiteral("urlaub"));
    answerNextDialog();
    tab.tagList()->removeAt(0);
    QVERIFY(std::none_of(store->entries().begin(), store->entries().end(),
                         [](const NoteEntry& e) { return hasTag(e, u"urlaub"); }));
    QCOMPARE(store->entries()[0].comment, QStringLiteral("Zug nach Köln urlaub"));

    // Each is one step: undone, the tags are back as they were.
    stack->undo();
    stack->undo();
    QCOMPARE(store->entries()[0].comment, QStringLiteral("Zug nach Köln #Reise"));
    QCOMPARE(tagsOf(store->entries()[2]), (QStringList{"reise", "arbeit"}));
}

void TestNoteTags::theCardEditorChangesTheGivenTags()
{
    StateFixture f;
    NotesTab tab(f.state->notes(), f.state->publisher());
    tab.resize(800, 700);
    tab.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tab));
    threeNotes(f);
    NotesListView* list = tab.listView();
    QVERIFY(list->editCard(list->model()->index(2, 0)));
    NoteCardEditor* editor = list->cardDelegate()->editing()->editor();
    QTRY_VERIFY(editor && editor->isVisible());
    // The given tags stand in their line; the remark's hashtags stay in the remark.
    QCOMPARE(editor->tagsField()->text(), QStringLiteral("reise, arbeit"));
    editor->tagsField()->setText(QStringLiteral("arbeit hotel"));
    editor->noteField()->setPlainText(QStringLiteral("Hotel am Dom"));
    QTest::mouseClick(editor->doneButton(), Qt::LeftButton);
    NotesStore* store = f.state->notesStore();
    QTRY_COMPARE(store->entries()[2].tags, (QStringList{"arbeit", "hotel"}));
    QCOMPARE(store->entries()[2].comment, QStringLiteral("Hotel am Dom"));
    // Wording and tags are one step.
    QUndoStack* stack = f.notes().changes()->stack();
    QCOMPARE(stack->count(), 1);
    stack->undo();
    QCOMPARE(store->entries()[2].tags, (QStringList{"reise", "arbeit"}));
    QCOMPARE(store->entries()[2].comment, QStringLiteral("Hotel"));
}

void TestNoteTags::chipColoursAreReadableInEveryLook()
{
    for (const ThemeData* theme : {&AppTheme::lightTheme(), &AppTheme::darkTheme(), &AppTheme::darkLook(),
                                   &AppTheme::highContrastLook()}) {
        const LookColors& look = theme->colors;
        QSet<QRgb> shown;
        for (int c = 0; c < kTagColorCount; ++c) {
            const ChipColors chip = chipColors(TagColor(c), look);
            const QString name = tagColorName(TagColor(c));
            QVERIFY2(contrast(chip.text, chip.fill) >= 4.5, qPrintable(name));
            // The chip stands out from the card by its frame, in the text colour.
            QVERIFY2(contrast(chip.text, look.card) >= 3.0, qPrintable(name));
            shown.insert(chip.text.rgb());
        }
        QCOMPARE(shown.size(), kTagColorCount);
        const ChipColors plain = plainChipColors(look);
        QVERIFY(contrast(plain.text, plain.fill) >= 4.5);
    }
    // Every colour has a name of its own and is stored by an id of its own.
    QSet<QString> names, ids;
    for (int c = 0; c < kTagColorCount; ++c) {
        names.insert(tagColorName(TagColor(c)));
        ids.insert(tagColorId(TagColor(c)));
        QCOMPARE(tagColorFromId(tagColorId(TagColor(c))), TagColor(c));
    }
    QCOMPARE(names.size(), kTagColorCount);
    QCOMPARE(ids.size(), kTagColorCount);
}

QTEST_MAIN(TestNoteTags)
#include "tst_note_tags.moc"
