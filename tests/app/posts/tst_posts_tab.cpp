// The posts tab against the local demo site: what it shows for each outcome
// of the feed, the cards' texts, opening a post, the refresh and its gestures,
// and the fresh fetch each time the tab comes into view.
#include "harness/state_fixture.h"
#include "support/demo_site.h"
#include "support/future_wait.h"

#include "app/widgets/app_theme.h"
#include "app/widgets/busy_indicator.h"
#include "app/home/my_home_page.h"
#include "app/widgets/plain_text_block.h"
#include "app/posts/pull_to_refresh.h"
#include "app/posts/wp_posts_tab.h"
#include "support/wait_until.h"

#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QPushButton>
#include <QtTest>

#include <nlohmann/json.hpp>

using namespace kestrova;
using namespace kestrova::test;
using Phase = WpPostsTabState::Phase;

namespace {

// Raw feed input, before any decoding by the tab: title and excerpt may hold HTML tags and
// entities. The strings must be valid UTF-8, because the JSON library throws on anything else when
// feedBody() dumps them.
struct FeedPost {
    std::string strURL;
    std::string title;
    std::string excerpt;
};

// A feed body as the WordPress API writes it (excerpt as rendered HTML).
QByteArray feedBody(const std::vector<FeedPost>& posts)
{
    // Starting from an explicit array makes an empty list of posts come out as "[]"; a
    // default-constructed json value would be written as "null".
    nlohmann::json items = nlohmann::json::array();
    for (const FeedPost& p : posts) {
        // A braced list whose items are all pairs starting with a string becomes a JSON object.
        // The slug is left empty, so the address can come only from meta.strURL, and the content
        // text differs from the excerpt, so a card that showed the content would fail the text
        // checks.
        items.push_back({{"slug", ""},
                         {"title", {{"rendered", p.title}}},
                         {"content", {{"rendered", "<p>nie gezeigt</p>"}}},
                         {"excerpt", {{"rendered", p.excerpt}}},
                         {"meta", {{"strURL", p.strURL}}}});
    }
    return QByteArray::fromStdString(items.dump());
}

// A posts tab of its own, talking to the site, with the home screen's parts
// recorded.
struct TabFixture {
    // The tab gets plain pointers to these members, so they are declared before it: members are
    // destroyed in reverse order, and the tab therefore goes first while the network manager and
    // both controllers still exist.
    QNetworkAccessManager network;
    TextController address;
    TextController note;
    QStringList opened;        // addresses handed to onOpenInBrowser
    bool openAnswer = true;
    QList<int> moves;          // tab changes asked for
    std::unique_ptr<WpPostsTab> tab;

    // The first fetch is already under way when this returns, so a test has to set the site's feed
    // answer before it builds the fixture.
    explicit TabFixture(const QString& site, QSize size = QSize(480, 640))
    {
        WpPostsTab::Deps deps;
        deps.addressController = &address;
        deps.noteTextController = &note;
        deps.onOpenInBrowser = [this](const QString& a) {
            opened << a;
            return openAnswer;
        };
        deps.moveToTab = [this](int index) { moves << index; };
        deps.network = &network;
        deps.settings.siteBaseUrl = site;
        tab = std::make_unique<WpPostsTab>(deps);
        tab->resize(size);
        tab->show();
    }

    // Checks only that the phase has left waiting, whether the fetch ended in a list or a message.
    // It can be called straight after refreshPosts() because that call puts the tab back into
    // waiting before it returns.
    bool settled(int timeoutMs = 15000)
    {
        return kestrova::test::waitUntil([this]() { return tab->state()->phase() != Phase::waiting; }, timeoutMs);
    }
};

// Which of its three contents the tab shows; exactly one must be visible.
QString showing(const WpPostsTab& tab)
{
    // Every visible part is collected instead of stopping at the first. Two parts at once give a
    // text joined by " + " and no part gives an empty text, so either case fails the comparison in
    // the calling test.
    QStringList on;
    if (tab.progressIndicator()->isVisibleTo(&tab))
        on << QStringLiteral("progress");
    if (tab.messageLabel()->isVisibleTo(&tab))
        on << QStringLiteral("message: ") + tab.messageLabel()->text();
    if (tab.listArea()->isVisibleTo(&tab))
        on << QStringLiteral("list of %1").arg(tab.cards().size());
    return on.join(QStringLiteral(" + "));
}

// The part to read is passed as a pointer to a PostCard method, for example &PostCard::titleBlock,
// so one helper serves the address, title and excerpt. The result keeps the order of the cards.
QStringList texts(const QList<PostCard*>& cards, PlainTextBlock* (PostCard::*part)() const)
{
    QStringList out;
    for (PostCard* c : cards)
        out << (c->*part)()->text();
    return out;
}

// A click in the middle of the first line of a text block.
void clickText(PlainTextBlock* block, int x = 4)
{
    // Half a line advance down is the middle of the first line: with 16 px lines the click lands
    // at y = 8. The small default x keeps it on the text even when the line is short.
    QTest::mouseClick(block, Qt::LeftButton, {}, QPoint(x, block->lineAdvance() / 2));
}

// Qt counts 120 angle units per wheel notch, and a positive value turns the wheel upwards. The
// pixel delta is left empty, as with an ordinary mouse wheel. sendEvent() delivers the event
// before it returns.
void sendWheel(QWidget* viewport, int angleY)
{
    const QPointF pos(viewport->width() / 2.0, 20);
    QWheelEvent e(pos, viewport->mapToGlobal(pos), QPoint(), QPoint(0, angleY), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &e);
}

// Plays a whole left-button drag as press, four even moves and release. With dy = 120 the pointer
// starts at y = 20 and moves to 50, 80, 110 and 140, so the last move has already covered the full
// distance when the release comes. The moves carry NoButton as their cause but LeftButton as held,
// which is how Qt describes a drag.
void sendDrag(QWidget* viewport, int dy)
{
    const QPointF from(viewport->width() / 2.0, 20);
    const QPointF to = from + QPointF(0, dy);
    QMouseEvent press(QEvent::MouseButtonPress, from, viewport->mapToGlobal(from), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(viewport, &press);
    for (int step = 1; step <= 4; ++step) {
        const QPointF at = from + QPointF(0, dy * step / 4.0);
        QMouseEvent move(QEvent::MouseMove, at, viewport->mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
    }
    QMouseEvent release(QEvent::MouseButtonRelease, to, viewport->mapToGlobal(to), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(viewport, &release);
}

} // namespace

// QtTest runs the private slots in the order declared here and uses a slot ending in _data to fill
// the table of its namesake. Each test that needs a feed creates its own DemoSite, so no answer
// set in one test reaches the next.
class TestPostsTab : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void outcomes_data();
    void outcomes();
    void cardsShowDecodedPlainText();
    void longExcerptEndsInEllipsisOnItsTenthLine();
    void aFeedPastTheCapIsCutAndSaysSo();
    void scheduledPostsShowTheirDateInTheLocalesForm_data();
    void scheduledPostsShowTheirDateInTheLocalesForm();
    void tapOnAddressOpensThePostInTheBrowserTab();
    void refusedAddressKeepsThePostsTab_data();
    void refusedAddressKeepsThePostsTab();
    void refreshShowsProgressUntilTheNewFetchEnds();
    void refreshGestures_data();
    void refreshGestures();
    void replacedFetchIsIgnored_data();
    void replacedFetchIsIgnored();
    void eachVisitFetchesAgain();
};

void TestPostsTab::outcomes_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("shown");
    const QString error = QStringLiteral("message: Fehler beim Abruf der Daten");
    QTest::newRow("500") << 500 << QByteArray("kaputt") << error;
    // The body is the same valid empty list as in the "empty list" row, so only the status makes
    // the difference: 201 must give the error, 200 the message that nothing was found.
    QTest::newRow("201 is no success") << 201 << QByteArray("[]") << error;
    QTest::newRow("not JSON") << 200 << QByteArray("<html></html>") << error;
    // The title is a bare string where the feed has an object with "rendered". One such item turns
    // the whole answer into an error.
    QTest::newRow("a bad item") << 200 << QByteArray(R"([{"title":"nur Text"}])") << error;
    QTest::newRow("empty list") << 200 << QByteArray("[]") << QStringLiteral("message: Keine Beiträge gefunden.");
    QTest::newRow("two posts") << 200 << feedBody({{"https://a.de/", "A", "a"}, {"https://b.de/", "B", "b"}})
                               << QStringLiteral("list of 2");
}

void TestPostsTab::outcomes()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, shown);
    DemoSite site;
    // The 400 ms delay has to outlast the 150 ms wait below, otherwise the second check for the
    // progress indicator could meet an answer that has already arrived.
    site.setFeedAnswer(HookAnswer(status, body).delayed(400));
    // Created before the tab, so that it also records what the tab logs while it is being built
    // and starts its fetch.
    DebugLogCapture log;
    TabFixture f(site.baseUrl());
    // The progress indicator stays while the answer is on its way.
    QCOMPARE(showing(*f.tab), QStringLiteral("progress"));
    QVERIFY(f.tab->progressIndicator()->isSpinning());
    QTest::qWait(150);
    QCOMPARE(showing(*f.tab), QStringLiteral("progress"));
    QVERIFY(f.settled());
    QCOMPARE(showing(*f.tab), shown);
    QVERIFY(!f.tab->progressIndicator()->isSpinning());
    QCOMPARE(f.tab->messageLabel()->textFormat(), Qt::PlainText);
    // Failures are shown, not logged.
    QCOMPARE(log.lines(), QStringList());
    // The result is optional. QVERIFY leaves the test when no request was recorded, so the
    // dereference after it is reached only with a value.
    const auto request = site.lastFeedRequest();
    QVERIFY(request);
    QCOMPARE(request->target, QStringLiteral("/wp-json/wp/v2/posts?_embed&per_page=30"));
}

void TestPostsTab::cardsShowDecodedPlainText()
{
    DemoSite site;   // its own posts, newest first
    TabFixture f(site.baseUrl());
    QVERIFY(f.settled());
    QCOMPARE(showing(*f.tab), QStringLiteral("list of 5"));
    const QList<PostCard*> cards = f.tab->cards();
    const QString base = site.baseUrl();
    QCOMPARE(texts(cards, &PostCard::addressLine),
             (QStringList{base + "/list/", "https://www.example.de/seite", base + "/welcome", base + "/list/",
                          base + "/welcome"}));
    QCOMPARE(texts(cards, &PostCard::titleBlock),
             (QStringList{"Grüße aus Köln - Übersicht", "Beitrag ohne Meta", "Mehrzeiliger Auszug",
                          "Markup im Titel: <em>betont</em> & \"zitiert\u201d - ok", "Willkommen auf der Demo-Seite"}));
    // Entities have become characters, but "<br>" remains as literal text: the excerpts are
    // decoded without being rendered.
    QCOMPARE(texts(cards, &PostCard::excerptBlock),
             (QStringList{"Schöne Grüße: äöü ÄÖÜ ß.", "Die Adresse steht nur im Slug.",
                          "Erste Zeile<br>zweite Zeile<br>dritte Zeile ...",
                          "Ein Beitrag, dessen Titel Auszeichnungen und Entitäten enthält ..",
                          "Diese Seite dient Kestrova\u2019s Tests - ohne Netz."}));
    // Tags are shown as they stand, not rendered.
    QCOMPARE(cards[3]->titleBlock()->displayedLines().join(QLatin1Char(' ')), cards[3]->titleBlock()->text());

    PostCard* card = cards[0];
    QCOMPARE(card->addressLine()->textColor(), FixedColors::link());
    QCOMPARE(card->addressLine()->lineAdvance(), 16);   // line height 1.0 of 16 px
    QVERIFY(card->addressLine()->isClickable());
    QVERIFY(!card->titleBlock()->isClickable());
    QVERIFY(!card->excerptBlock()->isClickable());
    for (PlainTextBlock* b : {card->titleBlock(), card->excerptBlock()}) {
        // The value is read as ARGB, so 0xCF is the alpha, 207 of 255. fromRgba() keeps that
        // alpha, whereas a QColor built directly from the number would be opaque and the
        // comparison would fail.
        QCOMPARE(b->textColor(), QColor::fromRgba(0xCF6F0083));
        QCOMPARE(b->font().family(), QStringLiteral("Hind"));
        QCOMPARE(b->font().pixelSize(), 16);
    }
    // The card's own colour and the space around the list and below each card.
    const QImage image = card->grab().toImage();
    // The sample is taken 3 pixels from the right edge at half height. The position comes from the
    // image and not from the card, because a grabbed image is measured in device pixels.
    QCOMPARE(image.pixelColor(image.width() - 3, image.height() / 2), FixedColors::card());
    QCOMPARE(card->geometry().topLeft(), QPoint(10, 10));
    // QRect::bottom() is the last row inside the card, so + 1 is the first row below it and + 2
    // the gap. A card at top 10 with height 100 has bottom 109, and the next one starts at 112.
    QCOMPARE(cards[1]->geometry().top(), card->geometry().bottom() + 1 + 2);
}

void TestPostsTab::aFeedPastTheCapIsCutAndSaysSo()
{
    // A site that ignores per_page: the tab lists the first posts only and
    // says how many it left out.
    std::vector<FeedPost> many;
    // The titles carry their index from T0 to T999, so the title of the last card shows that the
    // list holds the first posts in feed order and where it was cut.
    for (int i = 0; i < 1000; ++i)
        many.push_back({"https://a.de/" + std::to_string(i), "T" + std::to_string(i), "e"});
    DemoSite site;
    site.setFeedAnswer(HookAnswer(200, feedBody(many)));
    TabFixture f(site.baseUrl());
    QVERIFY(f.settled());
    QCOMPARE(showing(*f.tab), QStringLiteral("list of %1").arg(kMaxListedPosts));
    // Titles count from 0, so with 300 cards the last one is T299.
    QCOMPARE(f.tab->cards().last()->titleBlock()->text(), QStringLiteral("T%1").arg(kMaxListedPosts - 1));
    QLabel* note = f.tab->cutNote();
    QVERIFY(note->isVisibleTo(f.tab.get()));
    // The numbers 300 and 700 are written out here, while the checks above use kMaxListedPosts.
    // Changing the cap means changing this text too.
    QCOMPARE(note->text(), QStringLiteral("Die Liste zeigt die ersten 300 Beiträge; 700 weitere der Seite sind ausgelassen."));
    // Positions are final only after the layout has run, so this check is repeated until the note
    // lies below the last card.
    QTRY_VERIFY(note->geometry().top() > f.tab->cards().last()->geometry().bottom());

    // A feed within the cap shows no such note.
    site.setFeedAnswer(HookAnswer(200, feedBody({{"https://a.de/", "A", "a"}})));
    f.tab->state()->refreshPosts();
    QVERIFY(f.settled());
    QCOMPARE(showing(*f.tab), QStringLiteral("list of 1"));
    QVERIFY(!note->isVisibleTo(f.tab.get()));
}

void TestPostsTab::scheduledPostsShowTheirDateInTheLocalesForm_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("shown");
    // QtTest stores a plain C string as a QString when it is streamed into a row, so these
    // literals fit the QString columns.
    QTest::newRow("German") << "de_DE" << "Geplant für 18.12.2026 09:05";
    QTest::newRow("English (US)") << "en_US" << "Geplant für 12/18/2026 9:05 AM";
}

void TestPostsTab::scheduledPostsShowTheirDateInTheLocalesForm()
{
    QFETCH(QString, locale);
    QFETCH(QString, shown);
    // A default-constructed QLocale is a copy of the current default, kept here so that it can be
    // put back.
    const QLocale before;
    QLocale::setDefault(QLocale(locale));
    WpPostDetails details;
    details.status = QStringLiteral("future");
    // The date is made in local time and stored as UTC, so the text must be converted back to
    // local time to read 09:05. The expected rows therefore hold in whatever time zone the test
    // runs.
    details.date = QDateTime(QDate(2026, 12, 18), QTime(9, 5), Qt::LocalTime).toUTC();
    // Qt's locale data may put a narrow space before AM.
    const QString text = PostCard::statusText(details).replace(QChar(0x202f), QLatin1Char(' '));
    // Restored before the comparison, because a failing QCOMPARE returns at once and would leave
    // the changed locale to the tests that follow.
    QLocale::setDefault(before);
    QCOMPARE(text, shown);
}

void TestPostsTab::longExcerptEndsInEllipsisOnItsTenthLine()
{
    QStringList words;
    // Numbered words make the cut visible: the first line must begin with Wort0, and Wort299 must
    // be missing from the ten lines shown.
    for (int i = 0; i < 300; ++i)
        words << QStringLiteral("Wort%1").arg(i);
    const std::string longText = "<p>" + words.join(QLatin1Char(' ')).toStdString() + "</p>\n";
    DemoSite site;
    site.setFeedAnswer(HookAnswer(200, feedBody({{"https://a.de/", "Lang", longText}, {"https://b.de/", "Kurz", "kurz"}})));
    TabFixture f(site.baseUrl(), QSize(360, 640));
    QVERIFY(f.settled());
    // Line breaks depend on the width of the block, so the test waits until the layout has given
    // the excerpt a real width before it reads the lines.
    QTRY_VERIFY(f.tab->cards().size() == 2 && f.tab->cards()[0]->excerptBlock()->width() > 100);

    PlainTextBlock* excerpt = f.tab->cards()[0]->excerptBlock();
    const QStringList lines = excerpt->displayedLines();
    QCOMPARE(lines.size(), 10);
    QVERIFY(excerpt->isElided());
    QVERIFY2(lines.last().endsWith(QChar(0x2026)), qPrintable(lines.last()));
    QVERIFY(!lines.join(QLatin1Char(' ')).contains(QLatin1String("Wort299")));
    // The block takes up exactly the ten visible lines, so the hidden rest of the text leaves no
    // empty space in the card.
    QCOMPARE(excerpt->height(), 10 * excerpt->lineAdvance());
    // The lines before the cut are whole lines of the text.
    QVERIFY(lines.first().startsWith(QLatin1String("Wort0 Wort1")));

    PlainTextBlock* shortOne = f.tab->cards()[1]->excerptBlock();
    QCOMPARE(shortOne->displayedLines(), QStringList{QStringLiteral("kurz")});
    QVERIFY(!shortOne->isElided());
}

void TestPostsTab::tapOnAddressOpensThePostInTheBrowserTab()
{
    DemoSite site;
    StateFixture f(site.baseUrl());
    f.state->initState();
    MyHomePage page(f.state.get());
    page.resize(700, 800);
    page.show();
    FakeWebView& web = f.web();
    // Drops the loads made while the page started up, so that the later checks see only what the
    // clicks cause.
    web.loads.clear();
    QTest::keyClicks(page.noteField(), QStringLiteral("meine Bemerkung"));

    page.tabBar()->setCurrentIndex(2);
    // Switching to index 2 has just created this page. The QPointer turns null when the tab is
    // deleted, which the end of this test waits for.
    QPointer<WpPostsTab> tab = qobject_cast<WpPostsTab*>(page.transientPage());
    QVERIFY(tab);
    QVERIFY(kestrova::test::waitUntil([&]() { return tab->state()->phase() == Phase::list; }, 15000));
    PostCard* card = tab->cards()[2];   // the post whose excerpt has line breaks
    const QString address = site.baseUrl() + QStringLiteral("/welcome");
    QCOMPARE(card->addressLine()->text(), address);

    // Only the address text reacts: not the title, not the space beside the address.
    clickText(card->titleBlock());
    // This point is 20 pixels to the right of the address text but still on its line, so it tells
    // a click on the text from a click on the block.
    clickText(card->addressLine(), card->addressLine()->textRect().right() + 20);
    QCOMPARE(page.currentTab(), 2);
    QVERIFY(web.loads.isEmpty());
    QCOMPARE(f.state->noteTextController.text(), QStringLiteral("meine Bemerkung"));

    clickText(card->addressLine());
    QCOMPARE(page.currentTab(), 0);
    QCOMPARE(page.addressField()->text(), address);
    // The excerpt of the post has replaced the typed remark, which the two clicks beside the
    // address had left alone.
    QCOMPARE(page.noteField()->toPlainText(), QStringLiteral("Erste Zeile<br>zweite Zeile<br>dritte Zeile ..."));
    QCOMPARE(web.loads, QList<QUrl>{QUrl(address)});
    QVERIFY(!page.transientPage());
    QTRY_VERIFY(!tab);   // the posts tab is gone once it left the view
    // Once the view reports the page start, the field shows what it reports.
    web.pageStarted(address + QStringLiteral("?weitergeleitet"));
    QCOMPARE(page.addressField()->text(), address + QStringLiteral("?weitergeleitet"));
    // The history holds only the address the view reported. The tapped address, without the
    // suffix, has left no entry of its own.
    QCOMPARE(f.state->addressHistory(), QStringList{address + QStringLiteral("?weitergeleitet")});
}

void TestPostsTab::refusedAddressKeepsThePostsTab_data()
{
    QTest::addColumn<QByteArray>("strURL");
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("tap");   // an empty address leaves nothing to tap: call the operation
    QTest::newRow("no scheme") << QByteArray("www-example-de-seite") << "www.example.de/seite" << true;
    QTest::newRow("not a valid URL") << QByteArray("http-[kaputt") << "http://[kaputt" << true;
    QTest::newRow("script") << QByteArray("javascript:alert(1)") << "javascript:alert(1)" << true;
    QTest::newRow("empty") << QByteArray("") << "" << false;
}

void TestPostsTab::refusedAddressKeepsThePostsTab()
{
    QFETCH(QByteArray, strURL);
    QFETCH(QString, address);
    QFETCH(bool, tap);
    DemoSite site;
    site.setFeedAnswer(HookAnswer(200, feedBody({{strURL.toStdString(), "T", "<p>Auszug &amp; mehr</p>\n"}})));
    StateFixture f(site.baseUrl());
    f.state->initState();
    MyHomePage page(f.state.get());
    page.resize(700, 800);
    page.show();
    FakeWebView& web = f.web();
    web.loads.clear();
    // Both fields start with a known text, so the checks can tell that they were overwritten, also
    // in the "empty" row, where the address must go from "vorher" to nothing.
    f.state->addressController.setText(QStringLiteral("vorher"));
    f.state->noteTextController.setText(QStringLiteral("vorher"));

    page.tabBar()->setCurrentIndex(2);
    auto* tab = qobject_cast<WpPostsTab*>(page.transientPage());
    QVERIFY(kestrova::test::waitUntil([&]() { return tab->state()->phase() == Phase::list; }, 15000));
    // Cleared after the list has loaded, so that the single line expected below can come only from
    // the refused address.
    f.log.clear();
    if (tap)
        clickText(tab->cards()[0]->addressLine());
    else
        tab->state()->openPostInBrowseTab(tab->state()->posts()[0]);

    // The address and note are filled in even though the address is refused. What does not happen
    // is the load and the change of tab.
    QCOMPARE(f.state->addressController.text(), address);
    QCOMPARE(f.state->noteTextController.text(), QStringLiteral("Auszug & mehr"));
    QVERIFY(web.loads.isEmpty());
    QCOMPARE(page.currentTab(), 2);
    QCOMPARE(page.transientPage(), tab);
    QCOMPARE(f.log.lines().size(), 1);
    QVERIFY(f.log.lines()[0].startsWith(QLatin1String("Uncaught error in onOpenInBrowser: ")));
    QVERIFY(f.messages.shown.isEmpty());
}

void TestPostsTab::refreshShowsProgressUntilTheNewFetchEnds()
{
    DemoSite site;
    TabFixture f(site.baseUrl());
    QVERIFY(f.settled());
    QCOMPARE(showing(*f.tab), QStringLiteral("list of 5"));
    // The new answer must be set before the refresh is asked for, and its 500 ms delay must exceed
    // the 200 ms wait during which the progress indicator is checked.
    site.setFeedAnswer(HookAnswer(200, feedBody({{"https://neu.de/", "Neu", "neu"}})).delayed(500));
    f.tab->state()->refreshPosts();   // returns before the fetch ends
    QVERIFY(!f.tab->state()->futurePosts().isFinished());
    QCOMPARE(showing(*f.tab), QStringLiteral("progress"));
    QTest::qWait(200);
    QCOMPARE(showing(*f.tab), QStringLiteral("progress"));
    QVERIFY(f.settled());
    QCOMPARE(showing(*f.tab), QStringLiteral("list of 1"));
    QCOMPARE(f.tab->cards()[0]->addressLine()->text(), QStringLiteral("https://neu.de/"));
}

// Gestures on the list (and F5) that refresh or leave it be. `scrolledTo`
// first scrolls the list down by that much.
void TestPostsTab::refreshGestures_data()
{
    QTest::addColumn<int>("scrolledTo");
    QTest::addColumn<int>("wheelNotches");   // upwards, in quick succession
    QTest::addColumn<int>("drag");           // pixels downwards
    QTest::addColumn<bool>("f5");
    QTest::addColumn<bool>("refreshes");
    QTest::newRow("wheel past the top") << 0 << 3 << 0 << false << true;
    QTest::newRow("one wheel notch") << 0 << 1 << 0 << false << false;
    // Six notches are twice what refreshes from the top, yet here they must not: the first ones
    // scroll the list up 40 pixels, and the rest of the same quick turn still counts as scrolling.
    QTest::newRow("wheel that scrolled the list first") << 40 << 6 << 0 << false << false;
    // Together with the next row this brackets the distance needed: 120 pixels refresh, 60 do not.
    QTest::newRow("drag down from the top") << 0 << 0 << 120 << false << true;
    QTest::newRow("short drag") << 0 << 0 << 60 << false << false;
    QTest::newRow("drag while scrolled") << 40 << 0 << 120 << false << false;
    QTest::newRow("F5") << 0 << 0 << 0 << true << true;
}

void TestPostsTab::refreshGestures()
{
    QFETCH(int, scrolledTo);
    QFETCH(int, wheelNotches);
    QFETCH(int, drag);
    QFETCH(bool, f5);
    QFETCH(bool, refreshes);
    DemoSite site;
    TabFixture f(site.baseUrl(), QSize(400, 260));   // too small for all cards: the list scrolls
    QVERIFY(QTest::qWaitForWindowActive(f.tab.get()));
    QVERIFY(f.settled());
    QScrollBar* bar = f.tab->listArea()->verticalScrollBar();
    // A scroll bar limits its value to its maximum. With a range of 40 or less the rows that
    // scroll to 40 would not start where they claim to.
    QVERIFY(bar->maximum() > 40);
    bar->setValue(scrolledTo);
    QWidget* viewport = f.tab->listArea()->viewport();

    for (int i = 0; i < wheelNotches; ++i)
        sendWheel(viewport, 120);
    if (drag)
        sendDrag(viewport, drag);
    if (f5)
        QTest::keyClick(f.tab.get(), Qt::Key_F5);

    // A refresh stores a new fetch, still under way.
    QCOMPARE(!f.tab->state()->futurePosts().isFinished(), refreshes);
    QCOMPARE(showing(*f.tab), refreshes ? QStringLiteral("progress") : QStringLiteral("list of 5"));
}

void TestPostsTab::replacedFetchIsIgnored_data()
{
    QTest::addColumn<int>("oldDelay");
    QTest::addColumn<int>("newDelay");
    // The old answer ends while the new one is still about three seconds away, so the progress
    // indicator must stay. In the other row the new answer is shown first, and the late old one
    // must not replace it.
    QTest::newRow("old answer comes first") << 200 << 3000;
    QTest::newRow("old answer comes last") << 2000 << 0;
}

void TestPostsTab::replacedFetchIsIgnored()
{
    QFETCH(int, oldDelay);
    QFETCH(int, newDelay);
    DemoSite site;
    // The old answer has one post and the new one none, so the final text tells which of the two
    // fetches the tab has used.
    site.setFeedAnswer(HookAnswer(200, feedBody({{"https://alt.de/", "Alt", "alt"}})).delayed(oldDelay));
    TabFixture f(site.baseUrl());
    // Copies of a QFuture share one result, so this copy still follows the old fetch after
    // refreshPosts() has put a new one in its place.
    const QFuture<WpPostList> old = f.tab->state()->futurePosts();
    QTRY_VERIFY_WITH_TIMEOUT(site.lastFeedRequest().has_value(), 10000);   // the old request has its answer

    site.setFeedAnswer(HookAnswer(200, "[]").delayed(newDelay));
    f.tab->state()->refreshPosts();
    const QFuture<WpPostList> fresh = f.tab->state()->futurePosts();
    QVERIFY(waitForFuture(old));
    // The future can be finished before the tab has handled the signal for it. Running the event
    // loop for a moment gives a wrongly accepted old answer the chance to appear.
    QTest::qWait(50);
    if (!fresh.isFinished())
        QCOMPARE(showing(*f.tab), QStringLiteral("progress"));
    QVERIFY(waitForFuture(fresh));
    QVERIFY(f.settled());
    QTest::qWait(50);
    QCOMPARE(showing(*f.tab), QStringLiteral("message: Keine Beiträge gefunden."));
}

void TestPostsTab::eachVisitFetchesAgain()
{
    DemoSite site;
    StateFixture f(site.baseUrl());
    f.state->initState();
    MyHomePage page(f.state.get());
    page.resize(700, 800);
    page.show();
    QVERIFY(QTest::qWaitForWindowActive(&page));
    // Goes to another tab first, because setting a tab bar to the index it already has emits no
    // signal and would make no new posts tab.
    auto visit = [&](int from) {
        page.tabBar()->setCurrentIndex(from);
        page.tabBar()->setCurrentIndex(2);
        return qobject_cast<WpPostsTab*>(page.transientPage());
    };

    site.setFeedAnswer(HookAnswer(500, "nein"));
    QPointer<WpPostsTab> tab = visit(0);
    QVERIFY(kestrova::test::waitUntil([&]() { return tab->state()->phase() != Phase::waiting; }, 15000));
    QCOMPARE(showing(*tab), QStringLiteral("message: Fehler beim Abruf der Daten"));
    // The error offers a retry, by button and by F5; both fetch anew.
    QVERIFY(tab->retryButton()->isVisibleTo(tab));
    QCOMPARE(tab->retryButton()->text(), QStringLiteral("Erneut versuchen"));
    for (const bool byKey : {true, false}) {
        if (byKey)
            QTest::keyClick(&page, Qt::Key_F5);
        else
            tab->retryButton()->click();
        // Checked right after the key or click, without waiting: the retry has to leave the error
        // state at once. This also keeps the wait below from ending on the old error.
        QCOMPARE(tab->state()->phase(), Phase::waiting);
        QVERIFY(kestrova::test::waitUntil([&]() { return tab->state()->phase() != Phase::waiting; }, 15000));
        QCOMPARE(showing(*tab), QStringLiteral("message: Fehler beim Abruf der Daten"));
    }

    site.clearFeedAnswer();
    QPointer<WpPostsTab> second = visit(1);
    QVERIFY(second && second != tab);
    QCOMPARE(showing(*second), QStringLiteral("progress"));
    QVERIFY(kestrova::test::waitUntil([&]() { return second->state()->phase() != Phase::waiting; }, 15000));
    QCOMPARE(showing(*second), QStringLiteral("list of 5"));
    // The page drops a posts tab when it leaves the view, but the object may be deleted a little
    // later, hence the repeated check.
    QTRY_VERIFY(!tab);

    // Leaving while a fetch is under way: the discarded tab hears nothing of it.
    site.setFeedAnswer(HookAnswer(200, "[]").delayed(300));
    QPointer<WpPostsTab> third = visit(3);
    // This copy outlives the tab. Waiting on it further down makes sure that the answer really
    // arrives after the tab is gone, so that a late call into the deleted tab would happen within
    // this test.
    const QFuture<WpPostList> pending = third->state()->futurePosts();
    page.tabBar()->setCurrentIndex(0);
    QTRY_VERIFY(!third);
    QVERIFY(waitForFuture(pending));
    QTest::qWait(50);

    // A new visit after the abandoned fetch must still work in full and show the answer of its own
    // fetch.
    QPointer<WpPostsTab> fourth = visit(0);
    QVERIFY(kestrova::test::waitUntil([&]() { return fourth->state()->phase() != Phase::waiting; }, 15000));
    QCOMPARE(showing(*fourth), QStringLiteral("message: Keine Beiträge gefunden."));
}

QTEST_MAIN(TestPostsTab)
#include "tst_posts_tab.moc"
