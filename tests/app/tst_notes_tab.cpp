// The notes tab: the cards of the entries, their links, the delete menu and
// the buttons.
#include "harness/state_fixture.h"
#include "support/demo_site.h"

#include "app/app_theme.h"
#include "app/note_card.h"
#include "app/notes_list_view.h"
#include "app/notes_tab.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>
#include <QTextBlock>
#include <QtTest>

using namespace kestrova;
using namespace kestrova::test;

namespace {

using Button = NotesListView::Button;

QDateTime at(int minute, int second = 0)
{
    return QDateTime(QDate(2024, 3, 14), QTime(9, minute, second));
}

// Puts `document` in as the last saved or loaded document and rebuilds.
void show(StateFixture& f, const QString& document)
{
    f.probe().adoptDocument(document);
    f.probe().update();
}

// The lines of a card's text (paragraphs and <br> breaks).
QStringList lines(const NoteCard* card)
{
    QString text = card->plainText();
    text.replace(QChar::LineSeparator, u'\n');
    return text.split(u'\n');
}

struct Tab {
    NotesTab tab;
    explicit Tab(StateFixture& f)
        : tab(f.state.get())
    {
        tab.resize(640, 700);
        tab.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tab));
    }
    NotesListView* list() const { return tab.listView(); }
    QWidget* viewport() const { return tab.listView()->viewport(); }
    bool listShown() const { return tab.listView()->isVisibleTo(&tab); }
    bool emptyShown() const { return tab.emptyLabel()->isVisibleTo(&tab); }
    void click(const QPoint& p) const { QTest::mouseClick(viewport(), Qt::LeftButton, {}, p); }
    void clickButton(int row, Button b) const { click(list()->buttonRect(row, b).center()); }
    // A right click as the window system delivers it (press, then the
    // context menu event).
    void rightClick(const QPoint& p) const
    {
        QTest::mouseClick(tab.windowHandle(), Qt::RightButton, {}, viewport()->mapTo(&tab, p));
    }
    QString entryText(int row) const
    {
        const NoteCard* card = list()->card(row);
        return card ? card->entry().firstDivWithId(u"comment").textContent().trimmed() : QString();
    }
};

} // namespace

class TestNotesTab : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void emptyText_data();
    void emptyText();
    void cardsInListOrderWithTheirRendering();
    void cardWithoutIdIsInert();
    void primaryClickOnLink();
    void rightClickMenuRemovesTheEntry();
    void removeTakesOnlyTheCardsOwnEntry();
    void publishButtonsSendTheCardsEntry();
    void cardsFarDownALongListAreHitCorrectly();
};

void TestNotesTab::emptyText_data()
{
    QTest::addColumn<QString>("document");
    QTest::newRow("empty") << QString();
    QTest::newRow("start document") << QStringLiteral(" ");
    QTest::newRow("no entries") << QStringLiteral("plain text <p>para</p><div>div without id</div><span id=s>x</span>");
}

void TestNotesTab::emptyText()
{
    QFETCH(QString, document);
    StateFixture f;
    Tab t(f);
    show(f, buildNoteEntry(at(1), "http://a.example/", QStringLiteral("A"), "x"));
    QVERIFY(t.listShown());
    QVERIFY(!t.emptyShown());

    show(f, document);
    QVERIFY(t.emptyShown());
    QVERIFY(!t.listShown());
    QCOMPARE(t.tab.emptyLabel()->text(), QStringLiteral("Liste der Notizen ist leer."));
    QVERIFY(t.tab.emptyLabel()->alignment() & Qt::AlignHCenter);
    QVERIFY(t.tab.emptyLabel()->alignment() & Qt::AlignVCenter);
}

void TestNotesTab::cardsInListOrderWithTheirRendering()
{
    StateFixture f;
    Tab t(f);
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
    QCOMPARE(plain, QStringLiteral(" (14.03.2024)"));

    // The cards are painted in the card colour, 10 px in from the edges and
    // 2 px apart.
    const QRect card0 = list->cardRect(0);
    const QRect card1 = list->cardRect(1);
    QCOMPARE(card0.topLeft(), QPoint(10, 10));
    QCOMPARE(card1.top(), card0.bottom() + 1 + 2);
    const QImage shot = t.viewport()->grab().toImage();
    const qreal dpr = shot.devicePixelRatio();
    const QPoint inside(card0.left() + 5, card0.center().y());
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
    StateFixture f;
    f.state->initState();
    Tab t(f);
    f.web().loads.clear();
    // Parsed entries always carry an id; a card can still be handed one without.
    const auto document = HtmlDocument::parse(QStringLiteral(
        "<div><a href=\"http://a.example/\">http://a.example/</a> (1.1.2024)<div id=\"comment\">c</div></div>"));
    const NoteElements elements = document->body().children();
    f.state->noteTextController.setText(QStringLiteral("keep"));
    t.list()->setEntries(&elements);
    QCOMPARE(t.list()->cardCount(), 1);
    const NoteCard* card = t.list()->card(0);
    QVERIFY(!card->entryId());
    for (auto it = card->document().begin().begin(); !it.atEnd(); ++it) {
        QVERIFY(it.fragment().charFormat().anchorHref().isEmpty());
        QVERIFY(it.fragment().charFormat().foreground().color() != FixedColors::link());
    }
    QVERIFY(card->linkRect(0).isEmpty());

    // The link's text, the buttons: nothing happens.
    const QRect rect = t.list()->cardRect(0);
    t.click(rect.topLeft() + QPoint(12 + 8, 10 + 5));
    t.rightClick(rect.topLeft() + QPoint(12 + 8, 10 + 5));
    for (Button b : {Button::Remove, Button::Publish, Button::Unpublish})
        t.clickButton(0, b);
    QCoreApplication::processEvents();
    QVERIFY(!t.tab.contextMenu());
    QCOMPARE(t.list()->cardCount(), 1);
    QCOMPARE(f.state->noteTextController.text(), QStringLiteral("keep"));
    QVERIFY(f.launcher.asked.isEmpty());
    QVERIFY(f.web().loads.isEmpty());
    QVERIFY(f.messages.shown.isEmpty());
    QVERIFY(!f.log.lines().join(u'\n').contains(QStringLiteral("sendePost")));
}

void TestNotesTab::primaryClickOnLink()
{
    StateFixture f;
    f.state->initState();
    Tab t(f);
    const QString address = QStringLiteral("http://b.example/seite");
    show(f, buildNoteEntry(at(1), "http://a.example/", QStringLiteral("A"), "eins")
                + buildNoteEntry(at(2), address, QStringLiteral("B"), "Gute Quelle\nsiehe unten")
                + QStringLiteral("<div id=\"nocomment\"><a href=\"http://c.example/\">c</a> (x)</div>"));

    // The comment of the tapped entry, on one line, replaces the note field;
    // the page loads.
    f.web().loads.clear();
    f.state->noteTextController.setText(QStringLiteral("old text"));
    t.click(t.list()->linkPoint(1, 0));
    QCOMPARE(f.state->noteTextController.text(), QStringLiteral("Gute Quelle siehe unten"));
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
    f.launcher.answer = false;
    f.state->noteTextController.setText(QString());
    t.click(t.list()->linkPoint(1, 0));
    QCOMPARE(f.state->noteTextController.text(), QStringLiteral("Gute Quelle siehe unten"));
    QCOMPARE(f.messages.shown.last().text, "Link: " + address + "\nCommentwert: Gute Quelle siehe unten");
    QVERIFY(f.log.contains("Konnte Link nicht öffnen: " + address));
    QVERIFY(f.web().loads.isEmpty());

    // A press on the link that is released elsewhere is no tap.
    f.launcher.asked.clear();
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

    // Other parts of the card have no menu.
    const QRect card = t.list()->cardRect(1);
    t.rightClick(QPoint(card.center().x(), t.list()->buttonRect(1, Button::Remove).top() - 2));
    QCoreApplication::processEvents();
    QVERIFY(!t.tab.contextMenu());

    // The menu opens at the pointer with one item; dismissing it does nothing.
    const QPoint link = t.list()->linkPoint(1, 0);
    t.rightClick(link);
    QPointer<QMenu> menu = t.tab.contextMenu();
    QVERIFY(menu);
    QTRY_VERIFY(menu->isVisible());
    QCOMPARE(menu->pos(), t.viewport()->mapToGlobal(link));
    QCOMPARE(menu->actions().size(), 1);
    QCOMPARE(menu->actions().first()->text(), QStringLiteral("Löschen"));
    menu->close();
    QTRY_VERIFY(!menu);
    QCOMPARE(t.list()->cardCount(), 2);
    QVERIFY(f.messages.shown.isEmpty());

    // Choosing "Löschen" removes the entry once the menu has closed.
    t.rightClick(t.list()->linkPoint(1, 0));
    menu = t.tab.contextMenu();
    QVERIFY(menu);
    menu->actions().first()->trigger();
    QCOMPARE(t.list()->cardCount(), 2);   // not yet
    QTRY_COMPARE(t.list()->cardCount(), 1);
    QCOMPARE(t.entryText(0), QStringLiteral("eins"));
    QCOMPARE(f.state->notesContent(), first);
    QCOMPARE(f.messages.shown, (QList<FakeMessageBar::Message>{{"Notiz entfernt.", 2}}));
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

    t.clickButton(1, Button::Remove);
    QCOMPARE(t.list()->cardCount(), 1);
    QCOMPARE(t.entryText(0), QStringLiteral("erste"));
    QCOMPARE(f.state->notesContent(), a);
    QCOMPARE(f.state->fileContent(), a + b);   // not saved
    QCOMPARE(f.messages.shown.last(), (FakeMessageBar::Message{"Notiz entfernt.", 2}));

    // The last card goes: the empty text shows.
    t.clickButton(0, Button::Remove);
    QVERIFY(t.emptyShown());
    QVERIFY(f.state->noteElements().empty());
}

void TestNotesTab::publishButtonsSendTheCardsEntry()
{
    DemoSite site(DemoSiteOptions().withKey(QStringLiteral("test-key")));
    StateFixture f(site.baseUrl());
    Tab t(f);
    show(f, buildNoteEntry(at(1), "http://a.example/", QStringLiteral("A"), "eins")
                + buildNoteEntry(at(2), "http://bb.example/", QStringLiteral("B"), "zwei"));

    const struct {
        Button button;
        const char* status;
    } cases[] = {{Button::Publish, "publish"}, {Button::Unpublish, "draft"}};
    for (const auto& c : cases) {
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

void TestNotesTab::cardsFarDownALongListAreHitCorrectly()
{
    // Cards of different heights: positions rest on estimates until a card
    // has been on screen, so a click must still reach the card it is on.
    StateFixture f;
    f.state->initState();
    Tab t(f);
    QString doc;
    for (int i = 0; i < 600; ++i) {
        QString note = QStringLiteral("note %1").arg(i);
        for (int l = 0; l < i % 5; ++l)
            note += QStringLiteral("\nline %1 with some more words to fill the card").arg(l);
        doc += buildNoteEntry(at(i / 60, i % 60), QStringLiteral("http://n%1.example/").arg(i), QStringLiteral("T"), note);
    }
    show(f, doc);
    NotesListView* list = t.list();
    QScrollBar* bar = list->verticalScrollBar();

    for (const double position : {0.5, 1.0, 0.25}) {
        bar->setValue(int(bar->maximum() * position));
        QVERIFY(!t.viewport()->grab().isNull());   // paints, measuring what it shows
        const int row = list->firstVisibleRow();
        QVERIFY(position < 1.0 || row > 590);
        t.click(list->linkPoint(row + 1, 0));
        QCOMPARE(f.state->noteTextController.text().section(u' ', 0, 1), QStringLiteral("note %1").arg(row + 1));
        // Each card is as tall as its text: the buttons come below it.
        for (int r = row + 1; r < std::min(row + 4, list->cardCount()); ++r) {
            const int textBottom = list->cardRect(r).top() + int(list->card(r)->document().size().height());
            QVERIFY(list->buttonRect(r, Button::Remove).top() >= textBottom);
            QVERIFY(list->buttonRect(r, Button::Remove).top() - textBottom < 20);
        }
    }

    // The last card can be reached and removed.
    const int last = list->cardCount() - 1;
    const QRect card = list->cardRect(last);
    QVERIFY(card.bottom() < t.viewport()->height());
    t.clickButton(last, Button::Remove);
    QCOMPARE(list->cardCount(), 599);
    QVERIFY(!f.state->notesContent().contains(QStringLiteral("note 599")));
    QVERIFY(f.state->notesContent().contains(QStringLiteral("note 598")));
}

QTEST_MAIN(TestNotesTab)
#include "tst_notes_tab.moc"
