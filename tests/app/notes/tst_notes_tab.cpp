// The notes tab: the cards of the entries, their links, the delete menu and
// the buttons.
#include "harness/state_fixture.h"
#include "support/demo_site.h"

#include "app/widgets/app_theme.h"
#include "app/notes/note_card.h"
#include "app/notes/notes_list_model.h"
#include "app/notes/notes_list_view.h"
#include "app/notes/note_card_delegate.h"
#include "app/notes/notes_tab.h"
#include "core/notes/note_search.h"
#include "core/notes/notes_document.h"
#include "core/notes/notes_document_data.h"

#include <QAbstractItemModelTester>
#include <QFontInfo>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QJsonDocument>
#include <QLineEdit>
#include <QJsonObject>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>
#include <QTextBlock>
#include <QtTest>

using namespace kestrova;
using namespace kestrova::test;

namespace {
// The entries' part of a document, without the trash and histories kept
// beside them.
QString entriesText(const QString& document)
{
    // The document is read and written back as text, so a test can compare the result directly
    // with the strings buildNoteEntry() gave it.
    return kestrova::readNotesDocumentData(document).body.view().toString();
}
} // namespace

namespace {

using Button = NotesListView::Button;

QDateTime at(int minute, int second = 0)
{
    return QDateTime(QDate(2024, 3, 14), QTime(9, minute, second));
}

// Puts `document` in as the last saved or loaded document and rebuilds.
void show(StateFixture& f, const QString& document)
{
    f.state->notesStore()->adoptDocument(document);
}

// The lines of a card's text (paragraphs and <br> breaks).
QStringList lines(const NoteCard* card)
{
    QString text = card->plainText();
    // A <br> can arrive as Unicode's line separator instead of a newline. Turning it into a
    // newline lets one split() handle both kinds of break.
    text.replace(QChar::LineSeparator, u'\n');
    return text.split(u'\n');
}

// A source whose list the test edits, announcing each change.
class ListSource : public NoteEntrySource {
public:
    NoteEntryList list;
    const NoteEntryList& entries() const override { return list; }
    void insert(int at, const NoteEntryList& more)
    {
        // The order matters: a model has to begin its own row insertion before the data changes
        // and end it afterwards. The bounds announced are those of the new rows, and `more` must
        // not be `list` itself, since its range is copied while the list grows.
        Q_EMIT entriesAboutToBeInserted(at, int(more.size()));
        list.insert(list.begin() + at, more.begin(), more.end());
        Q_EMIT entriesInserted(at, int(more.size()));
    }
    void remove(int at, int count)
    {
        // Rows `at` to `at + count - 1` must exist, as nothing here checks the range. The
        // announcement comes while they are still in the list, so a listener can still read what
        // is about to go.
        Q_EMIT entriesAboutToBeRemoved(at, count);
        list.erase(list.begin() + at, list.begin() + at + count);
        Q_EMIT entriesRemoved(at, count);
    }
    void reset(NoteEntryList fresh)
    {
        // The new list is taken by value and moved in between the two signals, so listeners see
        // the old entries at the first one and the new entries at the second.
        Q_EMIT entriesAboutToBeReset();
        list = std::move(fresh);
        Q_EMIT entriesReset();
    }
};

// A notes list view on its own over `source`, as the notes tab builds it.
struct CardList {
    // The order of these members is the order in which they are built: the search has to exist
    // before the model and the filter, which takes pointers to both. They are destroyed in
    // reverse, so the view goes before the models it shows. The source is held by pointer and has
    // to outlive the struct; the tests declare it first.
    NoteSearch search;
    NotesListModel model;
    NotesFilterModel shown;
    NotesListView list;
    explicit CardList(NoteEntrySource* source)
        : search(source)
        , model(source)
        , shown(&model, &search)
    {
        // setModel() does not take ownership, so `shown` stays a plain member that the struct
        // destroys itself.
        list.setModel(&shown);
    }
};

NoteEntry entryOf(int minute, const char* address, const char* title, const char* note)
{
    // The entry is built as markup and then split again, so its id, address and title are filled
    // in by the same parsing a real document goes through. That is why titles in the tests carry
    // quotation marks: "B" goes in and "\"B\"" comes out. front() relies on the split giving at
    // least one entry.
    return splitNotesDocument(buildNoteEntry(at(minute), QString::fromUtf8(address), QString::fromUtf8(title),
                                             QString::fromUtf8(note)))
        .front();
}

QStringList titles(const QAbstractItemModel& model)
{
    // Works for the full model and the filtered one alike, as both answer the same roles. The
    // result follows the row order, so one comparison checks content, order and count.
    QStringList out;
    for (int row = 0; row < model.rowCount(); ++row)
        out << model.index(row, 0).data(NotesListModel::TitleRole).toString();
    return out;
}

QString manyEntries(int count)
{
    QString doc;
    // Entry i gets minute i / 60 and second i % 60, so 1999 becomes 09:33:19. The minutes run out
    // at 3600 entries. The note has one to four lines, by i % 4, which gives the cards different
    // heights.
    for (int i = 0; i < count; ++i) {
        QString note = QStringLiteral("note %1").arg(i);
        for (int l = 0; l < i % 4; ++l)
            note += QStringLiteral("\nline %1 with some more words to fill the card").arg(l);
        doc += buildNoteEntry(at(i / 60, i % 60), QStringLiteral("http://n%1.example/").arg(i), QStringLiteral("T%1").arg(i),
                              note);
    }
    return doc;
}

// A shown notes tab over the fixture's state, with helpers that click where the view says its
// parts are. The fixture must be declared before it, since the tab works on the fixture's notes
// and publisher.
struct Tab {
    NotesTab tab;
    explicit Tab(StateFixture& f)
        : tab(f.state->notes(), f.state->publisher())
    {
        // A fixed size keeps wrapping and card positions the same from run to run. The window has
        // to be exposed before a test grabs its picture or sends clicks through the window.
        tab.resize(640, 700);
        tab.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tab));
    }
    NotesListView* list() const { return tab.listView(); }
    QWidget* viewport() const { return tab.listView()->viewport(); }
    // isVisibleTo() asks whether the widget would show once the tab does, so the answer depends on
    // the tab's own switching between list and empty text and not on the state of the window.
    bool listShown() const { return tab.listView()->isVisibleTo(&tab); }
    bool emptyShown() const { return tab.emptyLabel()->isVisibleTo(&tab); }
    void click(const QPoint& p) const { QTest::mouseClick(viewport(), Qt::LeftButton, {}, p); }
    void clickButton(int row, Button b) const { click(list()->buttonRect(row, b).center()); }
    // A right click as the window system delivers it (press, then the
    // context menu event).
    void rightClick(const QPoint& p) const
    {
        // The click goes to the QWindow, because QTest's clicks on a widget send mouse events
        // alone and no context menu event would follow. The tab is the top-level window, so
        // mapping the viewport point to the tab gives the window position.
        QTest::mouseClick(tab.windowHandle(), Qt::RightButton, {}, viewport()->mapTo(&tab, p));
    }
    QString entryText(int row) const
    {
        // Reads the comment from the entry behind the card and not from the painted text. A row
        // without a card gives an empty string, so a comparison fails cleanly instead of following
        // a null pointer.
        const NoteCard* card = list()->card(row);
        return card ? card->entry().firstDivWithId(u"comment").textContent().trimmed() : QString();
    }
};

} // namespace

// Qt Test runs the private slots as test functions, in the order declared here; a slot named like
// another with _data added supplies the rows for it. The class has no members, so every test
// builds its own fixture and none depends on what another left behind.
class TestNotesTab : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void emptyText_data();
    void emptyText();
    void cardsInListOrderWithTheirRendering();
    void cardWithoutIdIsInert();
    void buttonsNeverOverlapOnNarrowCards();
    void primaryClickOnLink();
    void rightClickMenuRemovesTheEntry();
    void removeTakesOnlyTheCardsOwnEntry();
    void publishButtonsSendTheCardsEntry();
    void cardsAndTheirButtonsAreAccessible();
    void cardsFarDownALongListAreHitCorrectly_data();
    void cardsFarDownALongListAreHitCorrectly();
    void modelRowsFollowTheSource();
    void shownRowsKeepTheirPlaceAcrossChanges();
    void keyboardMovesAndActsOnTheCurrentCard();
    void longListCanBeReadToItsEnd();
    void searchNarrowsTheListAsTheUserTypes();
    void searchStaysAppliedAcrossChanges();
    void scrollBarStaysPutWhileScrolling();
};

void TestNotesTab::emptyText_data()
{
    QTest::addColumn<QString>("document");
    // Three documents that must all count as empty: a null string, a lone blank, and markup whose
    // elements do not make an entry. In the last one the div has no id, and the element with an id
    // is a span.
    QTest::newRow("empty") << QString();
    QTest::newRow("start document") << QStringLiteral(" ");
    QTest::newRow("no entries") << QStringLiteral("plain text <p>para</p><div>div without id</div><span id=s>x</span>");
}

void TestNotesTab::emptyText()
{
    QFETCH(QString, document);
    StateFixture f;
    Tab t(f);
    // Starts with one entry so that the list is showing. The empty text must then come from the
    // change of document and cannot merely be the tab's initial state.
    show(f, buildNoteEntry(at(1), "http://a.example/", QStringLiteral("A"), "x"));
    QVERIFY(t.listShown());
    QVERIFY(!t.emptyShown());

    show(f, document);
    QVERIFY(t.emptyShown());
    QVERIFY(!t.listShown());
    QCOMPARE(t.tab.emptyLabel()->text(), QStringLiteral("Liste der Notizen ist leer."));
    // The alignment is a set of flags, so each direction is tested with a mask and other flags may
    // be set beside them.
    QVERIFY(t.tab.emptyLabel()->alignment() & Qt::AlignHCenter);
    QVERIFY(t.tab.emptyLabel()->alignment() & Qt::AlignVCenter);
}

void TestNotesTab::cardsInListOrderWithTheirRendering()
{
    StateFixture f;
    Tab t(f);
    // The first entry has characters that mean something in HTML, an & in the address and angle
    // brackets in the title, and they must come back on the card as typed. The loose text between
    // the second and third entry must not become a card.
    const QString doc = buildNoteEntry(at(3), "http://c.example/page?a=1&b=2", QStringLiteral("Tom & <Jerry>"),
                                       "Gute Quelle\nsiehe unten")
        + buildNoteEntry(at(2), "http://b.example/", QStringLiteral("B"), "zwei")
        + QStringLiteral("text between <p>no entry</p>")
        + buildNoteEntry(at(1), "http://a.example/", std::nullopt, "eins");
    show(f, doc);
    NotesListView* list = t.list();
    QCOMPARE(list->cardCount(), 3);
    const QStringList ids{"14.03.2024.09.03.00.29", "14.03.2024.09.02.00.17", "14.03.2024.09.01.00.17"};
    for (int row = 0; row < 3; ++row)
        QCOMPARE(list->card(row)->entryId(), std::optional<QString>(ids[row]));

    // Link and date, the title on a line of its own, the comment broken at <br>.
    QCOMPARE(lines(list->card(0)),
             (QStringList{"http://c.example/page?a=1&b=2 (14.03.2024)", "\"Tom & <Jerry>\"", "Gute Quelle ",
                          "siehe unten"}));
    QCOMPARE(lines(list->card(2)), (QStringList{"http://a.example/ (14.03.2024)", "\"Kein Titel verfügbar\"", "eins"}));

    // The link text is in the link colour, without decoration; the date is not.
    QString linkText;
    QString plain;
    // Walks the fragments of the first block. Qt splits a block into fragments wherever the
    // character format changes, so the link and the date arrive separately and anchorHref() tells
    // them apart.
    for (auto it = list->card(0)->document().begin().begin(); !it.atEnd(); ++it) {
        const QTextCharFormat format = it.fragment().charFormat();
        if (format.anchorHref().isEmpty()) {
            plain += it.fragment().text();
            QVERIFY(format.foreground().color() != FixedColors::link());
            continue;
        }
        linkText += it.fragment().text();
        QCOMPARE(format.foreground().color(), FixedColors::link());
        QVERIFY(!format.fontUnderline());
        QVERIFY(!format.fontOverline() && !format.fontStrikeOut());
    }
    QCOMPARE(linkText, QStringLiteral("http://c.example/page?a=1&b=2"));
    // The leading blank belongs to the date's fragment, which shows that the link's colour and
    // click area end with the address.
    QCOMPARE(plain, QStringLiteral(" (14.03.2024)"));

    // The cards are painted in the card colour, 10 px in from the edges and
    // 2 px apart.
    const QRect card0 = list->cardRect(0);
    const QRect card1 = list->cardRect(1);
    QCOMPARE(card0.topLeft(), QPoint(10, 10));
    // QRect::bottom() is the last row inside the rectangle, so + 1 gives the first row below the
    // card and + 2 is the gap. The same + 1 appears with right() in the button checks further
    // down.
    QCOMPARE(card1.top(), card0.bottom() + 1 + 2);
    const QImage shot = t.viewport()->grab().toImage();
    const qreal dpr = shot.devicePixelRatio();
    // A point 5 px in from the left edge lies in the card's padding, so the pixel there shows the
    // bare card colour and no letter.
    const QPoint inside(card0.left() + 5, card0.center().y());
    // The grabbed picture is in device pixels while cardRect() is in logical ones. With a ratio of
    // 2 the point at x = 15 is found at x = 30.
    QCOMPARE(shot.pixelColor(inside * dpr).rgba(), FixedColors::card().rgba());

    // The three buttons sit at the end of the card, in order, 8 px apart.
    const QRect remove = list->buttonRect(0, Button::Remove);
    const QRect publish = list->buttonRect(0, Button::Publish);
    const QRect unpublish = list->buttonRect(0, Button::Unpublish);
    QCOMPARE(publish.left(), remove.right() + 1 + 8);
    QCOMPARE(unpublish.left(), publish.right() + 1 + 8);
    QVERIFY(unpublish.right() < card0.right() && unpublish.right() > card0.right() - 20);
    QVERIFY(remove.top() > list->linkPoint(0, 0).y());
}

void TestNotesTab::cardWithoutIdIsInert()
{
    // Listed entries always carry an id; a view can still be handed one without.
    ListSource source;
    // Setting the markup directly leaves the id empty, as the entry does not pass through
    // splitNotesDocument(). The address is filled in, so the missing id is what has to keep the
    // card inert.
    NoteEntry bare;
    bare.setHtml(QStringLiteral(
        "<div><a href=\"http://a.example/\">http://a.example/</a> (1.1.2024)<div id=\"comment\">c</div></div>"));
    bare.address = QStringLiteral("http://a.example/");
    source.list = {bare};
    CardList cards(&source);
    NotesListView& list = cards.list;
    list.resize(640, 400);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    QCOMPARE(list.cardCount(), 1);
    const NoteCard* card = list.card(0);
    QVERIFY(!card->entryId());
    // Without an id the address must be plain text: no anchor to hit and no link colour that would
    // promise one.
    for (auto it = card->document().begin().begin(); !it.atEnd(); ++it) {
        QVERIFY(it.fragment().charFormat().anchorHref().isEmpty());
        QVERIFY(it.fragment().charFormat().foreground().color() != FixedColors::link());
    }
    QVERIFY(card->linkRect(0).isEmpty());

    // The link's text, the buttons, the keys: nothing happens.
    QSignalSpy taps(&list, &NotesListView::linkTapped);
    QSignalSpy menus(&list, &NotesListView::linkMenuRequested);
    QSignalSpy removals(&list, &NotesListView::removeRequested);
    QSignalSpy posts(&list, &NotesListView::publishRequested);
    const QRect rect = list.cardRect(0);
    // linkRect() is empty for this card, so the point is worked out by hand: 20 px in and 15 px
    // down from the card's corner, where the address is painted.
    const QPoint onLink = rect.topLeft() + QPoint(12 + 8, 10 + 5);
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, onLink);
    // The list is its own top-level window here, so its window handle is used and the point is
    // mapped to the list itself.
    QTest::mouseClick(list.windowHandle(), Qt::RightButton, {}, list.viewport()->mapTo(&list, onLink));
    for (Button b : {Button::Remove, Button::Publish, Button::Unpublish})
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.buttonRect(0, b).center());
    // The keys act on the current card, so one has to be current; otherwise the key presses would
    // do nothing for the wrong reason.
    list.setCurrentIndex(cards.shown.index(0, 0));
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Delete, Qt::Key_Menu})
        QTest::keyClick(&list, key);
    // Lets events that are still queued arrive before the count. The sizes cannot be negative, so
    // a sum of 0 means that none of the four signals came.
    QCoreApplication::processEvents();
    QCOMPARE(taps.size() + menus.size() + removals.size() + posts.size(), 0);
}

// From a wide notes tab to the narrow page panel: the buttons lose their
// labels (the send dialog's first), but stay apart and inside the card.
void TestNotesTab::buttonsNeverOverlapOnNarrowCards()
{
    ListSource source;
    NoteEntry entry;
    entry.setHtml(buildNoteEntry(QDateTime(QDate(2024, 3, 14), QTime(9, 0)), QStringLiteral("http://a.example/"),
                                 QStringLiteral("T"), QStringLiteral("c")));
    // Only the markup is set from buildNoteEntry(), so the id and address are given by hand. With
    // an id the card is a working one, unlike in the test before.
    entry.id = QStringLiteral("14.03.2024.09.00.00.00");
    entry.address = QStringLiteral("http://a.example/");
    source.list = {entry};
    CardList cards(&source);
    NotesListView& list = cards.list;
    // Adds the fourth button, which makes the row as crowded as it can be in this test.
    list.cardDelegate()->setComposeVisible(true);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    const QList<Button> buttons{Button::Compose, Button::Remove, Button::Publish, Button::Unpublish};
    int labelled = 0;
    // The widths run from wide to narrow, and the checks after the loop rely on the list being
    // left at 300. Events are processed after each resize so that the rectangles belong to the new
    // layout.
    for (int width : {1000, 560, 470, 380, 300}) {
        list.resize(width, 400);
        QCoreApplication::processEvents();
        const QRect card = list.cardRect(0);
        for (int i = 0; i < buttons.size(); ++i) {
            const QRect r = list.buttonRect(0, buttons[i]);
            QVERIFY2(card.contains(r), qPrintable(QStringLiteral("width %1, button %2").arg(width).arg(i)));
            // Starting at i + 1 compares each pair once: six pairs for the four buttons.
            for (int j = i + 1; j < buttons.size(); ++j)
                QVERIFY2(!r.intersects(list.buttonRect(0, buttons[j])),
                         qPrintable(QStringLiteral("width %1, buttons %2 and %3").arg(width).arg(i).arg(j)));
        }
        // Counts the widths at which Remove is wider than Compose. Two bare icons are equally
        // wide, so a difference means that at least one label is still shown.
        labelled += list.buttonRect(0, Button::Remove).width() > list.buttonRect(0, Button::Compose).width() ? 1 : 0;
    }
    // Wide cards keep the labels; at 300 px every button is its icon.
    QVERIFY(list.buttonRect(0, Button::Remove).width() == list.buttonRect(0, Button::Compose).width());
    // Guards against a delegate that drops the labels at once: the overlap checks would then pass
    // at every width without testing labelled buttons.
    QVERIFY(labelled >= 2);
}

void TestNotesTab::primaryClickOnLink()
{
    StateFixture f;
    f.state->initState();
    Tab t(f);
    const QString address = QStringLiteral("http://b.example/seite");
    // The third entry is written by hand with an id and a link but no comment element, for the
    // case further down where there is no comment to copy.
    show(f, buildNoteEntry(at(1), "http://a.example/", QStringLiteral("A"), "eins")
                + buildNoteEntry(at(2), address, QStringLiteral("B"), "Gute Quelle\nsiehe unten")
                + QStringLiteral("<div id=\"nocomment\"><a href=\"http://c.example/\">c</a> (x)</div>"));

    // The comment of the tapped entry, on one line, replaces the note field;
    // the page loads.
    f.web().loads.clear();
    f.state->noteTextController.setText(QStringLiteral("old text"));
    t.click(t.list()->linkPoint(1, 0));
    QCOMPARE(f.state->noteTextController.text(), QStringLiteral("Gute Quelle siehe unten"));
    // The address is handed to the launcher and is also loaded in the web view; the two lists
    // check both ways.
    QCOMPARE(f.launcher.asked, QList<QUrl>{QUrl(address)});
    QCOMPARE(f.web().loads, QList<QUrl>{QUrl(address)});
    QCOMPARE(f.messages.shown.last(),
             (FakeMessageBar::Message{"Link: " + address + "\nCommentwert: Gute Quelle siehe unten", 3}));

    // An entry without a comment element leaves the note field alone.
    f.web().loads.clear();
    f.state->noteTextController.setText(QStringLiteral("keep"));
    t.click(t.list()->linkPoint(2, 0));
    QCOMPARE(f.state->noteTextController.text(), QStringLiteral("keep"));
    QCOMPARE(f.messages.shown.last(),
             (FakeMessageBar::Message{"Link: http://c.example/\nKein Comment-Div gefunden.", 2}));
    QCOMPARE(f.web().loads, QList<QUrl>{QUrl("http://c.example/")});

    // A link that no application opens: the comment still comes, nothing loads.
    f.web().loads.clear();
    // With the launcher refusing, the page load is skipped and a log line is written instead. The
    // comment is still copied, so copying does not depend on the launcher's answer.
    f.launcher.answer = false;
    f.state->noteTextController.setText(QString());
    t.click(t.list()->linkPoint(1, 0));
    QCOMPARE(f.state->noteTextController.text(), QStringLiteral("Gute Quelle siehe unten"));
    QCOMPARE(f.messages.shown.last().text, "Link: " + address + "\nCommentwert: Gute Quelle siehe unten");
    QVERIFY(f.log.contains("Konnte Link nicht öffnen: " + address));
    QVERIFY(f.web().loads.isEmpty());

    // A press on the link that is released elsewhere is no tap.
    f.launcher.asked.clear();
    // The release lands 3 px inside the bottom left corner of the same card, so this also shows
    // that staying on the card is not enough: both ends of the click have to be on the link.
    QTest::mousePress(t.viewport(), Qt::LeftButton, {}, t.list()->linkPoint(1, 0));
    QTest::mouseRelease(t.viewport(), Qt::LeftButton, {}, t.list()->cardRect(1).bottomLeft() + QPoint(3, -3));
    QVERIFY(f.launcher.asked.isEmpty());
}

void TestNotesTab::rightClickMenuRemovesTheEntry()
{
    StateFixture f;
    Tab t(f);
    const QString first = buildNoteEntry(at(1), "http://a.example/", QStringLiteral("A"), "eins");
    const QString second = buildNoteEntry(at(2), "http://b.example/", QStringLiteral("B"), "zwei");
    show(f, first + second);

    // The buttons have no menu.
    t.rightClick(t.list()->buttonRect(1, Button::Remove).center());
    QCoreApplication::processEvents();
    QVERIFY(!t.tab.contextMenu());

    // The card's menu opens at the pointer, on its text as on its link, with
    // "Löschen" first; dismissing it does nothing.
    const QRect card = t.list()->cardRect(1);
    // 2 px above the buttons and in the middle of the card is card text, away from both the link
    // and the buttons.
    t.rightClick(QPoint(card.center().x(), t.list()->buttonRect(1, Button::Remove).top() - 2));
    // QPointer turns null when the menu is deleted, so the wait below checks that a closed menu is
    // destroyed and not merely hidden.
    QPointer<QMenu> menu = t.tab.contextMenu();
    QVERIFY(menu);
    menu->close();
    QTRY_VERIFY(!menu);
    const QPoint link = t.list()->linkPoint(1, 0);
    t.rightClick(link);
    menu = t.tab.contextMenu();
    QVERIFY(menu);
    QTRY_VERIFY(menu->isVisible());
    QCOMPARE(menu->pos(), t.viewport()->mapToGlobal(link));
    QStringList items;
    for (QAction* a : menu->actions())
        items << a->text();
    QCOMPARE(items, (QStringList{"Löschen", "Bearbeiten", "Verlauf …", "Text kopieren"}));
    menu->close();
    QTRY_VERIFY(!menu);
    QCOMPARE(t.list()->cardCount(), 2);
    QVERIFY(f.messages.shown.isEmpty());

    // Choosing "Löschen" removes the entry once the menu has closed.
    t.rightClick(t.list()->linkPoint(1, 0));
    menu = t.tab.contextMenu();
    QVERIFY(menu);
    // trigger() runs the action without a mouse click. The removal is put off until the event loop
    // runs, which is why the count is still 2 right after it and the next check has to wait.
    menu->actions().first()->trigger();
    QCOMPARE(t.list()->cardCount(), 2);   // not yet
    QTRY_COMPARE(t.list()->cardCount(), 1);
    QCOMPARE(t.entryText(0), QStringLiteral("eins"));
    QCOMPARE(entriesText(f.state->notesContent()), first);
    QCOMPARE(f.messages.shown, (QList<FakeMessageBar::Message>{{"Notiz entfernt.", 4}}));
}

void TestNotesTab::removeTakesOnlyTheCardsOwnEntry()
{
    StateFixture f;
    Tab t(f);
    // Same second, addresses of the same length: the same id.
    const QString a = buildNoteEntry(at(5), "http://a.example/", QStringLiteral("A"), "erste");
    const QString b = buildNoteEntry(at(5), "http://b.example/", QStringLiteral("B"), "zweite");
    show(f, a + b);
    QCOMPARE(t.list()->card(0)->entryId(), t.list()->card(1)->entryId());

    // The second twin is the one to remove, because a lookup by id would find the first one and
    // leave "zweite" behind.
    t.clickButton(1, Button::Remove);
    QCOMPARE(t.list()->cardCount(), 1);
    QCOMPARE(t.entryText(0), QStringLiteral("erste"));
    QCOMPARE(entriesText(f.state->notesContent()), a);
    // The file content still holds both entries, so removing changes the document in memory and
    // leaves writing it to a separate save.
    QCOMPARE(f.state->fileContent(), a + b);   // not saved
    QCOMPARE(f.messages.shown.last(), (FakeMessageBar::Message{"Notiz entfernt.", 4}));

    // The last card goes: the empty text shows.
    t.clickButton(0, Button::Remove);
    QVERIFY(t.emptyShown());
    QVERIFY(f.state->noteElements().empty());
}

void TestNotesTab::publishButtonsSendTheCardsEntry()
{
    // The site is declared before the fixture that uses its address, so it is destroyed last and
    // is still there while the fixture shuts down.
    DemoSite site(DemoSiteOptions().withKey(QStringLiteral("test-key")));
    StateFixture f(site.baseUrl());
    Tab t(f);
    // Both entries have the same id (same second, addresses of equal
    // length): the button sends its own card's entry, not the first twin.
    show(f, buildNoteEntry(at(2), "http://aa.example/", QStringLiteral("A"), "eins")
                + buildNoteEntry(at(2), "http://bb.example/", QStringLiteral("B"), "zwei"));
    QCOMPARE(t.list()->card(0)->entryId(), t.list()->card(1)->entryId());

    const struct {
        Button button;
        const char* status;
    } cases[] = {{Button::Publish, "publish"}, {Button::Unpublish, "draft"}};
    for (const auto& c : cases) {
        // The reply comes over the network, so the test notes the number of messages and waits up
        // to ten seconds for one more. Reading last() without the wait could give the message of
        // the round before.
        const qsizetype before = f.messages.shown.size();
        t.clickButton(1, c.button);
        QTRY_COMPARE_WITH_TIMEOUT(f.messages.shown.size(), before + 1, 10000);
        QCOMPARE(f.messages.shown.last().text, QStringLiteral("done: <200>."));
        const std::optional<RecordedRequest> sent = site.lastSubmission();
        QVERIFY(sent);
        const QJsonObject body = QJsonDocument::fromJson(sent->body).object();
        QCOMPARE(body.value("status").toString(), QString::fromLatin1(c.status));
        QCOMPARE(body.value("meta").toObject().value("strId").toString(), QStringLiteral("14.03.2024.09.02.00.18"));
        QCOMPARE(body.value("slug").toString(), QStringLiteral("http://bb.example/"));
    }
    QCOMPARE(t.list()->cardCount(), 2);
}

void TestNotesTab::cardsAndTheirButtonsAreAccessible()
{
    StateFixture f;
    Tab t(f);
    const QString a = buildNoteEntry(at(5), "http://a.example/", QStringLiteral("A"), "erste");
    const QString b = buildNoteEntry(at(4), "http://bb.example/", QStringLiteral("B"), "zweite");
    show(f, a + b);

    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(t.list());
    QVERIFY(list);
    QCOMPARE(list->role(), QAccessible::List);
    QCOMPARE(list->childCount(), 2);
    QAccessibleInterface* card = list->child(1);
    QVERIFY(card);
    QCOMPARE(card->role(), QAccessible::ListItem);
    QCOMPARE(card->parent(), list);
    QCOMPARE(list->indexOfChild(card), 1);
    // The spoken name is the title in its quotation marks, the date and the comment; the address
    // is left to the description.
    QCOMPARE(card->text(QAccessible::Name), QStringLiteral("\"B\", 14.03.2024, zweite"));
    QCOMPARE(card->text(QAccessible::Description), QStringLiteral("http://bb.example/"));
    // Accessibility rectangles are in screen coordinates while the view's are in those of the
    // viewport, so every expected rectangle is moved by this origin.
    const QPoint origin = t.viewport()->mapToGlobal(QPoint(0, 0));
    QCOMPARE(card->rect(), t.list()->cardRect(1).translated(origin));

    // The three buttons, by their function, where the delegate paints them.
    QCOMPARE(card->childCount(), 3);
    // The two arrays run in parallel: position i is the button, its name and its child number
    // under the card. A new button has to go into both at the same place.
    const Button buttons[] = {Button::Remove, Button::Publish, Button::Unpublish};
    const char* names[] = {"Entfernen", "Publish", "un-Publish"};
    for (int i = 0; i < 3; ++i) {
        QAccessibleInterface* button = card->child(i);
        QVERIFY(button);
        QCOMPARE(button->role(), QAccessible::Button);
        QCOMPARE(button->text(QAccessible::Name), QString::fromUtf8(names[i]));
        QCOMPARE(button->parent(), card);
        QCOMPARE(card->indexOfChild(button), i);
        const QRect painted = t.list()->buttonRect(1, buttons[i]).translated(origin);
        QCOMPARE(button->rect(), painted);
        QVERIFY(card->rect().contains(painted));
        // Asked for the point in the middle of a button, the list has to return the button and not
        // the card around it.
        QCOMPARE(list->childAt(painted.center().x(), painted.center().y()), button);
        QVERIFY(button->actionInterface());
        QCOMPARE(button->actionInterface()->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
    }

    // Pressing "Entfernen" removes that card, as a click does.
    QSignalSpy removed(t.list()->model(), &QAbstractItemModel::rowsRemoved);
    card->child(0)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(removed.size(), 1);
    QCOMPARE(removed[0][1].toInt(), 1);
    QCOMPARE(entriesText(f.state->notesContent()), a);
    QCOMPARE(f.messages.shown.last(), (FakeMessageBar::Message{"Notiz entfernt.", 4}));
    // From here the checks start again at the list, since the interface in `card` belonged to a
    // row that is gone.
    QCOMPARE(list->childCount(), 1);
    QCOMPARE(list->child(0)->text(QAccessible::Name), QStringLiteral("\"A\", 14.03.2024, erste"));
}

void TestNotesTab::cardsFarDownALongListAreHitCorrectly_data()
{
    QTest::addColumn<int>("count");
    QTest::newRow("estimated from their texts") << 600;
    // Past the rows a layout estimates, rows stand as cards of three lines
    // until they are measured.
    QTest::newRow("beyond the estimated rows") << 10100;
}

void TestNotesTab::cardsFarDownALongListAreHitCorrectly()
{
    // Cards of different heights: positions rest on estimates until a card
    // has been on screen, so a click must still reach the card it is on.
    QFETCH(int, count);
    StateFixture f;
    f.state->initState();
    Tab t(f);
    QString doc;
    for (int i = 0; i < count; ++i) {
        QString note = QStringLiteral("note %1").arg(i);
        for (int l = 0; l < i % 5; ++l)
            note += QStringLiteral("\nline %1 with some more words to fill the card").arg(l);
        // The minutes wrap at 60 and whole hours are added back, so more than 3600 entries still
        // get times of their own. For i = 10099 that is 09:48:19 plus two hours, or 11:48:19.
        doc += buildNoteEntry(at(i / 60 % 60, i % 60).addSecs(i / 3600 * 3600), QStringLiteral("http://n%1.example/").arg(i),
                              QStringLiteral("T"), note);
    }
    show(f, doc);
    NotesListView* list = t.list();
    QScrollBar* bar = list->verticalScrollBar();

    // Jumps to the middle, the end and back to a quarter, so that cards are reached from both
    // directions. The maximum is read anew each time because measuring can change it.
    for (const double position : {0.5, 1.0, 0.25}) {
        bar->setValue(int(bar->maximum() * position));
        QVERIFY(!t.viewport()->grab().isNull());   // paints, measuring what it shows
        const int row = list->firstVisibleRow();
        QVERIFY(position < 1.0 || row > count - 10);
        // The first visible card may be cut off at the top, so the next one is clicked. Near the
        // end, the check above keeps the row within the last few.
        t.click(list->linkPoint(row + 1, 0));
        // The note's lines are joined with blanks in the field, so the first two words, such as
        // "note 301", name the entry that was hit whatever follows.
        QCOMPARE(f.state->noteTextController.text().section(u' ', 0, 1), QStringLiteral("note %1").arg(row + 1));
        // Each card is as tall as its text: the buttons come below it.
        for (int r = row + 1; r < std::min(row + 4, list->cardCount()); ++r) {
            // The text's height is taken from the card's own document, so the buttons are checked
            // against the real layout: at or below its end, and less than 20 px below.
            const int textBottom = list->cardRect(r).top() + int(list->card(r)->document().size().height());
            QVERIFY(list->buttonRect(r, Button::Remove).top() >= textBottom);
            QVERIFY(list->buttonRect(r, Button::Remove).top() - textBottom < 20);
        }
    }

    // The last card can be reached and removed.
    const int last = list->cardCount() - 1;
    // The bar was last set to a quarter of the way, so the check below holds only if asking for
    // the rectangle brings the last card into view.
    const QRect card = list->cardRect(last);
    QVERIFY(card.bottom() < t.viewport()->height());
    t.clickButton(last, Button::Remove);
    QCOMPARE(list->cardCount(), count - 1);
    // The number removed is the highest one, so the search cannot be misled by a longer number:
    // with 600 entries "note 599" could match nothing but that entry.
    QVERIFY(!f.state->notesContent().contains(QStringLiteral("note %1").arg(count - 1)));
    QVERIFY(f.state->notesContent().contains(QStringLiteral("note %1").arg(count - 2)));
}

void TestNotesTab::modelRowsFollowTheSource()
{
    ListSource source;
    source.list = {entryOf(2, "http://b.example/", "B", "Köln"), entryOf(1, "http://a.example/", "A", "Bonn")};
    NoteSearch search(&source);   // before the models, as they require
    NotesListModel model(&source);
    NotesFilterModel shown(&model, &search);
    // The testers check a model's consistency at each of its signals and report through Qt Test,
    // so wrong row announcements fail this test even where no comparison looks.
    QAbstractItemModelTester checkModel(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QAbstractItemModelTester checkShown(&shown, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(titles(model), (QStringList{"\"B\"", "\"A\""}));

    // The roles of a row, and what a screen reader reads.
    const QModelIndex first = model.index(0, 0);
    QCOMPARE(first.data(NotesListModel::IdRole).toString(), QStringLiteral("14.03.2024.09.02.00.17"));
    QCOMPARE(first.data(NotesListModel::DateRole).toString(), QStringLiteral("14.03.2024"));
    QCOMPARE(first.data(NotesListModel::AddressRole).toString(), QStringLiteral("http://b.example/"));
    QCOMPARE(first.data(NotesListModel::CommentRole).toString(), QStringLiteral("Köln"));
    QCOMPARE(first.data(NotesListModel::HtmlRole).toString(), source.list[0].html().toString());
    QCOMPARE(first.data(Qt::AccessibleTextRole).toString(), QStringLiteral("\"B\", 14.03.2024, Köln"));

    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    source.insert(0, {entryOf(4, "http://d.example/", "D", "x"), entryOf(3, "http://c.example/", "C", "nach Köln")});
    QCOMPARE(inserted.size(), 1);
    // Arguments 1 and 2 are the first and last new row. Two entries put in front give 0 and 1, in
    // a single signal.
    QCOMPARE(inserted[0][1].toInt(), 0);
    QCOMPARE(inserted[0][2].toInt(), 1);
    QCOMPARE(titles(model), (QStringList{"\"D\"", "\"C\"", "\"B\"", "\"A\""}));

    // The filter: only matches, also for rows that come later.
    search.setQuery(QStringLiteral("KOLN"));
    QCOMPARE(titles(shown), (QStringList{"\"C\"", "\"B\""}));
    // Position 4 is the end of the four rows, so this also covers appending.
    source.insert(4, {entryOf(0, "http://e.example/", "E", "Koeln? köln!")});
    QCOMPARE(titles(shown), (QStringList{"\"C\"", "\"B\"", "\"E\""}));
    // Rows 1 and 2 of D, C, B, A, E go, which leaves D, A, E. Both removed rows were shown, so the
    // filter has to drop them as well.
    source.remove(1, 2);   // C and B
    QCOMPARE(removed.size(), 1);
    QCOMPARE(titles(model), (QStringList{"\"D\"", "\"A\"", "\"E\""}));
    QCOMPARE(titles(shown), (QStringList{"\"E\""}));

    // F matches through its address alone, since neither its title nor its comment holds the word.
    // The query set earlier has to survive the reset.
    source.reset({entryOf(5, "http://koln.example/", "F", "y"), entryOf(6, "http://g.example/", "G", "z")});
    QCOMPARE(reset.size(), 1);
    QCOMPARE(titles(model), (QStringList{"\"F\"", "\"G\""}));
    QCOMPARE(titles(shown), (QStringList{"\"F\""}));
    search.setQuery(QString());
    QCOMPARE(titles(shown), (QStringList{"\"F\"", "\"G\""}));
    QVERIFY(!model.index(0, 0).data(NotesListModel::TitleRole).isNull());
}

void TestNotesTab::shownRowsKeepTheirPlaceAcrossChanges()
{
    // The current card and the rows' mapping follow their entries while the
    // query narrows and widens and entries come and go around them.
    ListSource source;
    source.list = {entryOf(5, "http://e.example/", "E", "Köln"), entryOf(4, "http://d.example/", "D", "x"),
                   entryOf(3, "http://c.example/", "C", "Köln"), entryOf(2, "http://b.example/", "B", "y"),
                   entryOf(1, "http://a.example/", "A", "Köln")};
    NoteSearch search(&source);
    NotesListModel model(&source);
    NotesFilterModel shown(&model, &search);
    QAbstractItemModelTester checkShown(&shown, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // Persistent indexes are kept up to date by the model's own row signals, as the view's current
    // card is. They go wrong if the filter announces the wrong rows.
    QPersistentModelIndex c = shown.index(2, 0);   // C
    QPersistentModelIndex d = shown.index(1, 0);   // D
    search.setQuery(QStringLiteral("koln"));
    QCOMPARE(titles(shown), (QStringList{"\"E\"", "\"C\"", "\"A\""}));
    QCOMPARE(c.row(), 1);
    // D does not match, so its row is removed from the filtered model and the index to it becomes
    // invalid. Widening the query later brings the row back, but not this index.
    QVERIFY(!d.isValid());
    source.insert(0, {entryOf(7, "http://g.example/", "G", "Köln"), entryOf(6, "http://f.example/", "F", "z")});
    QCOMPARE(titles(shown), (QStringList{"\"G\"", "\"E\"", "\"C\"", "\"A\""}));
    QCOMPARE(c.row(), 2);
    // The source is now G, F, E, D, C, B, A, so C is at row 4 there and at row 2 among the shown
    // G, E, C, A. The next lines check the way back as well.
    QCOMPARE(shown.mapToSource(c).row(), 4);
    QCOMPARE(shown.mapFromSource(model.index(4, 0)), QModelIndex(c));
    QVERIFY(!shown.mapFromSource(model.index(5, 0)).isValid());   // B, not shown
    source.remove(1, 2);   // F and E
    QCOMPARE(titles(shown), (QStringList{"\"G\"", "\"C\"", "\"A\""}));
    QCOMPARE(c.row(), 1);
    // entryAt() takes a row of the filtered model; row 1 of the source would be D.
    QCOMPARE(shown.entryAt(c.row())->title, QStringLiteral("\"C\""));
    search.setQuery(QString());
    QCOMPARE(titles(shown), (QStringList{"\"G\"", "\"D\"", "\"C\"", "\"B\"", "\"A\""}));
    QCOMPARE(c.row(), 2);
}

void TestNotesTab::keyboardMovesAndActsOnTheCurrentCard()
{
    StateFixture f;
    f.state->initState();
    Tab t(f);
    // The first two share an id (same second, addresses of the same length).
    const QString a = buildNoteEntry(at(5), "http://a.example/", QStringLiteral("A"), "erste");
    const QString b = buildNoteEntry(at(5), "http://b.example/", QStringLiteral("B"), "zweite");
    const QString c = buildNoteEntry(at(4), "http://c.example/", QStringLiteral("C"), "dritte");
    const QString d = buildNoteEntry(at(3), "http://d.example/", QStringLiteral("D"), "vierte");
    show(f, a + b + c + d);
    NotesListView* list = t.list();
    list->setFocus();
    // Focus can arrive later than the call, so the test waits for it before sending keys.
    QTRY_VERIFY(list->hasFocus());
    // A known start: from row 0 the keys below lead to 1, 3, 2 and back to 0.
    list->setCurrentIndex(list->model()->index(0, 0));

    QTest::keyClick(list, Qt::Key_Down);
    QCOMPARE(list->currentIndex().row(), 1);
    QTest::keyClick(list, Qt::Key_End);
    QCOMPARE(list->currentIndex().row(), 3);
    QTest::keyClick(list, Qt::Key_Up);
    QCOMPARE(list->currentIndex().row(), 2);
    QTest::keyClick(list, Qt::Key_Home);
    QCOMPARE(list->currentIndex().row(), 0);

    // Return opens the card's link as a click does.
    f.web().loads.clear();
    // Moves to row 1, the second of the twins, so that opening or deleting by id would show up as
    // the wrong entry.
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Return);
    QCOMPARE(f.state->noteTextController.text(), QStringLiteral("zweite"));
    QCOMPARE(f.web().loads, QList<QUrl>{QUrl("http://b.example/")});

    // Delete removes only the current card, not its twin with the same id,
    // and the next card becomes the current one.
    QTest::keyClick(list, Qt::Key_Delete);
    // The entries went in without anything between them and come out joined by line breaks, even
    // between C and D, which were not touched: a removal writes the remaining entries out anew.
    QCOMPARE(entriesText(f.state->notesContent()), a + "\n" + c + "\n" + d);
    QCOMPARE(f.messages.shown.last(), (FakeMessageBar::Message{"Notiz entfernt.", 4}));
    QCOMPARE(list->cardCount(), 3);
    QCOMPARE(list->currentIndex().row(), 1);
    QCOMPARE(t.entryText(list->currentIndex().row()), QStringLiteral("dritte"));

    // The context menu key opens "Löschen" for the current card.
    QTest::keyClick(list, Qt::Key_Menu);
    QPointer<QMenu> menu = t.tab.contextMenu();
    QVERIFY(menu);
    QCOMPARE(menu->actions().first()->text(), QStringLiteral("Löschen"));
    // As with the mouse, the removal chosen in the menu happens later, so the count has to be
    // waited for, unlike after the Delete key.
    menu->actions().first()->trigger();
    QTRY_COMPARE(list->cardCount(), 2);
    QCOMPARE(entriesText(f.state->notesContent()), a + "\n" + d);
}

void TestNotesTab::longListCanBeReadToItsEnd()
{
    StateFixture f;
    Tab t(f);
    show(f, manyEntries(2000));
    NotesListView* list = t.list();
    QCOMPARE(list->cardCount(), 2000);
    QScrollBar* bar = list->verticalScrollBar();
    QVERIFY(bar->isVisible());
    // Wants the last row to begin inside the viewport and to end no lower than its edge, so a card
    // that is partly cut off at the bottom does not pass.
    auto lastCardShown = [&]() {
        const QRect last = list->visualRect(list->model()->index(1999, 0));
        return last.isValid() && last.top() < t.viewport()->height() && last.bottom() <= t.viewport()->height();
    };

    // The scroll bar's end shows the last card, whole.
    bar->setValue(bar->maximum());
    QVERIFY(!t.viewport()->grab().isNull());
    bar->setValue(bar->maximum());
    QVERIFY(!t.viewport()->grab().isNull());
    QVERIFY(lastCardShown());

    // End and Home.
    list->setFocus();
    QTest::keyClick(list, Qt::Key_End);
    QCOMPARE(list->currentIndex().row(), 1999);
    QVERIFY(!t.viewport()->grab().isNull());
    QVERIFY(lastCardShown());
    QTest::keyClick(list, Qt::Key_Home);
    QCOMPARE(list->currentIndex().row(), 0);
    QCOMPARE(bar->value(), 0);

    // Page Down from the top moves on by pages and reaches the end.
    int previous = 0;
    int presses = 0;
    // The limit on presses ends the loop if the keys stop working, and the check inside fails at
    // the first press that does not move on.
    while (list->currentIndex().row() < 1999 && presses < 2000) {
        QTest::keyClick(list, Qt::Key_PageDown);
        ++presses;
        QVERIFY(list->currentIndex().row() > previous);
        previous = list->currentIndex().row();
    }
    QCOMPARE(list->currentIndex().row(), 1999);
    // Fewer than 1000 presses for 1999 rows means more than two cards a press on average.
    QVERIFY(presses < 1000);   // by pages, not by cards
    QVERIFY(!t.viewport()->grab().isNull());
    QVERIFY(lastCardShown());
}

void TestNotesTab::searchNarrowsTheListAsTheUserTypes()
{
    StateFixture f;
    Tab t(f);
    show(f, buildNoteEntry(at(3), "http://a.example/koeln", QStringLiteral("Dom"), "Viele Grüße aus Köln")
                + buildNoteEntry(at(2), "http://b.example/", QStringLiteral("Rhein"), "Bonn")
                + buildNoteEntry(at(1), "http://c.example/", QStringLiteral("KÖLN"), "grüsse"));
    QLineEdit* field = t.tab.searchField();
    QCOMPARE(field->placeholderText(), QStringLiteral("Notizen durchsuchen …"));
    // The count stays hidden while there is no query, and it is checked again after Escape.
    QVERIFY(!t.tab.countLabel()->isVisibleTo(&t.tab));

    // Ctrl+F focuses the field.
    t.list()->setFocus();
    QTest::keyClick(&t.tab, Qt::Key_F, Qt::ControlModifier);
    QTRY_VERIFY(field->hasFocus());

    // The first entry matches by its comment and the third by its title "KÖLN", hence 2 of 3.
    QTest::keyClicks(field, QStringLiteral("koln"));
    QCOMPARE(t.list()->cardCount(), 2);
    QCOMPARE(t.tab.countLabel()->text(), QStringLiteral("2 von 3 Notizen"));
    QVERIFY(t.tab.countLabel()->isVisibleTo(&t.tab));
    // Every word has to match, each in any part of the entry. "GRUSSE" finds both "Grüße" and
    // "grüsse", so ß counts as ss; " dom" then leaves just the first entry.
    QTest::keyClicks(field, QStringLiteral(" GRUSSE"));
    QCOMPARE(t.list()->cardCount(), 2);
    QTest::keyClicks(field, QStringLiteral(" dom"));
    QCOMPARE(t.list()->cardCount(), 1);
    QCOMPARE(t.tab.countLabel()->text(), QStringLiteral("1 von 3 Notizen"));

    // The matches are marked in the card, in any case and spelling.
    const NoteCard* card = t.list()->card(0);
    QString marked;
    // Goes through all blocks, as the title and the comment are on separate lines. The bar after
    // each marked piece shows where one mark ends, so joined or split marks would be noticed.
    for (QTextBlock block = card->document().begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            if (it.fragment().charFormat().background().color() == NoteCard::highlightColor())
                marked += it.fragment().text() + u'|';
        }
    }
    // The marks come in the order of the card's text. The address ends in "koeln" and is not
    // marked: ö is matched as o and not as oe.
    QCOMPARE(marked, QStringLiteral("Dom|Grüße|Köln|"));

    // No match: an empty list, the count says so.
    QTest::keyClicks(field, QStringLiteral("x"));
    QCOMPARE(t.list()->cardCount(), 0);
    QCOMPARE(t.tab.countLabel()->text(), QStringLiteral("0 von 3 Notizen"));

    // Escape clears the field: every card again.
    QTest::keyClick(field, Qt::Key_Escape);
    QCOMPARE(field->text(), QString());
    QCOMPARE(t.list()->cardCount(), 3);
    QVERIFY(!t.tab.countLabel()->isVisibleTo(&t.tab));
}

void TestNotesTab::searchStaysAppliedAcrossChanges()
{
    StateFixture f;
    Tab t(f);
    const QString a = buildNoteEntry(at(3), "http://a.example/", QStringLiteral("A"), "Köln");
    const QString b = buildNoteEntry(at(2), "http://b.example/", QStringLiteral("B"), "Bonn");
    const QString c = buildNoteEntry(at(1), "http://c.example/", QStringLiteral("C"), "Köln Süd");
    show(f, a + b + c);
    t.tab.searchField()->setText(QStringLiteral("köln"));
    QCOMPARE(t.list()->cardCount(), 2);

    // A removal from the filtered list removes that entry.
    t.clickButton(1, Button::Remove);
    QCOMPARE(entriesText(f.state->notesContent()), a + "\n" + b);
    QCOMPARE(t.list()->cardCount(), 1);
    QCOMPARE(t.tab.countLabel()->text(), QStringLiteral("1 von 2 Notizen"));

    // A save puts new entries in front: they show when they match.
    QSignalSpy inserted(t.tab.entriesModel(), &QAbstractItemModel::rowsInserted);
    f.state->notesStore()->addEntry(at(4), QStringLiteral("http://d.example/"), QStringLiteral("D"),
                                    QStringLiteral("koln again"));
    f.state->notesStore()->addEntry(at(5), QStringLiteral("http://e.example/"), QStringLiteral("E"),
                                    QStringLiteral("Bonn again"));
    QCOMPARE(inserted.size(), 2);
    QCOMPARE(t.list()->cardCount(), 2);
    QCOMPARE(t.entryText(0), QStringLiteral("koln again"));
    // A and B are left from the start and two are new, which makes four; the new D and the old A
    // match.
    QCOMPARE(t.tab.countLabel()->text(), QStringLiteral("2 von 4 Notizen"));

    // A reload of another document keeps the query.
    show(f, b + buildNoteEntry(at(9), "http://e.example/", QStringLiteral("E"), "Bonn"));
    QCOMPARE(t.list()->cardCount(), 0);
    QCOMPARE(t.tab.countLabel()->text(), QStringLiteral("0 von 2 Notizen"));
    QCOMPARE(t.tab.searchField()->text(), QStringLiteral("köln"));
}

void TestNotesTab::scrollBarStaysPutWhileScrolling()
{
    // Cards of mixed heights: short ones, several lines, and comments and
    // titles long enough to wrap at the list's width.
    QString doc;
    for (int i = 0; i < 400; ++i) {
        QString note = QStringLiteral("note %1").arg(i);
        for (int l = 0; l < i % 4; ++l)
            note += QStringLiteral("\nline %1 with some more words").arg(l);
        // Two groups get text that wraps: every seventh note from 3 on, with one to five extra
        // sentences, and every eleventh title from 5 on. The condition for `fits` below repeats
        // these rules and has to change with them.
        if (i % 7 == 3)
            note += QStringLiteral(" and a long sentence that goes on").repeated(1 + i % 5);
        const QString title = i % 11 == 5 ? QStringLiteral("A title of many words ").repeated(6) : QStringLiteral("T%1").arg(i);
        doc += buildNoteEntry(at(i / 60, i % 60), QStringLiteral("http://n%1.example/").arg(i), title, note);
    }
    StateFixture f;
    Tab t(f);
    NotesListView* list = t.list();
    NoteCardDelegate* delegate = list->cardDelegate();
    // Heights follow from the font, so a list with another font size would make the comparisons
    // below meaningless.
    QCOMPARE(QFontInfo(list->font()).pixelSize(), AppTheme::kBodyTextPixelSize);
    // Connected before the document goes in, so that no measuring signal can be missed.
    QSignalSpy measured(delegate, &NoteCardDelegate::rowsMeasured);
    show(f, doc);
    const QAbstractItemModel* model = list->model();
    // The style option is left at its defaults, so the heights asked for here cannot depend on a
    // width or font passed in with it.
    const QStyleOptionViewItem option;
    auto heights = [&]() {
        QList<int> out;
        for (int row = 0; row < model->rowCount(); ++row)
            out << delegate->sizeHint(option, model->index(row, 0)).height();
        return out;
    };
    // The first estimates: exact for every card whose lines fit the width.
    const QList<int> estimated = heights();
    QTRY_VERIFY(!measured.isEmpty() && !delegate->isMeasuring());
    const QList<int> exact = heights();
    int wrapping = 0;
    for (int row = 0; row < model->rowCount(); ++row) {
        const bool fits = row % 7 != 3 && row % 11 != 5;
        if (fits)
            QCOMPARE(estimated[row], exact[row]);
        else
            wrapping += estimated[row] != exact[row];
    }
    QVERIFY(wrapping > 0);   // the fixture has cards whose estimate was off

    // From top to bottom by pages: the range never changes, no card changes
    // its height once painted.
    QScrollBar* bar = list->verticalScrollBar();
    // Taken after the measuring is done; from here on, the range must stay as it is.
    const int maximum = bar->maximum();
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Home);
    int steps = 0;
    // The step limit keeps the loop from running on if paging stops moving the bar; the check
    // after it then fails because the end was not reached.
    while (bar->value() < bar->maximum() && steps++ < 400) {
        QTest::keyClick(list, Qt::Key_PageDown);
        QVERIFY(!t.viewport()->grab().isNull());
        QCOMPARE(bar->maximum(), maximum);
    }
    QCOMPARE(bar->value(), maximum);
    QTest::keyClick(list, Qt::Key_End);
    QVERIFY(!t.viewport()->grab().isNull());
    QCOMPARE(bar->maximum(), maximum);
    // Compares every row once more after all the painting, so a card that settled at another
    // height would be found even if the total had stayed the same.
    QCOMPARE(heights(), exact);
}

// Supplies main() with a QApplication, which the widgets need. The .moc file is included because
// the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestNotesTab)
#include "tst_notes_tab.moc"
