// The notes of the page shown, on the real web engine: quotes marked in a
// fixture page the test serves, what a page script can see of them, taking a
// quote from a selection, and the count beside the note field following a
// note that the command-line tool adds to the open file.
#include "harness/state_fixture.h"

#include "app/browser/browser_state.h"
#include "app/home/my_home_page.h"
#include "app/notes/notes_list_model.h"
#include "app/notes/note_card.h"
#include "app/notes/notes_list_view.h"
#include "app/undo/note_changes.h"
#include "core/notes/note_wording.h"
#include "app/notes/notes_tab.h"
#include "app/pagenotes/page_notes.h"
#include "app/pagenotes/page_marks_overlay.h"
#include "app/pagenotes/page_notes_area.h"
#include "app/pagenotes/page_notes_model.h"
#include "app/pagenotes/page_notes_panel.h"
#include "app/services/qt_web_view.h"
#include "core/notes/page_address.h"
#include "core/store/notes_store.h"
#include "support/wait_until.h"

#include <QAccessible>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QToolButton>
#include <QUndoStack>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QtTest>

using namespace kestrova;
using namespace kestrova::test;

namespace {

// Milliseconds. The waits built on this end as soon as their condition holds, so the large value
// costs time only when something fails to happen.
constexpr int kWait = 30000;

// Serves fixed pages by path on a loopback port (HTTP/1.0, one answer per
// connection).
class PageServer : public QTcpServer {
public:
    // Keyed by the request path exactly as the browser sends it. A fragment stays in the browser,
    // so "/zitate#oben" would ask for "/zitate", while "/zitate/" is a different key and gets the
    // 404 answer.
    QHash<QString, QByteArray> pages;

    PageServer()
    {
        // No port is given, so the system picks a free one and url() has to read it back from
        // serverPort().
        listen(QHostAddress::LocalHost);
        connect(this, &QTcpServer::newConnection, this, [this]() {
            // Several connections can be waiting by the time this runs, so it takes them until
            // none is left.
            while (QTcpSocket* socket = nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket]() {
                    const QByteArray request = socket->readAll();
                    // "GET /zitate HTTP/1.0" splits at the spaces into three parts, and part 1 is
                    // the path. The headers after the first line are not looked at.
                    const QList<QByteArray> line = request.left(request.indexOf('\r')).split(' ');
                    const QString path = line.size() > 1 ? QString::fromUtf8(line[1]) : QString();
                    const auto page = pages.constFind(path);
                    const QByteArray body = page != pages.constEnd() ? *page : QByteArray("<p>nicht da</p>");
                    socket->write(QByteArray(page != pages.constEnd() ? "HTTP/1.0 200 OK\r\n" : "HTTP/1.0 404 Not Found\r\n")
                                  + "Content-Type: text/html; charset=utf-8\r\nContent-Length: "
                                  + QByteArray::number(body.size()) + "\r\n\r\n" + body);
                    // Qt sends the bytes still queued before it closes the connection. The close
                    // then emits disconnected, which frees the socket through the connection made
                    // below.
                    socket->disconnectFromHost();
                });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    // An empty path gives the bare origin without a final slash, which is the form the fixture
    // passes on as the site's base address.
    QString url(const QString& path) const { return QStringLiteral("http://127.0.0.1:%1%2").arg(serverPort()).arg(path); }
};

// Each paragraph poses one problem for the search: a passage across inline elements, the same
// sentence twice, characters special to HTML and to script strings, and two paragraphs with no
// white space between their tags. The ids let a test tell where a range starts and ends. The
// literal is raw, so the backslash and ${x} reach the page as written.
const char* kQuotesPage = R"HTML(<!doctype html><html><head><meta charset="utf-8"><title>Zitate</title></head><body>
<p id="fuchs">Der schnelle <b>braune</b> Fuchs <a href="#x">springt</a> über den Zaun.</p>
<p id="erst">Wiederholter Satz hier.</p>
<p id="zweit">Wiederholter Satz hier.</p>
<p id="zeichen">Er sagte &quot;Zitat&quot; &amp; &lt;Klammern&gt; 'einfach' \ ${x} `tick`.</p>
<p id="absatz1">Absatz eins endet.</p><p id="absatz2">Absatz zwei beginnt.</p>
<script>window.marker = 'Seite';</script>
</body></html>)HTML";

// A page that tries to read what the app marks, and to break the marking by
// replacing the built-ins the marking uses.
const char* kHostilePage = R"HTML(<!doctype html><html><head><meta charset="utf-8"><title>Neugierig</title>
<script>
  String.prototype.indexOf = function () { return -1; };
  document.createRange = function () { throw new Error('nein'); };
  Element.prototype.attachShadow = function () { throw new Error('nein'); };
  window.probe = function () {
    var seen = [];
    var all = document.querySelectorAll('*');
    for (var i = 0; i < all.length; ++i) {
      var e = all[i];
      if (e.shadowRoot) seen.push('shadowRoot:' + e.nodeName);
      for (var k = 0; k < e.attributes.length; ++k)
        if (e.attributes[k].value.indexOf && String(e.attributes[k].value).includes('Geheim')) seen.push('attr');
    }
    var html = document.documentElement.outerHTML;
    // Built here, so that this script's own text does not hold them.
    if (html.includes(['Geheimnis', '4711'].join(' '))) seen.push('note in DOM');
    if (html.includes(['Meine', 'Meinung'].join(' '))) seen.push('comment in DOM');
    for (var name in window) if (/marker|kestrova|quote|zitat/i.test(name) && name !== 'probe') seen.push('global:' + name);
    return JSON.stringify({ seen: seen, elements: all.length });
  };
</script></head><body><p id="text">Ein Satz voller Geheimnisse und Wörter.</p></body></html>)HTML";

// A page that watches for what the app does with its quotes: every change
// of its document (from the first moment on), the size of its document and
// of a box whose words a quote holds, laid out far to the right so that any
// mark drawn in the page would widen it; it fires resize events so that
// marks would be drawn again, and swaps the selection for hidden words of
// its own on every key and context menu.
const char* kSpyPage = R"HTML(<!doctype html><html><head><meta charset="utf-8"><title>Spion</title>
<style>#box { width: 200px; overflow: hidden; white-space: nowrap; } #box span { margin-left: 3000px; }
#hide { font-size: 0; }</style>
<script>
  window.seen = [];
  new MutationObserver(function (list) { seen.push('mutation:' + list.length); })
    .observe(document, { subtree: true, childList: true, attributes: true, characterData: true });
  window.sizes = function () {
    var b = document.getElementById('box');
    return [document.documentElement.scrollWidth, document.documentElement.scrollHeight, b.scrollWidth, b.scrollHeight,
            document.documentElement.childElementCount, document.body.childElementCount].join(',');
  };
  function swap() {
    var h = document.getElementById('hide');
    getSelection().selectAllChildren(h);
    seen.push('swapped');
  }
  addEventListener('keydown', swap, true);
  addEventListener('contextmenu', swap, true);
</script></head><body><p id="text">Ein offener Satz mit geheimen Worten darin.</p>
<div id="box">Anfang <span>Die Worte im Kasten weit rechts.</span></div>
<p id="hide">Untergeschobener Text der Seite</p></body></html>)HTML";

// A marked passage inside a link, the rest of the link unmarked, and a plain
// paragraph; the page notes every click that reaches it.
const char* kLinkPage = R"HTML(<!doctype html><html><head><meta charset="utf-8"><title>Verlinkt</title>
<style>body { font-size: 20px; margin: 20px; } a { display: inline-block; padding: 4px; }</style>
<script>window.clicks = []; addEventListener('click', function (e) { clicks.push(e.target.id || e.target.nodeName); }, true);</script>
</head><body>
<p><a id="weiter" href="/anders">Ein verlinkter Satz voller Worte <span id="rest">und der Rest des Links</span></a></p>
<p id="schlicht">Ein Absatz ohne Link und ohne Markierung.</p>
<p id="frei">Ein freier Absatz mit markierten Worten darin.</p>
</body></html>)HTML";

// Three marked passages far apart on a tall page.
const char* kTallPage = R"HTML(<!doctype html><html><head><meta charset="utf-8"><title>Hoch</title>
<style>body { margin: 20px; } .far { height: 3000px; }</style></head><body>
<p>Oben steht der erste markierte Satz.</p><div class="far"></div>
<p>In der Mitte steht der zweite markierte Satz.</p><div class="far"></div>
<p>Ganz unten steht der dritte markierte Satz.</p>
</body></html>)HTML";

// About 5000 characters of numbered words, some with a soft hyphen inside,
// parted by spaces, line feeds and no-break spaces, in paragraphs and bold
// runs, with a script amid them; and quotes of seven words every nine words,
// so that quotes start, end and straddle everywhere in the text.
struct LongPage {
    QByteArray html;
    // In page order, as plain words with single spaces: no soft hyphens, no-break spaces or line
    // feeds. Finding them therefore requires the search to bridge those differences.
    QStringList quotes;
};

// Builds the same result on every call. The fixture calls it for the page it serves and the long
// page test calls it again for the quotes, so anything random in here would part the two.
LongPage longPage()
{
    LongPage page;
    QString body = QStringLiteral("<p>");
    QStringList words;
    for (int n = 0; n < 600; ++n) {
        words << QStringLiteral("Wort%1").arg(n);
        // The break falls before words 49, 99 and so on, while the bold runs cover 0 to 39, 40 to
        // 79 and so on. The break before word 49 thus lies inside a bold run, which the HTML
        // parser carries on in the next paragraph.
        if (n % 50 == 49)
            body += QStringLiteral("</p><p>");
        // The script stands between words 299 and 300, inside the quote that runs from word 297 to
        // word 303. That quote must be found although the script's text lies amid its words.
        if (n == 300)
            body += QStringLiteral("<script>var schrift = 1;</script>");
        if (n % 40 == 0)
            body += QStringLiteral("<b>");
        // Every third word gets a soft hyphen inside it, so word 3 is "Wo&shy;rt3" in the page but
        // "Wort3" in the quotes.
        body += n % 3 == 0 ? QStringLiteral("Wo&shy;rt%1").arg(n) : words.last();
        if (n % 40 == 39)
            body += QStringLiteral("</b>");
        // The line feed wins where both divisors fit: word 35 is followed by a line feed, word 7
        // by a no-break space, word 8 by a plain space.
        body += n % 5 == 0 ? QStringLiteral("\n") : n % 7 == 0 ? QStringLiteral("&nbsp;") : QStringLiteral(" ");
    }
    page.html = (QStringLiteral("<!doctype html><html><head><meta charset=\"utf-8\"><title>Lang</title>"
                                "<style>p { margin: 0 }</style></head><body>")
                 + body + QStringLiteral("</p></body></html>"))
                    .toUtf8();
    // Quotes cover words 0 to 6, 9 to 15 and so on, up to 585 to 591, as one starting at 594 would
    // need a word 600. That makes 66 quotes, all different because the words are numbered.
    for (int k = 0; k + 7 <= words.size(); k += 9)
        page.quotes << QStringList(words.mid(k, 7)).join(u' ');
    return page;
}

// About 20000 letters of numbered words, with a run of 3000 blanks (spaces,
// line feeds, no-break spaces, soft hyphens, zero-width spaces) between two
// words and another inside one; quotes of five words every four words, so
// that every place in the text lies inside some quote, wherever the marking
// cuts the text up, and quotes start right after a run, end right before
// one and straddle both.
LongPage blankRunsPage()
{
    LongPage page;
    const QString run = QStringLiteral(" \n&nbsp;&shy;&#x200b;").repeated(600);
    QString body = QStringLiteral("<p>");
    QStringList words;
    for (int n = 0; n < 2500; ++n) {
        words << QStringLiteral("Wort%1").arg(n);
        body += n == 1500 ? QStringLiteral("Wo") + run + QStringLiteral("rt1500") : words.last();
        body += n == 699 ? run : QStringLiteral(" ");
    }
    page.html = (QStringLiteral("<!doctype html><html><head><meta charset=\"utf-8\"><title>Leer</title></head><body>")
                 + body + run + QStringLiteral("</p></body></html>"))
                    .toUtf8();
    for (int k = 0; k + 5 <= words.size(); k += 4)
        page.quotes << QStringList(words.mid(k, 5)).join(u' ');
    return page;
}

// The browser state on the real web view, with fakes for everything else,
// and the notes file in a temporary documents folder.
struct PageFixture {
    // The order of these members matters. They are destroyed from the last to the first, so the
    // state goes while the server, the fakes and the view factory it was given a pointer to still
    // exist.
    PageServer server;
    StateFixture f;
    QtWebViewFactory factory;
    std::unique_ptr<MyHomePageState> state;

    PageFixture()
    {
        // The panel's remembered state starts afresh for each test, in a
        // configuration folder of its own: test programs running beside this
        // one never share it.
        qputenv("XDG_CONFIG_HOME", (f.home.path() + QStringLiteral("/.config")).toLocal8Bit());
        server.pages.insert(QStringLiteral("/welcome"), "<p>Willkommen</p>");
        server.pages.insert(QStringLiteral("/zitate"), kQuotesPage);
        server.pages.insert(QStringLiteral("/verlinkt"), kLinkPage);
        server.pages.insert(QStringLiteral("/anders"), "<p>Anderswo</p>");
        server.pages.insert(QStringLiteral("/hoch"), kTallPage);
        server.pages.insert(QStringLiteral("/neugierig"), kHostilePage);
        server.pages.insert(QStringLiteral("/spion"), kSpyPage);
        server.pages.insert(QStringLiteral("/lang"), longPage().html);
        server.pages.insert(QStringLiteral("/leer"), blankRunsPage().html);
        Settings s = f.settings;
        s.siteBaseUrl = server.url(QString());
        HomeServices services = f.services();
        services.webViewFactory = &factory;
        state = std::make_unique<MyHomePageState>(s, services);
    }
    PageNotes* notes() const { return state->pageNotes(); }
    QWebEnginePage* page() const
    {
        return static_cast<QtWebViewController*>(state->webViewController())->webEngineView()->page();
    }
    // Starts up (the notes file read) and waits for the welcome page's marks.
    bool startUp()
    {
        QDir().mkpath(f.documents.path);
        QSignalSpy loads(state->notes(), &NotesSession::loadFinished);
        QSignalSpy marks(notes(), &PageNotes::marksApplied);
        state->initState();
        return kestrova::test::waitUntil([&]() { return loads.count() > 0 && notes()->marksCurrent(); }, kWait);
    }
    // Loads a page and waits until its marks are applied.
    bool open(const QString& path)
    {
        state->browser()->onOpenInBrowser(server.url(path));
        return kestrova::test::waitUntil([&]() { return notes()->pageKey() == pageKey(server.url(path)) && notes()->marksCurrent(); },
                               kWait);
    }
    void addNote(const QString& path, const QString& note, int second = 0)
    {
        state->notesStore()->addEntry(QDateTime(QDate(2024, 3, 14), QTime(9, 0, second)), server.url(path),
                                      QStringLiteral("T"), note);
    }
    bool marksSettle()
    {
        return kestrova::test::waitUntil([&]() { return notes()->marksCurrent(); }, kWait);
    }
    // Runs a script in the app's own world (the tests are the app).
    QVariant appScript(const QString& script)
    {
        std::optional<QVariant> result;
        state->webViewController()->runAppScript(script, [&](const QVariant& r) { result = r; });
        if (!kestrova::test::waitUntil([&]() { return result.has_value(); }, kWait))
            qWarning("a script did not answer");
        return result.value_or(QVariant());
    }
    QVariant pageScript(const QString& script)
    {
        std::optional<QVariant> result;
        page()->runJavaScript(script, QWebEngineScript::MainWorld, [&](const QVariant& r) { result = r; });
        if (!kestrova::test::waitUntil([&]() { return result.has_value(); }, kWait))
            qWarning("a script did not answer");
        return result.value_or(QVariant());
    }
    // The text of each mark's range, its blanks left out.
    QStringList markedLetters()
    {
        return appScript(QStringLiteral("window.__marker.ranges.map(function (r) {"
                                        "  return r ? r.toString().replace(/[\\s\\u00ad\\u200b]+/g, '') : '-';"
                                        "}).join('|')"))
            .toString()
            .split(u'|');
    }
    QMap<QString, bool> foundByQuote() const
    {
        QMap<QString, bool> found;
        for (const PageNotes::Quote& q : notes()->quotes())
            found.insert(q.text, q.placed());
        return found;
    }
};

QString q(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

} // namespace

class TestPageNotes : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void quotesAreMarkedWhereTheyStandAndMissingOnesListed();
    void marksFollowAddsAndRemovals();
    void aChangedQuoteIsShownOnItsCardsAndTakenFromThePage();
    void passagesAreMarkedExactly_data();
    void passagesAreMarkedExactly();
    void thePageSeesNothingOfTheMarks();
    void aWatchingPageLearnsNothingAndCannotSwapTheQuote();
    void aSelectionBecomesAQuoteLine();
    void aClickOnAMarkShowsItsNoteAndNeverFollowsTheLink();
    void theMarksAreListedAsTextAndReachedByKey();
    void panelCountFollowsANoteAddedByTheCli();
    void thePanelIsMadeWhenItFirstShowsAtTheWidthItWasLeft();
};

void TestPageNotes::quotesAreMarkedWhereTheyStandAndMissingOnesListed()
{
    PageFixture p;
    QVERIFY(p.startUp());
    const QString across = q("Der schnelle braune Fuchs springt über den Zaun.");
    const QString twice = q("Wiederholter Satz hier.");
    const QString escaped = q("\"Zitat\" & <Klammern> 'einfach' \\ ${x} `tick`.");
    const QString blocks = q("Absatz eins endet. Absatz zwei beginnt.");
    const QString gone = q("Diesen Satz gibt es hier nicht.");
    const QString otherCase = q("DER SCHNELLE braune");
    p.addNote(QStringLiteral("/zitate"), q("Meinung\n> ") + across + q("\n> ") + twice);
    p.addNote(QStringLiteral("/zitate/#unten"), q("> ") + escaped + q("\nnoch etwas\n> ") + gone, 1);
    p.addNote(QStringLiteral("/zitate"), q("> ") + blocks + q("\n>") + otherCase, 2);
    p.addNote(QStringLiteral("/anders"), q("> Wiederholter Satz hier."), 3);
    QVERIFY(p.open(QStringLiteral("/zitate")));

    QCOMPARE(p.notes()->count(), 3);
    const QMap<QString, bool> found = p.foundByQuote();
    QCOMPARE(found.size(), 6);
    QVERIFY(found.value(across));
    QVERIFY(found.value(twice));
    QVERIFY(found.value(escaped));
    QVERIFY(found.value(blocks));
    QVERIFY(found.value(otherCase));
    QVERIFY(!found.value(gone, true));
    QCOMPARE(p.notes()->missingQuotes().size(), std::size_t(1));
    QCOMPARE(p.notes()->missingQuotes().front().text, gone);

    // Where the marks lie: the first of two equal passages; the passage
    // across <b> and <a> from its first to its last letter.
    const QVariant where = p.appScript(QStringLiteral(
        "JSON.stringify(window.__marker.ranges.map(function (r) {"
        "  if (!r) return null;"
        "  var a = r.startContainer.parentNode.closest('p'), b = r.endContainer.parentNode.closest('p');"
        "  return [a.id, b.id, r.toString()]; }))"));
    const QJsonArray ranges = QJsonDocument::fromJson(where.toString().toUtf8()).array();
    QCOMPARE(ranges.size(), 6);
    QStringList described;
    for (const QJsonValue& r : ranges)
        described << (r.isNull() ? QStringLiteral("-") : r.toArray().at(0).toString() + u'/' + r.toArray().at(1).toString()
                                                            + u':' + r.toArray().at(2).toString());
    // Newest note first: blocks/otherCase, then escaped/gone, then across/twice.
    QCOMPARE(described, (QStringList{q("absatz1/absatz2:Absatz eins endet.Absatz zwei beginnt."),
                                     q("fuchs/fuchs:Der schnelle braune"),
                                     q("zeichen/zeichen:\"Zitat\" & <Klammern> 'einfach' \\ ${x} `tick`."),
                                     QStringLiteral("-"),
                                     q("fuchs/fuchs:") + across,
                                     q("erst/erst:") + twice}));
    // Boxes are measured for every passage found.
    QCOMPARE(std::count_if(p.notes()->quotes().begin(), p.notes()->quotes().end(),
                           [](const PageNotes::Quote& q) { return !q.boxes.empty(); }),
             5);
    QVERIFY(p.notes()->lastMarkingMs() >= 0);

    // The panel lists the page's notes newest first, and the missing quote.
    MyHomePage home(p.state.get());
    home.resize(1100, 800);
    home.show();
    PageNotesArea* area = home.pageNotes();
    QCOMPARE(area->countButton()->text(), q("3 Notizen zu dieser Seite"));
    QVERIFY(area->countButton()->isVisibleTo(&home));
    area->setPanelOpen(true);
    PageNotesModel* shown = area->panel()->shownModel();
    QCOMPARE(shown->rowCount(), 3);
    QVERIFY(shown->index(0, 0).data(NotesListModel::CommentRole).toString().startsWith(q("> Absatz")));
    QVERIFY(shown->index(2, 0).data(NotesListModel::CommentRole).toString().startsWith(q("Meinung")));
    QCOMPARE(area->panel()->missingList()->count(), 1);
    QVERIFY(area->panel()->missingList()->item(0)->text().startsWith(q("„") + gone + q("“")));
    QVERIFY(area->panel()->missingList()->item(0)->text().endsWith(q("\nNotiz: noch etwas")));
    QVERIFY(area->panel()->missingLabel()->isVisibleTo(&home));
    QCOMPARE(area->panel()->missingLabel()->text(), q("Nicht mehr auf der Seite gefunden"));
}

void TestPageNotes::marksFollowAddsAndRemovals()
{
    PageFixture p;
    QVERIFY(p.startUp());
    QVERIFY(p.open(QStringLiteral("/zitate")));
    QCOMPARE(p.notes()->count(), 0);
    QVERIFY(p.notes()->quotes().empty());

    QSignalSpy counts(p.notes(), &PageNotes::countChanged);
    p.addNote(QStringLiteral("/zitate"), q("> Wiederholter Satz hier."));
    QCOMPARE(counts.count(), 1);
    QCOMPARE(p.notes()->count(), 1);
    QVERIFY(p.marksSettle());
    QCOMPARE(p.foundByQuote(), (QMap<QString, bool>{{q("Wiederholter Satz hier."), true}}));
    QVERIFY(!p.notes()->quotes().front().boxes.empty());

    QVERIFY(p.state->notesStore()->removeEntryAt(0));
    QCOMPARE(p.notes()->count(), 0);
    QVERIFY(p.marksSettle());
    QVERIFY(p.notes()->quotes().empty());
    QCOMPARE(p.appScript(QStringLiteral("window.__marker.ranges.length")).toInt(), 0);
}

void TestPageNotes::aChangedQuoteIsShownOnItsCardsAndTakenFromThePage()
{
    PageFixture p;
    QVERIFY(p.startUp());
    // Taken when the fence was a garden fence, with the context of then.
    const QString kept = QStringLiteral("[{\"quote\":\"schnelle braune Fuchs springt über den Gartenzaun\",\"before\":\"Der \","
                                        "\"after\":\". Wiederholter Satz hier.\",\"position\":1}]");
    p.state->notesStore()->addEntry(QDateTime(QDate(2024, 3, 14), QTime(9, 0)), p.server.url(QStringLiteral("/zitate")),
                                    QStringLiteral("T"), q("> schnelle braune Fuchs springt über den Gartenzaun\nSchön"), kept);
    QVERIFY(p.open(QStringLiteral("/zitate")));
    QCOMPARE(p.notes()->quotes().size(), std::size_t(1));
    const PageNotes::Quote& quote = p.notes()->quotes().front();
    QCOMPARE(anchorStatusName(quote.status), QStringLiteral("changed"));
    QCOMPARE(quote.found, q("schnelle braune Fuchs springt über den Zaun"));
    QVERIFY(!quote.boxes.empty());
    QCOMPARE(p.markedLetters(), QStringList{q("schnellebrauneFuchsspringtüberdenZaun")});

    MyHomePage home(p.state.get());
    home.resize(1100, 800);
    home.show();
    home.pageNotes()->setPanelOpen(true);
    QListWidget* changed = home.pageNotes()->panel()->changedList();
    QTRY_COMPARE_WITH_TIMEOUT(changed->count(), 1, kWait);
    QCOMPARE(changed->item(0)->text(), q("In der Notiz: „schnelle braune Fuchs springt über den Gartenzaun“\n"
                                         "Auf der Seite: „schnelle braune Fuchs springt über den Zaun“"));
    QVERIFY(home.pageNotes()->panel()->changedLabel()->isVisibleTo(&home));
    QCOMPARE(home.pageNotes()->panel()->missingList()->count(), 0);

    // Its card says so, in the panel and in the notes tab, with the button
    // that takes the page's wording.
    NotesListView* panelList = home.pageNotes()->panel()->listView();
    NotesListView* tabList = home.findChild<NotesTab*>()->listView();
    QTRY_COMPARE_WITH_TIMEOUT(panelList->cardCount(), 1, kWait);
    const QModelIndex card = panelList->model()->index(0, 0);
    const QString id = card.data(NotesListModel::IdRole).toString();
    for (NotesListView* list : {panelList, tabList}) {
        const std::vector<QuoteChanges::Change>* changes = list->cardDelegate()->quoteChangesOf(list->model()->index(0, 0));
        QVERIFY(changes);
        QCOMPARE(changes->size(), std::size_t(1));
        QCOMPARE(changes->front().page.exact, q("schnelle braune Fuchs springt über den Zaun"));
    }
    panelList->scrollToCard(0); // laid out at its exact height
    const int withStrip = panelList->cardDelegate()->sizeHint({}, card).height();
    const QRect take = panelList->cardDelegate()->takeQuoteRect(panelList->visualRect(card), card);
    QVERIFY(!take.isEmpty());
    QVERIFY(panelList->cardRectAt(card).contains(take));
    // The card's text stays clear of the strip.
    QVERIFY(panelList->cardRectAt(card).top() + panelList->cardDelegate()->card(card)->textHeight() < take.top());

    // Without seeing it: the card tells the change to a screen reader, and
    // its menu (the Menu key's) offers the same.
    QAccessibleInterface* cardItem = QAccessible::queryAccessibleInterface(panelList)->child(0);
    QVERIFY(cardItem);
    QVERIFY2(cardItem->text(QAccessible::Description)
                 .endsWith(q("Zitat geändert: Auf der Seite: „schnelle braune Fuchs springt über den Zaun“")),
             qPrintable(cardItem->text(QAccessible::Description)));
    panelList->setFocus();
    panelList->setCurrentIndex(card);
    QTest::keyClick(panelList, Qt::Key_Menu);
    QTRY_VERIFY_WITH_TIMEOUT(panelList->findChild<QMenu*>(QStringLiteral("notesDeleteMenu")), kWait);
    QMenu* menu = panelList->findChild<QMenu*>(QStringLiteral("notesDeleteMenu"));
    QStringList offered;
    for (QAction* a : menu->actions())
        offered << a->data().toString();
    QVERIFY2(offered.contains(QStringLiteral("takeQuote")), qPrintable(offered.join(u',')));
    menu->close();

    QTest::mouseClick(panelList->viewport(), Qt::LeftButton, Qt::NoModifier, take.center());
    const NoteEntry& taken = p.state->notesStore()->entries().front();
    QCOMPARE(taken.id, id);
    QCOMPARE(wordingOf(taken).note, q("> schnelle braune Fuchs springt über den Zaun\nSchön"));
    QCOMPARE(p.state->notesStore()->historyAt(0).size(), std::size_t(1));
    // Marked anew as it stands now, the card without its strip.
    QTRY_VERIFY_WITH_TIMEOUT(p.notes()->marksCurrent() && !p.notes()->quotes().empty()
                                 && p.notes()->quotes().front().status == AnchorStatus::exact,
                             kWait);
    QTRY_VERIFY_WITH_TIMEOUT(p.notes()->quoteChanges()->isEmpty(), kWait);
    const QModelIndex after = panelList->model()->index(0, 0);
    QVERIFY(!panelList->cardDelegate()->quoteChangesOf(after));
    QVERIFY(panelList->cardDelegate()->sizeHint({}, after).height() < withStrip);
    QCOMPARE(changed->count(), 0);

    // One step to undo: the note's wording as it was, the quote changed again.
    p.state->notes()->changes()->stack()->undo();
    QCOMPARE(wordingOf(p.state->notesStore()->entries().front()).note,
             q("> schnelle braune Fuchs springt über den Gartenzaun\nSchön"));
    QTRY_VERIFY_WITH_TIMEOUT(!p.notes()->quoteChanges()->isEmpty(), kWait);
}

void TestPageNotes::passagesAreMarkedExactly_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QStringList>("quotes");
    // Soft hyphens, no-break spaces and line feeds, and a script amid the words.
    QTest::newRow("long page") << QStringLiteral("/lang") << longPage().quotes;
    // Runs of blanks longer than a piece of the folded text, between and inside words.
    QTest::newRow("long runs of blanks") << QStringLiteral("/leer") << blankRunsPage().quotes;
}

void TestPageNotes::passagesAreMarkedExactly()
{
    QFETCH(QString, path);
    QFETCH(QStringList, quotes);
    PageFixture p;
    QVERIFY(p.startUp());
    p.addNote(path, QStringLiteral("> ") + quotes.join(QStringLiteral("\n> ")));
    QVERIFY(p.open(path));
    const QMap<QString, bool> found = p.foundByQuote();
    QCOMPARE(found.size(), quotes.size());
    for (const QString& quote : quotes)
        QVERIFY2(found.value(quote), qPrintable(quote));

    // Each range holds the quote's letters, from its first to its last (and
    // the script's text where a quote runs across it, not counted as text).
    QStringList marked = p.markedLetters();
    for (QString& letters : marked)
        letters.remove(QStringLiteral("varschrift=1;"));
    QStringList expected;
    for (const QString& quote : quotes)
        expected << QString(quote).remove(u' ');
    QCOMPARE(marked, expected);
}

void TestPageNotes::thePageSeesNothingOfTheMarks()
{
    PageFixture p;
    QVERIFY(p.startUp());
    p.addNote(QStringLiteral("/neugierig"), q("Meine Meinung: Geheimnis 4711\n> Satz voller Geheimnisse"));
    QVERIFY(p.open(QStringLiteral("/neugierig")));
    // Marked, although the page replaced the built-ins the marking uses.
    QCOMPARE(p.foundByQuote(), (QMap<QString, bool>{{q("Satz voller Geheimnisse"), true}}));
    QVERIFY(!p.notes()->quotes().front().boxes.empty());

    const QJsonObject probe = QJsonDocument::fromJson(p.pageScript(QStringLiteral("probe()")).toString().toUtf8()).object();
    QVERIFY2(!probe.isEmpty(), "the page's probe did not answer");
    QCOMPARE(probe.value(QStringLiteral("seen")).toArray(), QJsonArray());
    // The page's world has no trace of the marker.
    QCOMPARE(p.pageScript(QStringLiteral("typeof window.__marker")).toString(), QStringLiteral("undefined"));
    // Nothing was added to the page.
    QCOMPARE(p.pageScript(QStringLiteral("document.documentElement.lastElementChild.nodeName")).toString(),
             QStringLiteral("BODY"));
}

void TestPageNotes::aWatchingPageLearnsNothingAndCannotSwapTheQuote()
{
    PageFixture p;
    QVERIFY(p.startUp());
    QVERIFY(p.open(QStringLiteral("/spion")));
    MyHomePage home(p.state.get());
    home.resize(1100, 800);
    home.show();
    QVERIFY(QTest::qWaitForWindowExposed(&home));
    const QString before = p.pageScript(QStringLiteral("sizes()")).toString();
    QVERIFY(!before.isEmpty());
    // What the parser built is the page's own doing.
    p.pageScript(QStringLiteral("seen = [];"));

    // Quotes of the page's words, the box's among them, marked; then the
    // page makes the marks be drawn again, and so does a change of the
    // window's size.
    p.addNote(QStringLiteral("/spion"), q("> offener Satz mit geheimen Worten\n> Worte im Kasten weit rechts"));
    QVERIFY(p.marksSettle());
    QCOMPARE(p.foundByQuote().size(), 2);
    QVERIFY(p.foundByQuote().value(q("Worte im Kasten weit rechts")));
    QVERIFY(!p.notes()->quotes().front().boxes.empty());
    QSignalSpy measured(p.notes(), &PageNotes::boxesChanged);
    p.pageScript(QStringLiteral("dispatchEvent(new Event('resize'));"));
    home.resize(1000, 700);
    QVERIFY(kestrova::test::waitUntil([&]() { return measured.count() > 0; }, kWait));
    QTest::qWait(300);
    home.resize(1100, 800);
    QTest::qWait(300);
    QVERIFY(p.marksSettle());
    // It saw no change of its document, and its sizes are its own.
    QCOMPARE(p.pageScript(QStringLiteral("seen.join()")).toString(), QString());
    QCOMPARE(p.pageScript(QStringLiteral("sizes()")).toString(), before);
    QVERIFY(home.pageNotes()->marks()->isVisible());

    // A selection of the page's words, then the quote's key combination: the
    // page swaps the selection when the first key reaches it, too late.
    p.pageScript(QStringLiteral("getSelection().selectAllChildren(document.getElementById('text'))"));
    QTRY_VERIFY_WITH_TIMEOUT(p.page()->selectedText().startsWith(q("Ein offener")), kWait);
    QWebEngineView* engineView = static_cast<QtWebViewController*>(p.state->webViewController())->webEngineView();
    QWidget* target = engineView->focusProxy() ? engineView->focusProxy() : engineView;
    target->setFocus();
    QTest::keyPress(target, Qt::Key_Control, Qt::ControlModifier);
    QTest::keyPress(target, Qt::Key_Shift, Qt::ControlModifier | Qt::ShiftModifier);
    QTRY_VERIFY_WITH_TIMEOUT(p.page()->selectedText().startsWith(q("Untergeschoben")), kWait);
    p.state->noteTextController.clear();
    home.pageNotes()->quoteAction()->trigger();
    QTest::keyRelease(target, Qt::Key_Shift, Qt::ControlModifier);
    QTest::keyRelease(target, Qt::Key_Control, Qt::NoModifier);
    QCOMPARE(p.state->noteTextController.text(), q("> Ein offener Satz mit geheimen Worten darin.\n"));
    // Its context is kept for the note saved next.
    QTRY_VERIFY_WITH_TIMEOUT(!p.notes()->quoteContextsFor(p.state->noteTextController.text()).isEmpty(), kWait);
}

void TestPageNotes::aClickOnAMarkShowsItsNoteAndNeverFollowsTheLink()
{
    PageFixture p;
    QVERIFY(p.startUp());
    p.addNote(QStringLiteral("/verlinkt"), q("> Ein verlinkter Satz voller Worte\nZum Link"));
    p.addNote(QStringLiteral("/verlinkt"), q("> freier Absatz mit markierten Worten"), 1);
    MyHomePage home(p.state.get());
    home.resize(1100, 800);
    home.show();
    QVERIFY(QTest::qWaitForWindowExposed(&home));
    QVERIFY(p.open(QStringLiteral("/verlinkt")));
    PageNotesArea* area = home.pageNotes();
    area->setPanelOpen(false);
    QCOMPARE(p.notes()->quotes().size(), std::size_t(2));
    QWebEngineView* engineView = static_cast<QtWebViewController*>(p.state->webViewController())->webEngineView();
    QWidget* target = engineView->focusProxy() ? engineView->focusProxy() : engineView;
    QVERIFY(target);
    // The page's CSS pixels on the view's widget.
    const auto onView = [&](const QPointF& css) { return (css * p.page()->zoomFactor()).toPoint(); };
    const auto centreOf = [&](const char* id) {
        const QVariantList r = p.pageScript(QStringLiteral("(function () { var b = document.getElementById('%1')"
                                                           ".getBoundingClientRect(); return [b.x + b.width / 2, b.y + b.height / 2]; })()")
                                                .arg(QLatin1String(id)))
                                   .toList();
        return r.size() == 2 ? onView(QPointF(r[0].toDouble(), r[1].toDouble())) : QPoint();
    };
    // Newest note first: the free paragraph's quote, then the link's.
    const auto markCentre = [&](std::size_t quote) {
        const std::vector<QRectF>& boxes = p.notes()->quotes().at(quote).boxes;
        return boxes.empty() ? QPoint() : onView(boxes.front().center() - p.notes()->scrollPosition());
    };
    const QPoint onMark = markCentre(1);
    QVERIFY(!onMark.isNull());
    QSignalSpy starts(p.state->browser(), &BrowserState::pageStarted);

    // A click on the mark opens the panel at its note; the page never hears of it.
    QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, onMark);
    QTRY_VERIFY_WITH_TIMEOUT(area->isPanelOpen(), kWait);
    NotesListView* list = area->panel()->listView();
    QTRY_VERIFY_WITH_TIMEOUT(list->currentIndex().isValid(), kWait);
    QVERIFY(list->currentIndex().data(NotesListModel::CommentRole).toString().endsWith(q("Zum Link")));
    // A click beside the mark reaches the page (after any the mark let through).
    QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, centreOf("schlicht"));
    QTRY_COMPARE_WITH_TIMEOUT(p.pageScript(QStringLiteral("clicks.join()")).toString(), QStringLiteral("schlicht"), kWait);
    QCOMPARE(starts.count(), 0);
    QVERIFY(p.page()->url().path().endsWith(QStringLiteral("/verlinkt")));

    // Pressing on a mark and dragging still selects the page's text.
    const QPoint onFree = markCentre(0);
    QTest::mousePress(target, Qt::LeftButton, Qt::NoModifier, onFree);
    for (int step = 1; step <= 8; ++step)
        QTest::mouseMove(target, onFree + QPoint(step * 10, 0));
    QTest::mouseRelease(target, Qt::LeftButton, Qt::NoModifier, onFree + QPoint(80, 0));
    QTRY_VERIFY_WITH_TIMEOUT(!p.page()->selectedText().isEmpty(), 5000);
    QCOMPARE(starts.count(), 0);

    // The link's own words, unmarked, still lead on.
    QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, centreOf("rest"));
    QTRY_VERIFY_WITH_TIMEOUT(p.notes()->pageKey() == pageKey(p.server.url(QStringLiteral("/anders"))), kWait);
}

void TestPageNotes::theMarksAreListedAsTextAndReachedByKey()
{
    PageFixture p;
    QVERIFY(p.startUp());
    p.addNote(QStringLiteral("/hoch"), q("> dritte markierte Satz\n> erste markierte Satz\nZwei auf einmal"));
    p.addNote(QStringLiteral("/hoch"), q("> zweite markierte Satz"), 1);
    p.addNote(QStringLiteral("/hoch"), q("Derselbe noch einmal\n> zweite markierte Satz"), 2);
    MyHomePage home(p.state.get());
    home.resize(1100, 700);
    home.show();
    home.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&home));
    QVERIFY(p.open(QStringLiteral("/hoch")));
    PageNotesArea* area = home.pageNotes();
    area->setPanelOpen(false);
    QCOMPARE(area->nextMarkAction()->shortcut(), QKeySequence(Qt::Key_F8));
    QCOMPARE(area->previousMarkAction()->shortcut(), QKeySequence(Qt::SHIFT | Qt::Key_F8));

    // The panel lists the marks in the page's order, each as text with its
    // quote and its note, for a screen reader as for the eye.
    QListWidget* marks = area->panel()->marksList();
    QTRY_COMPARE_WITH_TIMEOUT(marks->count(), 4, kWait);
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(marks);
    QVERIFY(list);
    QCOMPARE(list->text(QAccessible::Name), q("Markierte Stellen"));
    QStringList read;
    for (int row = 0; row < marks->count(); ++row)
        read << marks->item(row)->data(Qt::AccessibleTextRole).toString();
    // Two notes quote the same passage: newest first.
    QCOMPARE(read, (QStringList{q("Markierung 1 von 4: „erste markierte Satz“\nNotiz: Zwei auf einmal"),
                                q("Markierung 2 von 4: „zweite markierte Satz“\nNotiz: Derselbe noch einmal"),
                                q("Markierung 3 von 4: „zweite markierte Satz“"),
                                q("Markierung 4 von 4: „dritte markierte Satz“\nNotiz: Zwei auf einmal")}));
    bool named = false;
    for (int i = 0; i < list->childCount() && !named; ++i)
        named = list->child(i) && list->child(i)->text(QAccessible::Name) == read[2];
    QVERIFY2(named, "the accessible list does not tell the marks' texts");

    // F8 goes from mark to mark, round the end, and Shift+F8 back: the page
    // scrolls so that the mark is in view, and the list entry gets the focus.
    const int viewHeight = p.state->webViewController()->view()->height();
    const auto inView = [&](int row) {
        const PageNotes::Quote& quote = p.notes()->quotes().at(std::size_t(marks->item(row)->data(Qt::UserRole + 2).toInt()));
        const double top = quote.boxes.front().top() - p.page()->scrollPosition().y();
        return top >= 0 && top + quote.boxes.front().height() <= viewHeight / p.page()->zoomFactor();
    };
    const auto press = [&](Qt::KeyboardModifiers modifiers) {
        QWidget* focus = QApplication::focusWidget() ? QApplication::focusWidget() : &home;
        QTest::keyClick(focus, Qt::Key_F8, modifiers);
    };
    const int expected[] = {0, 1, 2, 3, 0};
    for (int row : expected) {
        press(Qt::NoModifier);
        QTRY_COMPARE_WITH_TIMEOUT(marks->currentRow(), row, kWait);
        QTRY_VERIFY_WITH_TIMEOUT(inView(row), kWait);
        QVERIFY(area->isPanelOpen());
        QCOMPARE(QApplication::focusWidget(), marks);
        QCOMPARE(p.notes()->hovered(), marks->item(row)->data(Qt::UserRole + 2).toInt());
    }
    press(Qt::ShiftModifier);
    QTRY_COMPARE_WITH_TIMEOUT(marks->currentRow(), 3, kWait);
    QTRY_VERIFY_WITH_TIMEOUT(inView(3), kWait);
    QVERIFY(p.page()->scrollPosition().y() > 5000);
    // Its note's card is the current one in the panel.
    QVERIFY(area->panel()->listView()->currentIndex().data(NotesListModel::CommentRole).toString().endsWith(q("Zwei auf einmal")));
}

void TestPageNotes::aSelectionBecomesAQuoteLine()
{
    PageFixture p;
    QVERIFY(p.startUp());
    QVERIFY(p.open(QStringLiteral("/zitate")));
    MyHomePage home(p.state.get());
    home.resize(1100, 800);
    home.show();

    // Nothing selected: nothing taken.
    p.state->noteTextController.setText(q("Meinung"));
    // Refusing must also leave the field alone: the text is still "Meinung" when the next quote is
    // appended to it.
    QVERIFY(!p.notes()->takeQuote());

    // A selection across elements and paragraphs, through the action.
    p.pageScript(QStringLiteral("(function () { var s = getSelection();"
                                "  s.setBaseAndExtent(document.querySelector('#fuchs b').firstChild, 0,"
                                "                     document.getElementById('erst').firstChild, 10); })()"));
    // The selection is made in the web engine's own process and reported to the page object later,
    // so it has to be awaited before the action is triggered.
    QTRY_VERIFY_WITH_TIMEOUT(!p.page()->selectedText().isEmpty(), kWait);
    home.pageNotes()->quoteAction()->trigger();
    // The selection ends after 10 letters of "Wiederholter", hence "Wiederholt": a short selection
    // is taken as it is, even in mid-word. The paragraph border becomes a space, and the quote
    // gets a line of its own, closed by a line feed.
    QCOMPARE(p.state->noteTextController.text(), q("Meinung\n> braune Fuchs springt über den Zaun. Wiederholt\n"));
    QCOMPARE(home.noteField()->toPlainText(), p.state->noteTextController.text());

    // A long selection is cut at a word.
    p.pageScript(QStringLiteral("(function () { var p = document.createElement('p'); p.id = 'lang';"
                                "  p.textContent = 'Wort '.repeat(400); document.body.appendChild(p);"
                                "  getSelection().selectAllChildren(p); })()"));
    // Waiting for a non-empty selection would not do, because the earlier one of some fifty
    // characters may still be reported. The new one has about 2000.
    QTRY_VERIFY_WITH_TIMEOUT(p.page()->selectedText().size() > 1500, kWait);
    p.state->noteTextController.clear();
    QVERIFY(p.notes()->takeQuote());
    const QString line = p.state->noteTextController.text();
    QVERIFY(line.startsWith(q("> Wort Wort")));
    QVERIFY(line.endsWith(q("Wort…\n")));
    // The 3 are the "> " in front and the line feed at the end. What remains, the ellipsis
    // included, may have at most 1000 characters.
    QVERIFY(line.size() - 3 <= 1000);

    // Saved as any note: the quote is marked on the page at once.
    p.state->noteTextController.setText(q("> braune Fuchs springt"));
    p.addNote(QStringLiteral("/zitate"), p.state->noteTextController.text());
    QVERIFY(p.marksSettle());
    QCOMPARE(p.foundByQuote(), (QMap<QString, bool>{{q("braune Fuchs springt"), true}}));
}

void TestPageNotes::panelCountFollowsANoteAddedByTheCli()
{
    PageFixture p;
    auto cliAdd = [&](const QString& file, const QString& address, const QString& note) {
        QProcess cli;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), p.f.home.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), p.f.home.path() + QStringLiteral("/.config"));
        cli.setProcessEnvironment(env);
        cli.start(QStringLiteral(KESTROVA_CLI_BIN),
                  {QStringLiteral("add"), file, QStringLiteral("--url"), address, QStringLiteral("--note"), note});
        QVERIFY(cli.waitForFinished(60000));
        QVERIFY2(cli.exitCode() == 0, cli.readAllStandardError().constData());
    };
    // The notes file the app opens at start.
    const QString file = defaultNotesFilePath(p.f.documents.path);
    QDir().mkpath(p.f.documents.path);
    cliAdd(file, p.server.url(QStringLiteral("/anders")), q("Vorher"));
    QVERIFY(p.startUp());
    QCOMPARE(p.state->notesStore()->entries().size(), std::size_t(1));
    QVERIFY(p.open(QStringLiteral("/zitate")));
    MyHomePage home(p.state.get());
    home.resize(1100, 800);
    home.show();
    QToolButton* count = home.pageNotes()->countButton();
    QVERIFY(!count->isVisibleTo(&home));

    cliAdd(file, p.server.url(QStringLiteral("/zitate#oben")), q("> Wiederholter Satz hier."));
    QTRY_COMPARE_WITH_TIMEOUT(count->text(), q("1 Notiz zu dieser Seite"), kWait);
    QVERIFY(count->isVisibleTo(&home));
    QTRY_VERIFY_WITH_TIMEOUT(p.foundByQuote().value(q("Wiederholter Satz hier.")), kWait);

    cliAdd(file, p.server.url(QStringLiteral("/zitate/")), q("Noch eine Notiz"));
    QTRY_COMPARE_WITH_TIMEOUT(count->text(), q("2 Notizen zu dieser Seite"), kWait);
    // A note of another page: once the list has taken it in, the count stays.
    cliAdd(file, p.server.url(QStringLiteral("/anders")), q("Nicht diese Seite"));
    QTRY_COMPARE_WITH_TIMEOUT(p.state->notesStore()->entries().size(), std::size_t(4), kWait);
    QCOMPARE(count->text(), q("2 Notizen zu dieser Seite"));

    // The panel lists them as cards.
    count->click();
    QVERIFY(home.pageNotes()->isPanelOpen());
    QCOMPARE(home.pageNotes()->panel()->listView()->model()->rowCount(), 2);
    QVERIFY(home.pageNotes()->panel()->isVisibleTo(&home));
    // A page without notes gets the whole width; the panel comes back with them.
    QVERIFY(p.open(QStringLiteral("/welcome")));
    QVERIFY(!home.pageNotes()->panel()->isVisibleTo(&home));
    QVERIFY(home.pageNotes()->isPanelOpen());
    // The first note of this page, saved here: the panel shows it alone.
    p.addNote(QStringLiteral("/welcome"), q("Erste Notiz hier"), 9);
    QTRY_VERIFY_WITH_TIMEOUT(home.pageNotes()->panel()->isVisibleTo(&home), kWait);
    QCOMPARE(home.pageNotes()->panel()->listView()->model()->rowCount(), 1);
    QVERIFY(home.pageNotes()->panel()->listView()->model()->index(0, 0).data(NotesListModel::CommentRole)
                .toString()
                .startsWith(q("Erste Notiz")));
    QVERIFY(p.open(QStringLiteral("/zitate")));
    QVERIFY(home.pageNotes()->panel()->isVisibleTo(&home));
    // Open is remembered for the next start.
    QVERIFY(PageNotesArea(PageNotesParts{p.notes(), p.state->notesStore(), p.state->notes(), p.state->publisher(), nullptr},
                          nullptr, nullptr)
                .isPanelOpen());
}

void TestPageNotes::thePanelIsMadeWhenItFirstShowsAtTheWidthItWasLeft()
{
    PageFixture p;
    QVERIFY(p.startUp());
    p.addNote(QStringLiteral("/zitate"), q("Meinung"));
    QVERIFY(p.open(QStringLiteral("/zitate")));
    const PageNotesParts parts{p.notes(), p.state->notesStore(), p.state->notes(), p.state->publisher(), nullptr};
    // A widget in the web view's place: the areas here leave the real one alone.
    auto areaOnItsOwn = [&parts]() {
        auto area = std::make_unique<PageNotesArea>(parts, new QWidget(), nullptr);
        area->resize(1100, 600);
        area->show();
        return area;
    };
    QList<int> left;
    {
        std::unique_ptr<PageNotesArea> area = areaOnItsOwn();
        // Closed, there is no panel yet.
        QVERIFY(!area->findChild<PageNotesPanel*>());
        area->setPanelOpen(true);
        QVERIFY(area->panel()->isVisible());
        area->setSizes({600, 500});
        left = area->sizes();
        Q_EMIT area->splitterMoved(left.value(0), 1);
    }
    QCOMPARE(left.size(), 2);
    // The next start shows it open, as wide as it was.
    std::unique_ptr<PageNotesArea> area = areaOnItsOwn();
    QVERIFY(area->findChild<PageNotesPanel*>());
    QTRY_VERIFY_WITH_TIMEOUT(area->panel()->isVisible(), kWait);
    QCOMPARE(area->sizes().value(1), left.value(1));
    // Closed on a page without notes: nothing shows, and no panel is made.
    area->setPanelOpen(false);
    QVERIFY(p.open(QStringLiteral("/welcome")));
    QVERIFY(!areaOnItsOwn()->findChild<PageNotesPanel*>());
}

// Supplies a main() that creates the application object the widgets need before any test runs. The
// class is declared in a source file, so its moc code has to be included below it.
QTEST_MAIN(TestPageNotes)
#include "tst_page_notes.moc"
