// Sending a note entry to the site (sendePost) against the local demo site:
// the request as the site receives it, the log line and message bar for every
// status code, repeated presses, fallback texts, and the failures (shown when no answer
// came). The submission key never reaches the log or the screen.
#include "harness/state_fixture.h"
#include "support/demo_site.h"

#include "app/publish/post_composer.h"
#include "app/publish/publish_dialog.h"
#include "core/notes/notes_document.h"
#include "support/wait_until.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTextBrowser>

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QtTest>

using namespace kestrova;
using namespace kestrova::test;

namespace {

// Tests pass this one moment to both buildNoteEntry and noteEntryId, so they can work out an
// entry's id on their own and find the entry by it. Changing it for only one of the two calls
// would leave the id pointing at nothing.
const QDateTime kNow(QDate(2024, 3, 14), QTime(9, 5, 7));

// A state pointed at the site with the given settings (the fixture's own
// settings carry a dummy key).
std::unique_ptr<StateFixture> stateFor(const Settings& settings)
{
    auto f = std::make_unique<StateFixture>(settings.siteBaseUrl);
    f->settings = settings;
    // The state is built anew because the one the fixture made started from the fixture's own
    // settings. f->settings has to be assigned first, since the constructor is handed that member.
    f->state = std::make_unique<MyHomePageState>(f->settings, f->services());
    return f;
}

// Has to run before send() or composerFor(): the first looks an entry up by id, and the second
// takes front() of the entry list, which must not be empty.
void loadDocument(StateFixture& f, const QString& document)
{
    f.state->notesStore()->adoptDocument(document);
}

// Presses the button once and waits until the operation has ended (sent
// with an answer, or failed).
bool send(StateFixture& f, const QString& id, const QString& status)
{
    // Both spies are attached before the call, so a signal emitted while sendePost is still
    // running is counted too, for example when the id is unknown.
    QSignalSpy sent(f.state->publisher(), &Publisher::postSent);
    QSignalSpy failed(f.state->publisher(), &Publisher::postFailed);
    f.state->publisher()->sendePost(id, status);
    // The two counts are added because either signal ends the operation. True therefore says only
    // that it ended, not that the site accepted the entry; the callers read the outcome from the
    // log, the messages or a spy of their own.
    return kestrova::test::waitUntil([&]() { return sent.count() + failed.count() == 1; }, 15000);
}

// Looks for the key as a case-sensitive substring of each log line and each message text. The key
// must not be empty, because every string contains the empty string and the first line would count
// as a mention.
bool mentionsKey(const StateFixture& f, const QString& key)
{
    for (const QString& line : f.log.lines())
        if (line.contains(key))
            return true;
    for (const QString& text : f.messages.texts())
        if (text.contains(key))
            return true;
    return false;
}

// The body for the given texts, written by a JSON writer of its own.
QByteArray expectedBody(const QString& id, const QString& href, const QString& title, const QString& content,
                        const QString& status)
{
    // Qt writes a JSON array around the string and the brackets are then cut off: for the text a,
    // the array ["a"] loses its first and last byte and leaves "a" with its quotes. This gives
    // Qt's own escaping for a single value.
    auto str = [](const QString& s) { return QJsonDocument(QJsonArray{s}).toJson(QJsonDocument::Compact).mid(1).chopped(1); };
    // The object is joined by hand because the test compares bytes and so depends on member order,
    // while QJsonObject would sort the names. href goes in twice, as slug and as strURL.
    return "{\"title\":" + str(title) + ",\"content\":" + str(content) + ",\"status\":" + str(status)
        + ",\"slug\":" + str(href) + ",\"meta\":{\"strId\":" + str(id) + ",\"strURL\":" + str(href) + "}}";
}

} // namespace

// Qt Test runs the private slots in the order declared here, and a slot ending in _data supplies
// the rows for the slot of the same name. Each test makes its own DemoSite and its own state; what
// they have in common is the process environment and dataHome_.
class TestPublish : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void sendsTheEntryAsTheSiteReceivesIt();
    void everyStatusCodeIsShown_data();
    void everyStatusCodeIsShown();
    void twoQuickPressesSendTwoRequests();
    void missingPartsSendTheirFallbackTexts();
    void failuresAreLoggedAndTransportFailuresShown_data();
    void failuresAreLoggedAndTransportFailuresShown();
    void restKeepsOnePostAcrossRestarts();
    void restRefusalsAreExplained();
    void composeSchedulesAndStartsAgainFromTheSite();
    void composePublishesWithALinkAndExplainsRefusals();
    void dialogShowsThePreviewAndWhatTheUserMay();
    void dialogOffersTheNotesTags();
    void scheduleDateTakesTypedDigits_data();
    void scheduleDateTakesTypedDigits();

private:
    // Lives as long as the test object, so the tests that point XDG_DATA_HOME here share one
    // directory, which is removed at the end. Nothing resets the variable, so it also stays set
    // for the tests that run later.
    QTemporaryDir dataHome_;   // XDG_DATA_HOME: the post ids of the REST method
};

// Sends one entry three times, twice from one state and once from a fresh one. Only the first send
// may create a post (201); the others must update it (200), so the count stays at 1 while the
// status follows the last send.
void TestPublish::restKeepsOnePostAcrossRestarts()
{
    // Set before the state is made, so that the post ids are kept in the temporary directory and
    // not among the user's real data.
    qputenv("XDG_DATA_HOME", dataHome_.path().toUtf8());
    DemoSite site;
    const QString href = QStringLiteral("https://rest.example/");
    const QString document = buildNoteEntry(kNow, href, QStringLiteral("R"), QStringLiteral("r"));
    const QString id = noteEntryId(kNow, href);
    // Counts the stored posts that carry the entry's id in meta.strId. A result of 2 would mean
    // that a repeated send had made a second post.
    auto countOf = [&site, &id]() {
        int n = 0;
        for (const QVariantMap& p : site.storedPosts())
            if (p.value(QStringLiteral("meta")).toMap().value(QStringLiteral("strId")).toString() == id)
                ++n;
        return n;
    };
    // Gives the status of the first matching post, or an empty string if there is none. That is
    // unambiguous only while countOf() is 1, which is why the count is compared first each time.
    auto statusOf = [&site, &id]() {
        for (const QVariantMap& p : site.storedPosts())
            if (p.value(QStringLiteral("meta")).toMap().value(QStringLiteral("strId")).toString() == id)
                return p.value(QStringLiteral("status")).toString();
        return QString();
    };

    auto f = stateFor(site.restSettings());
    loadDocument(*f, document);
    QVERIFY(send(*f, id, QStringLiteral("publish")));
    QVERIFY(send(*f, id, QStringLiteral("draft")));
    QCOMPARE(f->messages.texts(), (QStringList{QStringLiteral("done: <201>."), QStringLiteral("done: <200>.")}));
    QCOMPARE(countOf(), 1);
    QCOMPARE(statusOf(), QStringLiteral("draft"));

    // A new run of the app: a new state finds the same post.
    auto again = stateFor(site.restSettings());
    loadDocument(*again, document);
    QVERIFY(send(*again, id, QStringLiteral("publish")));
    // The answer 200 is the proof that the new state knew the post: without the remembered id it
    // would have created another one and got 201.
    QCOMPARE(again->messages.texts(), QStringList{QStringLiteral("done: <200>.")});
    QCOMPARE(again->log.lines().last(), QStringLiteral("--> Post returned <200>;"));
    QCOMPARE(countOf(), 1);
    QCOMPARE(statusOf(), QStringLiteral("publish"));
    QVERIFY(!mentionsKey(*f, site.appPassword()));
    QVERIFY(!mentionsKey(*again, site.appPassword()));
}

// Tells two refusals apart: a wrong password for a valid user gives 401, while a subscriber who
// logs in correctly but lacks the right to publish gives 403. Each has its own hint behind the
// status.
void TestPublish::restRefusalsAreExplained()
{
    qputenv("XDG_DATA_HOME", dataHome_.path().toUtf8());
    DemoSite site;
    Settings wrong = site.restSettings();
    wrong.appPassword = QStringLiteral("nope nope nope nope nope nope");
    Settings subscriber = site.restSettings();
    subscriber.wpUser = site.subscriberUser();
    subscriber.appPassword = site.subscriberPassword();
    const struct {
        Settings settings;
        int status;
        QString hint;
    } cases[] = {
        {wrong, 401, QStringLiteral("Benutzername oder Anwendungspasswort sind falsch, oder der Server entfernt den "
                                    "Authorization-Header.")},
        {subscriber, 403, QStringLiteral("Dieser Benutzer darf keine Beiträge veröffentlichen.")},
    };
    for (const auto& c : cases) {
        auto f = stateFor(c.settings);
        loadDocument(*f, buildNoteEntry(kNow, QStringLiteral("https://a.de/"), QStringLiteral("A"), QStringLiteral("a")));
        QVERIFY(send(*f, noteEntryId(kNow, QStringLiteral("https://a.de/")), QStringLiteral("publish")));
        // arg() applies to the literal alone, as the call binds tighter than the plus sign, so the
        // hint is appended untouched. For the first case this gives "done: <401>. " followed by
        // its hint.
        QCOMPARE(f->messages.texts(), QStringList{QStringLiteral("done: <%1>. ").arg(c.status) + c.hint});
        QCOMPARE(f->log.lines().last(), QStringLiteral("--> Post returned <%1>;").arg(c.status));
        QVERIFY(!mentionsKey(*f, c.settings.appPassword));
    }
}

// Follows one entry from the notes document to the bytes the site receives, with a title, address,
// remark and key full of characters that an encoding step could alter.
void TestPublish::sendsTheEntryAsTheSiteReceivesIt()
{
    // 22 printable characters, among them a percent escape and quotation marks.
    const QString key = QStringLiteral("Ke%41y\"'<&>;,=?#{}[]|~");
    // Pins the length, so an editing slip in the escaped literal is noticed. If some step decoded
    // percent escapes, %41 would turn into A and the header comparison below would fail.
    QCOMPARE(key.size(), 22);
    DemoSite site(DemoSiteOptions().withKey(key));
    auto f = stateFor(site.settings());
    const QString href = QStringLiteral("https://www.grüße.de/seite?a=1&b=2");
    // A second entry, one minute later and placed first in the document, shows that the entry is
    // chosen by its id and not by its position.
    const QString other = buildNoteEntry(kNow.addSecs(60), QStringLiteral("https://anders.de/"),
                                         QStringLiteral("Anders"), QStringLiteral("nicht diese"));
    const QString entry = buildNoteEntry(kNow, href, QStringLiteral("Grüße \"Köln\" <b>"),
                                         QStringLiteral("Erste Zeile\nzweite Zeile"));
    loadDocument(*f, other + QLatin1Char('\n') + entry);
    const QString id = noteEntryId(kNow, href);

    QVERIFY(send(*f, id, QStringLiteral("publish")));

    const auto req = site.lastSubmission();
    // Stops the test here if the site received nothing, since req is dereferenced in the lines
    // that follow.
    QVERIFY(req);
    QCOMPARE(req->requestLine, QStringLiteral("POST /submit-post/submit-post.php HTTP/1.1"));
    QCOMPARE(req->headerValues("Content-Type"), QList<QByteArray>{"application/json; charset=utf-8"});
    QCOMPARE(req->headerValues("x-api-key"), QList<QByteArray>{site.key().toUtf8()});
    QVERIFY(req->headerIndex("Content-Type") < req->headerIndex("x-api-key"));
    // Compact UTF-8 JSON in member order; the title keeps its quotation marks
    // and the two-line remark arrives as one line.
    const QByteArray body = R"({"title":"\"Grüße \"Köln\" <b>\"","content":"Erste Zeile zweite Zeile",)"
                            R"("status":"publish","slug":"https://www.grüße.de/seite?a=1&b=2",)"
                            R"("meta":{"strId":")" + id.toUtf8() + R"(","strURL":"https://www.grüße.de/seite?a=1&b=2"}})";
    // Compared byte for byte. The title was handed to buildNoteEntry without outer quotation
    // marks, so the escaped ones at both ends come from the entry's own text. The angle brackets
    // and the & arrive as plain characters, not as HTML entities, and the umlauts in the slug are
    // not percent-encoded.
    QCOMPARE(req->body, body);

    QCOMPARE(f->log.lines(), (QStringList{QStringLiteral("Beitrag erfolgreich gesendet: Status 200, Beitrag 7"),
                                          QStringLiteral("--> Post returned <200>;")}));
    // The whole list is compared, so this also proves that a single message was shown. The 3 is
    // its display time; a failed send uses 4 instead.
    QCOMPARE(f->messages.shown, (QList<FakeMessageBar::Message>{{QStringLiteral("done: <200>."), 3}}));
    QVERIFY(!mentionsKey(*f, site.key()));
    // The notes list is only read.
    QCOMPARE(f->state->noteElements().size(), size_t(2));
}

void TestPublish::everyStatusCodeIsShown_data()
{
    QTest::addColumn<bool>("wrongKey");
    QTest::addColumn<int>("hookStatus");   // 0: the site's own answer
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("logStart");
    QTest::addColumn<QString>("message");
    const QString refused = QStringLiteral("Schlüssel abgelehnt.");
    // Here the site itself refuses, and the code from its answer appears in brackets in the log.
    // The other rows answer with plain text that has no such code, so only the number is logged.
    // Both 401 and 403 get the hint about the key.
    QTest::newRow("wrong key") << true << 0 << 401 << "Fehler: 401 (rest_forbidden)" << "done: <401>. " + refused;
    QTest::newRow("forbidden") << false << 403 << 403 << "Fehler: 403" << "done: <403>. " + refused;
    QTest::newRow("server error") << false << 500 << 500 << "Fehler: 500" << "done: <500>.";
    // This way of sending accepts 200 alone as success, unlike the REST method, where 201 is the
    // normal answer for a new post.
    QTest::newRow("201 is no success") << false << 201 << 201 << "Fehler: 201" << "done: <201>.";
}

void TestPublish::everyStatusCodeIsShown()
{
    QFETCH(bool, wrongKey);
    QFETCH(int, hookStatus);
    QFETCH(int, status);
    QFETCH(QString, logStart);
    QFETCH(QString, message);
    DemoSite site;
    // With 0 no answer is set and the site judges the request itself, which is what the wrong key
    // row needs.
    if (hookStatus)
        site.setSubmitAnswer(HookAnswer(hookStatus, "kaputt", QByteArray("text/plain")));
    Settings settings = site.settings();
    if (wrongKey)
        settings.submissionKey = randomTestKey();
    auto f = stateFor(settings);
    loadDocument(*f, buildNoteEntry(kNow, QStringLiteral("https://a.de/"), QStringLiteral("A"), QStringLiteral("a")));

    QVERIFY(send(*f, noteEntryId(kNow, QStringLiteral("https://a.de/")), QStringLiteral("publish")));

    const QStringList lines = f->log.lines();
    // Checked before the two lines are indexed; it also rules out additional log output, such as a
    // success line next to the error.
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines[0], logStart);
    QCOMPARE(lines[1], QStringLiteral("--> Post returned <%1>;").arg(status));
    QCOMPARE(f->messages.shown, (QList<FakeMessageBar::Message>{{message, 3}}));
    // In the wrong key row the key that was sent and the site's own key differ, so both are
    // searched for. In the other rows they are the same.
    QVERIFY(!mentionsKey(*f, settings.submissionKey));
    QVERIFY(!mentionsKey(*f, site.key()));
}

// Two presses in a row are two separate requests here; neither is dropped while the other is under
// way. send() does not fit this test, as it makes one call and waits for exactly one signal, so
// the test keeps its own spy and waits for two.
void TestPublish::twoQuickPressesSendTwoRequests()
{
    DemoSite site;
    auto f = stateFor(site.settings());
    loadDocument(*f, buildNoteEntry(kNow, QStringLiteral("https://a.de/"), QStringLiteral("A"), QStringLiteral("a")));
    const QString id = noteEntryId(kNow, QStringLiteral("https://a.de/"));
    QSignalSpy sent(f->state->publisher(), &Publisher::postSent);
    f->state->publisher()->sendePost(id, QStringLiteral("publish"));
    f->state->publisher()->sendePost(id, QStringLiteral("publish"));
    QVERIFY(kestrova::test::waitUntil([&sent]() { return sent.count() == 2; }, 15000));
    // postSent carries the entry's id and the HTTP status, in that order.
    QCOMPARE(sent.at(1), (QList<QVariant>{id, 200}));

    const auto req = site.lastSubmission();
    QVERIFY(req);
    // The site's own count shows that both requests really arrived, not merely that two signals
    // were emitted. The suffix L gives both sides the type QCOMPARE asks for.
    QCOMPARE(req->count, 2L);
    QCOMPARE(f->messages.texts(), (QStringList{QStringLiteral("done: <200>."), QStringLiteral("done: <200>.")}));
    QCOMPARE(f->log.lines().filter(QStringLiteral("--> Post returned <200>;")).size(), 2);
    QVERIFY(!mentionsKey(*f, site.key()));
}

void TestPublish::missingPartsSendTheirFallbackTexts()
{
    DemoSite site;
    auto f = stateFor(site.settings());
    // Two entries share the id: the first one is sent, with nothing to read
    // but its own text.
    loadDocument(*f, QStringLiteral("<div id=\"doppelt\">nur <b>Text</b></div>\n"
                                    "<div id=\"doppelt\"><a href=\"https://b.de/\">https://b.de/</a> (14.03.2024)"
                                    "<div id=\"pgtit\">\"B\"</div><div id=\"comment\">b</div></div>"));
    QVERIFY(send(*f, QStringLiteral("doppelt"), QStringLiteral("draft")));

    const auto req = site.lastSubmission();
    QVERIFY(req);
    // The first entry has no link, no pgtit and no comment, so each part is replaced by its own
    // fallback text, and the one for the address appears in both slug and strURL. Had the second
    // entry been taken, its title and the content b would be here instead.
    QCOMPARE(req->body,
             expectedBody(QStringLiteral("doppelt"), QStringLiteral("kein href gefunden"),
                          QStringLiteral("kein pgtit gefunden"), QStringLiteral("kein comment gefunden"),
                          QStringLiteral("draft")));
    QCOMPARE(f->messages.texts(), QStringList{QStringLiteral("done: <200>.")});
}

// Each row sets one of the two causes. An unknown id ends before any request is made and is only
// logged; a port without a listener fails during the connection and is shown to the user as well.
void TestPublish::failuresAreLoggedAndTransportFailuresShown_data()
{
    QTest::addColumn<bool>("unknownId");
    QTest::addColumn<bool>("closedPort");
    QTest::addColumn<bool>("shown");   // "Senden fehlgeschlagen: " and the reason, 4 s
    QTest::newRow("unknown id") << true << false << false;
    QTest::newRow("nothing listens") << false << true << true;
}

void TestPublish::failuresAreLoggedAndTransportFailuresShown()
{
    QFETCH(bool, unknownId);
    QFETCH(bool, closedPort);
    QFETCH(bool, shown);
    DemoSite site;
    Settings settings = site.settings();
    // Only the address is changed. The demo site keeps running, so the check near the end can show
    // that it received nothing.
    if (closedPort)
        settings.siteBaseUrl = QStringLiteral("http://127.0.0.1:%1").arg(unusedLocalPort());
    auto f = stateFor(settings);
    loadDocument(*f, buildNoteEntry(kNow, QStringLiteral("https://a.de/"), QStringLiteral("A"), QStringLiteral("a")));
    // The made-up id has the form of a date and time with another ending, so it looks plausible
    // but matches no entry in the document.
    const QString id = unknownId ? QStringLiteral("14.03.2024.09.05.07.99") : noteEntryId(kNow, QStringLiteral("https://a.de/"));

    QSignalSpy failed(f->state->publisher(), &Publisher::postFailed);
    QVERIFY(send(*f, id, QStringLiteral("publish")));
    // send() is content with either signal, so this line makes sure that it was the failure.
    QCOMPARE(failed.count(), 1);

    const QStringList lines = f->log.lines();
    QCOMPARE(lines.size(), 1);
    // The second argument of postFailed is the reason, and the log line is the fixed prefix
    // followed by exactly that text.
    QCOMPARE(lines[0], QStringLiteral("Uncaught error in sendePost: ") + failed.first().at(1).toString());
    QVERIFY2(lines[0].startsWith(QLatin1String("Uncaught error in sendePost: ")), qPrintable(lines[0]));
    if (shown) {
        QCOMPARE(f->messages.shown.size(), 1);
        // Cuts the prefix off to get the bare reason, which must appear in the message bar word
        // for word. The check for an empty reason keeps that comparison from passing with a
        // message that explains nothing.
        const QString reason = lines[0].mid(QStringLiteral("Uncaught error in sendePost: ").size());
        QVERIFY(!reason.isEmpty());
        QCOMPARE(f->messages.shown[0], (FakeMessageBar::Message{QStringLiteral("Senden fehlgeschlagen: ") + reason, 4}));
    } else {
        QVERIFY(f->messages.shown.isEmpty());
    }
    QVERIFY(!site.lastSubmission());   // the site heard nothing
    QVERIFY(!mentionsKey(*f, settings.submissionKey));
}

namespace {

// A composer for the only entry of the state, started and loaded.
std::unique_ptr<PostComposer> composerFor(StateFixture& f)
{
    // compose() returns a plain pointer, and the unique_ptr takes ownership of it. The callers
    // declare the fixture first, so the composer is destroyed before the state it came from.
    std::unique_ptr<PostComposer> c(f.state->publisher()->compose(f.state->noteElements().front()));
    c->start();
    // Loading runs asynchronously after start(). On a timeout there is only a warning and the
    // composer is returned all the same, so a test that depends on the loaded state has to check
    // for it.
    if (!kestrova::test::waitUntil([&c]() { return c->phase() == PostComposer::Phase::Ready; }, 15000))
        qWarning("the composer did not finish loading");
    return c;
}

// Counts POST requests whose target begins with the posts route. That covers both creating a post
// and updating one under its number, but leaves out reading requests and the creation of tags.
int postsSent(DemoSite& site)
{
    int n = 0;
    for (const QVariantMap& r : site.restRequests())
        if (r.value(QStringLiteral("method")).toString() == QLatin1String("POST")
            && r.value(QStringLiteral("target")).toString().startsWith(QLatin1String("/wp-json/wp/v2/posts")))
            ++n;
    return n;
}

// Gives the post only if exactly one carries the entry's id. With none or several it returns an
// empty map, so the caller's comparisons fail instead of quietly using one of them.
QVariantMap onlyPost(DemoSite& site, const QString& entryId)
{
    QVariantMap found;
    int n = 0;
    for (const QVariantMap& p : site.storedPosts())
        if (p.value(QStringLiteral("meta")).toMap().value(QStringLiteral("strId")).toString() == entryId) {
            found = p;
            ++n;
        }
    return n == 1 ? found : QVariantMap();
}

const QString kHref = QStringLiteral("https://www.example.de/seite");
// One remark with everything the conversion has to handle: a quoted line with angle brackets, a
// line directly below it, an empty line and a bare address.
const QString kRemark = QStringLiteral("> Ein Zitat <aus> der Seite\nMeine Meinung\n\nMehr: https://a.de/x");

} // namespace

// Takes one entry through its whole life: composed from the note, scheduled, opened again from the
// site, and opened once more after an edit made on the site itself.
void TestPublish::composeSchedulesAndStartsAgainFromTheSite()
{
    qputenv("XDG_DATA_HOME", dataHome_.path().toUtf8());
    DemoSite site;
    auto f = stateFor(site.restSettings());
    loadDocument(*f, buildNoteEntry(kNow, kHref, QStringLiteral("Startseite"), kRemark));
    const QString id = noteEntryId(kNow, kHref);

    auto c = composerFor(*f);
    QCOMPARE(c->phase(), PostComposer::Phase::Ready);
    QVERIFY2(c->loadError().isEmpty(), qPrintable(c->loadError()));
    QCOMPARE(c->title(), QStringLiteral("Startseite"));
    // The composer keeps the line breaks of the remark, whereas sendePost joins the lines with
    // spaces. The preview needs them to find the quote and the paragraphs.
    QCOMPARE(c->text(), kRemark);
    QVERIFY(c->withSourceLine());
    QCOMPARE(c->categories().size(), 5);
    QVERIFY(c->canPublish() && c->canCreateTags() && !c->canCreateCategories());
    QCOMPARE(c->status(), PostComposer::Status::Publish);

    c->setCategoryChecked(2, true);
    c->setCategoryChecked(3, true);
    c->addTag(QStringLiteral("Neu 2099"));
    c->addTag(QStringLiteral("DEMO"));
    // Tags are settled through the site, so they appear some time after addTag() returns. The
    // names are compared as sets because the order in which they arrive is not fixed.
    QVERIFY(kestrova::test::waitUntil([&c]() { return c->tags().size() == 2; }, 15000));
    // The site's own "demo" is taken; the new tag was made.
    QCOMPARE((QSet<QString>{c->tags().at(0).name, c->tags().at(1).name}),
             (QSet<QString>{QStringLiteral("Neu 2099"), QStringLiteral("demo")}));
    // The distant year keeps the date ahead of the clock whenever the test runs; WordPress
    // publishes a post at once if its date has already passed.
    c->setStatus(PostComposer::Status::Future);
    c->setScheduled(QDateTime(QDate(2099, 12, 18), QTime(9, 0)));

    // The preview: the title, the quote, the link, the source line; no markup from the remark.
    const QString preview = c->previewHtml();
    QVERIFY(preview.contains(QStringLiteral("<h1>Startseite</h1>")));
    // The mark at the start of the line turns into a blockquote, while the brackets around "aus"
    // are escaped and stay visible text.
    QVERIFY(preview.contains(QStringLiteral("<blockquote><p>Ein Zitat &lt;aus&gt; der Seite</p></blockquote>")));
    QVERIFY(preview.contains(QStringLiteral("<a href=\"https://a.de/x\">https://a.de/x</a>")));
    QVERIFY(preview.contains(QStringLiteral("<p>Quelle: <a href=\"https://www.example.de/seite\">")));

    // A double click sends once.
    site.clearRestRequests();
    // Loading and creating the tag have already made requests, so the site's list was emptied just
    // before. The spy is in place before send(), and wait() then needs a finish that comes after
    // both calls have returned.
    QSignalSpy finished(c.get(), &PostComposer::finished);
    c->send();
    c->send();
    QVERIFY(finished.wait(15000));
    QCOMPARE(postsSent(site), 1);
    QCOMPARE(f->messages.texts(), QStringList{QStringLiteral("Geplant für 18.12.2099 09:00")});
    QCOMPARE(f->log.lines().last(), QStringLiteral("--> Post returned <201>;"));
    const QVariantMap stored = onlyPost(site, id);
    QCOMPARE(stored.value(QStringLiteral("status")).toString(), QStringLiteral("future"));
    QCOMPARE(stored.value(QStringLiteral("categories")).toList(), (QVariantList{2, 3}));
    QCOMPARE(stored.value(QStringLiteral("tags")).toList().size(), 2);
    QCOMPARE(stored.value(QStringLiteral("titleRaw")).toString(), QStringLiteral("Startseite"));

    // Opened again: what the site holds, without a warning.
    auto again = composerFor(*f);
    QVERIFY(again->warning().isEmpty());
    // The text is derived from the stored HTML, where the quote and the line below it are separate
    // blocks. That is why an empty line now stands between them that the original remark did not
    // have. The HTML made from either form is the same, as the last comparison of this group
    // shows.
    QCOMPARE(again->text(), QStringLiteral("> Ein Zitat <aus> der Seite\n\nMeine Meinung\n\nMehr: https://a.de/x"));
    QVERIFY(!again->textIsHtml());
    QCOMPARE(again->status(), PostComposer::Status::Future);
    QCOMPARE(again->scheduled(), QDateTime(QDate(2099, 12, 18), QTime(9, 0)));
    QCOMPARE(again->checkedCategories(), (QSet<qint64>{2, 3}));
    QCOMPARE(again->tags().size(), 2);
    QCOMPARE(again->contentHtml(), c->contentHtml());

    // Someone changes title and text on the site a second later.
    QVERIFY(waitForTheNextSecond());
    // HTTP Basic authentication: the user name and password joined by a colon, then encoded as
    // Base64. The edit goes straight to the site and past the composer, as if made by someone
    // else.
    const HeaderList editor{{"Content-Type", "application/json"},
                            {"Authorization", "Basic " + (site.editorUser() + QLatin1Char(':') + site.editorPassword())
                                                             .toUtf8().toBase64()}};
    const qint64 postId = stored.value(QStringLiteral("id")).toLongLong();
    QCOMPARE(site.post(QStringLiteral("/wp-json/wp/v2/posts/%1").arg(postId),
                       R"({"title":"Auf der Seite","content":"<p>Mit <strong>fett</strong></p>"})", editor)
                 .status,
             200);
    auto changed = composerFor(*f);
    // The composer now has to prefer the site's version: it warns, takes over the title, and hands
    // the content on as unchanged HTML instead of turning it back into note text.
    QVERIFY2(changed->warning().contains(QStringLiteral("auf der Seite geändert")), qPrintable(changed->warning()));
    QCOMPARE(changed->title(), QStringLiteral("Auf der Seite"));
    QVERIFY(changed->textIsHtml());
    QCOMPARE(changed->contentHtml(), QStringLiteral("<p>Mit <strong>fett</strong></p>"));
    QVERIFY(!mentionsKey(*f, site.appPassword()));
}

// A refused send must leave the composer usable: the same object is sent again once the site
// accepts, and the success message then offers to open the post.
void TestPublish::composePublishesWithALinkAndExplainsRefusals()
{
    qputenv("XDG_DATA_HOME", dataHome_.path().toUtf8());
    DemoSite site;
    auto f = stateFor(site.restSettings());
    loadDocument(*f, buildNoteEntry(kNow, kHref, QStringLiteral("Eine Seite"), QStringLiteral("Text")));
    auto c = composerFor(*f);

    // A refusal keeps the dialog open and says why, in German.
    site.setSubmitAnswer(HookAnswer(403, R"({"code":"rest_cannot_publish","message":"Sorry.","data":{"status":403}})"));
    c->send();
    // Ready also was the phase before sending, so this wait works only because send() leaves that
    // phase before it returns; otherwise it would end at once and the error below would still be
    // missing.
    QVERIFY(kestrova::test::waitUntil([&c]() { return c->phase() == PostComposer::Phase::Ready; }, 15000));
    const QString refusal =
        QStringLiteral("Fehler 403: Dieser Benutzer darf keine Beiträge veröffentlichen. (rest_cannot_publish)");
    // The site's own English message is replaced by the German explanation, while the status and
    // the code are kept. The composer and the message bar show the same text.
    QCOMPARE(c->sendError(), refusal);
    QCOMPARE(f->messages.texts(), QStringList{refusal});
    site.clearSubmitAnswer();

    QSignalSpy tab(f->state.get(), &MyHomePageState::browserTabRequested);
    QSignalSpy finished(c.get(), &PostComposer::finished);
    c->send();
    QVERIFY(finished.wait(15000));
    QCOMPARE(f->messages.texts().last(), QStringLiteral("Beitrag veröffentlicht"));
    // Two messages have been shown by now, but only the one about the success brings an action.
    QCOMPARE(f->messages.actions.size(), 1);
    QCOMPARE(f->messages.actions[0].text, QStringLiteral("Im Browser öffnen"));
    const qint64 postId = onlyPost(site, noteEntryId(kNow, kHref)).value(QStringLiteral("id")).toLongLong();
    f->state->browser()->setUp();   // the browser tab's web view
    f->messages.actions[0].run();
    // The address is built from the site's base and the post's number, for example /?p=12 for post
    // 12, and running the action requests one browser tab.
    QCOMPARE(f->web().loads.last(), QUrl(site.baseUrl() + QStringLiteral("/?p=%1").arg(postId)));
    QCOMPARE(tab.count(), 1);

    // Without credentials nothing can be sent, and nothing is.
    Settings bare = site.restSettings();
    bare.appPassword.clear();
    auto g = stateFor(bare);
    loadDocument(*g, buildNoteEntry(kNow, kHref, QStringLiteral("Eine Seite"), QStringLiteral("Text")));
    auto none = composerFor(*g);
    QVERIFY(!none->canSend());
    QVERIFY(none->loadError().contains(QStringLiteral("Anwendungspasswort")));
}

// Runs the same dialog for two users, one who may publish and a subscriber who may not, and checks
// that the fields are filled alike while the offered statuses differ.
void TestPublish::dialogShowsThePreviewAndWhatTheUserMay()
{
    qputenv("XDG_DATA_HOME", dataHome_.path().toUtf8());
    DemoSite site;
    Settings reader = site.restSettings();
    reader.wpUser = site.subscriberUser();
    reader.appPassword = site.subscriberPassword();
    for (const Settings& settings : {site.restSettings(), reader}) {
        const bool author = settings.wpUser == site.wpUser();
        auto f = stateFor(settings);
        loadDocument(*f, buildNoteEntry(kNow, kHref, QStringLiteral("Vorschau-Titel"), QStringLiteral("> Zitat")));
        // The test never calls start() on this composer; that it reaches Ready below shows that
        // the dialog starts it.
        PublishDialog dialog(f->state->publisher()->compose(f->state->noteElements().front()));
        dialog.show();
        QVERIFY(!dialog.sendButton()->isEnabled());   // while loading
        QVERIFY(kestrova::test::waitUntil([&dialog]() { return dialog.composer()->phase() == PostComposer::Phase::Ready; }, 15000));
        QVERIFY(dialog.sendButton()->isEnabled());
        QCOMPARE(dialog.titleField()->text(), QStringLiteral("Vorschau-Titel"));
        QCOMPARE(dialog.textField()->toPlainText(), QStringLiteral("> Zitat"));
        QVERIFY(dialog.sourceBox()->isChecked());
        QCOMPARE(dialog.categoryList()->count(), 5);
        // isVisibleTo() tells whether the field would be seen once the dialog is, so the result
        // does not depend on the window really being on screen.
        QVERIFY(!dialog.newCategoryField()->isVisibleTo(&dialog));   // neither may make categories
        // Only the author may publish or schedule.
        auto* statuses = qobject_cast<QStandardItemModel*>(dialog.statusBox()->model());
        QVERIFY(statuses);
        // Entries 2 and 3 are publishing and scheduling. They stay in the list for the subscriber
        // but are disabled, and the preselected entry falls back to the draft.
        QCOMPARE(statuses->item(2)->isEnabled(), author);
        QCOMPARE(statuses->item(3)->isEnabled(), author);
        QCOMPARE(dialog.statusBox()->currentText(), author ? QStringLiteral("Veröffentlichen") : QStringLiteral("Entwurf"));

        // The cursor is moved to the end first, so the typed text is appended wherever the cursor
        // was.
        QTest::keyClick(dialog.titleField(), Qt::Key_End);
        QTest::keyClicks(dialog.titleField(), QStringLiteral(" neu"));
        QCOMPARE(dialog.composer()->title(), QStringLiteral("Vorschau-Titel neu"));
        dialog.categoryList()->item(1)->setCheckState(Qt::Checked);
        // The list item keeps the category's id in UserRole, and the composer works with those ids
        // and not with row numbers.
        QVERIFY(dialog.composer()->checkedCategories().contains(
            dialog.categoryList()->item(1)->data(Qt::UserRole).toLongLong()));
        QTest::mouseClick(dialog.previewButton(), Qt::LeftButton);
        QVERIFY(dialog.showsPreview());
        const QString shown = dialog.preview()->toPlainText();
        // In plain text the title and the quote are neighbouring lines, and the quote mark is gone
        // because it has become formatting.
        QVERIFY2(shown.startsWith(QStringLiteral("Vorschau-Titel neu\nZitat")), qPrintable(shown));
        QVERIFY(shown.contains(QStringLiteral("Quelle: https://www.example.de/seite")));
        QTest::mouseClick(dialog.previewButton(), Qt::LeftButton);
        QVERIFY(!dialog.showsPreview());
    }
}

// Hashtags in the remark are offered as tags on a button. One click takes over all of them, and
// the button then disappears.
void TestPublish::dialogOffersTheNotesTags()
{
    qputenv("XDG_DATA_HOME", dataHome_.path().toUtf8());
    DemoSite site;
    auto f = stateFor(site.restSettings());
    loadDocument(*f, buildNoteEntry(kNow, kHref, QStringLiteral("Seite"), QStringLiteral("Text #reise und #Neu")));
    PublishDialog dialog(f->state->publisher()->compose(f->state->noteElements().front()));
    dialog.show();
    QVERIFY(kestrova::test::waitUntil([&dialog]() { return dialog.composer()->phase() == PostComposer::Phase::Ready; }, 15000));
    QPushButton* offer = dialog.noteTagsButton();
    QVERIFY(offer->isVisibleTo(&dialog));
    QCOMPARE(offer->text(), QStringLiteral("Schlagwörter der Notiz übernehmen: #reise, #Neu"));
    QTest::mouseClick(offer, Qt::LeftButton);
    // As with addTag(), the tags arrive only after the site has answered, so the list is checked
    // after waiting.
    QVERIFY(kestrova::test::waitUntil([&dialog]() { return dialog.composer()->tags().size() == 2; }, 15000));
    QCOMPARE(dialog.tagList()->count(), 2);
    QVERIFY(!offer->isVisibleTo(&dialog)); // nothing left to take
}

void TestPublish::scheduleDateTakesTypedDigits_data()
{
    // Where the cursor is put (a character position in "17.05.2026 08:00",
    // -1: everything selected), what is typed, what is scheduled.
    QTest::addColumn<int>("cursor");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QDateTime>("expected");
    const QDateTime twoJan(QDate(2027, 1, 2), QTime(14, 30));
    QTest::newRow("whole, at the start") << 0 << QStringLiteral("02.01.2027 14:30") << twoJan;
    QTest::newRow("whole, inside the day") << 1 << QStringLiteral("02.01.2027 14:30") << twoJan;
    QTest::newRow("whole, behind the day") << 2 << QStringLiteral("02.01.2027 14:30") << twoJan;
    QTest::newRow("whole, all selected") << -1 << QStringLiteral("02.01.2027 14:30") << twoJan;
    // The separators end a section early: "2." is day 2 and "9:" is hour 9, without leading zeros.
    // In the next row the year 27 is read as 2027.
    QTest::newRow("single digits") << 0 << QStringLiteral("2.1.2027 9:05") << QDateTime(QDate(2027, 1, 2), QTime(9, 5));
    QTest::newRow("two-digit year") << 0 << QStringLiteral("2.1.27 9:05") << QDateTime(QDate(2027, 1, 2), QTime(9, 5));
    // No separator follows the year, so it is completed only when the field loses focus; the time
    // keeps its old value, 08:00.
    QTest::newRow("two-digit year last") << 0 << QStringLiteral("02.01.28") << QDateTime(QDate(2028, 1, 2), QTime(8, 0));
    // Twelve digits fill the sections by width: 02, 01, 2027, 14, 30.
    QTest::newRow("digits only") << 2 << QStringLiteral("020120271430") << twoJan;
    // Position 10 is right behind the year, 13 behind the hour and 16 at the end. Only the section
    // there, and what is typed on from it, changes: 2028 here gives 17.05.2028 08:00.
    QTest::newRow("the year") << 10 << QStringLiteral("2028") << QDateTime(QDate(2028, 5, 17), QTime(8, 0));
    QTest::newRow("the time") << 13 << QStringLiteral("14:30") << QDateTime(QDate(2026, 5, 17), QTime(14, 30));
    QTest::newRow("the minutes") << 16 << QStringLiteral("45") << QDateTime(QDate(2026, 5, 17), QTime(8, 45));
}

// Digits typed where a click or the arrow keys put the cursor, as the
// reader types them.
void TestPublish::scheduleDateTakesTypedDigits()
{
    QFETCH(int, cursor);
    QFETCH(QString, typed);
    QFETCH(QDateTime, expected);
    qputenv("XDG_DATA_HOME", dataHome_.path().toUtf8());
    DemoSite site;
    auto f = stateFor(site.restSettings());
    loadDocument(*f, buildNoteEntry(kNow, kHref, QStringLiteral("Seite"), QStringLiteral("Text")));
    PublishDialog dialog(f->state->publisher()->compose(f->state->noteElements().front()));
    dialog.show();
    QVERIFY(kestrova::test::waitUntil([&dialog]() { return dialog.composer()->phase() == PostComposer::Phase::Ready; }, 15000));
    // The End key selects the last status, and the date field is usable only with that one.
    QTest::keyClick(dialog.statusBox(), Qt::Key_End);   // "Planen"
    QCOMPARE(dialog.composer()->status(), PostComposer::Status::Future);
    QDateTimeEdit* date = dialog.dateField();
    QVERIFY(date->isEnabled());
    date->setDateTime(QDateTime(QDate(2026, 5, 17), QTime(8, 0)));
    // The cursor positions in the rows are counted in exactly this text, so a different display
    // format would make them meaningless.
    QCOMPARE(date->text(), QStringLiteral("17.05.2026 08:00"));
    date->setFocus();
    // QDateTimeEdit holds its text in an inner QLineEdit, and that is where the cursor position
    // and the selection can be read.
    QLineEdit* edit = date->findChild<QLineEdit*>();
    QVERIFY(edit);
    if (cursor < 0) {
        QTest::keyClick(date, Qt::Key_A, Qt::ControlModifier);
    } else {
        QTest::keyClick(date, Qt::Key_Home);
        // Starts from Home and goes one character per key press, so 13 presses end behind the
        // hour. The position is checked, and there must be no selection, as typing would replace
        // it.
        for (int i = 0; i < cursor; ++i)
            QTest::keyClick(edit, Qt::Key_Right);   // the cursor, as a click would put it
        QCOMPARE(edit->cursorPosition(), cursor);
        QVERIFY(!edit->hasSelectedText());
    }
    QTest::keyClicks(date, typed);
    date->clearFocus();   // the reader moves on: a year typed last is completed
    // The composer and the field are compared separately: the field may have understood the digits
    // without passing the date on.
    QCOMPARE(dialog.composer()->scheduled(), expected);
    QCOMPARE(date->dateTime(), expected);
}

// Sets up a QApplication, which the dialog tests need for their widgets. The moc file has to be
// included below because the class with Q_OBJECT is defined in this source file and not in a
// header.
QTEST_MAIN(TestPublish)
#include "tst_publish.moc"
