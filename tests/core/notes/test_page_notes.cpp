/*
 * Tests how notes are tied to web pages: the rule that turns an address into a page key, the quote
 * lines taken from a selection and found again in a comment, and the index that lists a page's
 * entries newest first. The index listens to a source's signals, so the tests change a source and
 * compare the index's answers with a plain search through the whole list or with fixed results.
 * This is done with a small in-memory source, with a list long enough for the worker pool, and
 * with a real store whose file a second store also writes.
 */
#include "core/notes/note_quotes.h"
#include "core/notes/notes_document.h"
#include "core/notes/page_address.h"
#include "core/notes/page_index.h"
#include "core/store/notes_store.h"
#include "support/debug_log_capture.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QThread>
#include <QSignalSpy>
#include <QTest>
#include <QTemporaryDir>

#include <functional>
#include <map>

using namespace kestrova;

namespace {

QString q(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// Moments within one hour of one day, so that tests need to give only the parts that decide the
// order.
QDateTime at(int minute, int second = 0)
{
    return QDateTime(QDate(2024, 3, 14), QTime(9, minute, second));
}

// Builds the entry's text and reads it back, so the fields are what a reader of a stored document
// would see, not the raw arguments. The title is fixed because no test here looks at it.
NoteEntry entryFor(const QString& address, const QString& note, const QDateTime& when = at(0))
{
    return splitNotesDocument(buildNoteEntry(when, address, QStringLiteral("T"), note)).front();
}

// Reduces entries to their comments in the same order. Tests give each entry a distinct note, so
// comparing these lists checks both which entries came back and their order.
QStringList comments(const NoteEntryList& entries)
{
    QStringList out;
    for (const NoteEntry& e : entries)
        out << e.comment;
    return out;
}

} // namespace

// ---- Which addresses are the same page ------------------------------------------

TEST(PageAddress, SamePageRule)
{
    struct Case {
        const char* a;
        const char* b;
        bool same;
    };
    // The slash is dropped from the end of the path, not of the whole address: /a/?x=1 and /a?x=1
    // are one page. Only one goes, so /a// becomes /a/ and stays apart from /a. An address that is
    // nothing but a fragment equals the empty address.
    const Case cases[] = {
        {"https://example.org/a", "https://example.org/a", true},
        {"HTTPS://Example.ORG/a", "https://example.org/a", true},       // scheme and host: any case
        {"https://example.org/A", "https://example.org/a", false},      // the path keeps its case
        {"https://example.org/a#teil-2", "https://example.org/a", true}, // fragment ignored
        {"https://example.org/a/", "https://example.org/a", true},      // trailing slash ignored
        {"https://example.org/", "https://example.org", true},
        {"https://example.org/a/#x", "https://example.org/a", true},
        {"https://example.org/a//", "https://example.org/a", false},    // only one slash
        {"https://example.org/a?x=1", "https://example.org/a", false},  // query kept
        {"https://example.org/a?x=1", "https://example.org/a?x=1#f", true},
        {"https://example.org/a/?x=1", "https://example.org/a?x=1", true},
        {"https://example.org/a?x=1&y=2", "https://example.org/a?y=2&x=1", false},
        {"https://example.org/a?X=1", "https://example.org/a?x=1", false},
        {"http://example.org/a", "https://example.org/a", false},       // another scheme
        {"https://example.org:443/a", "https://example.org/a", true},   // default port
        {"http://example.org:80/", "http://example.org", true},
        {"https://example.org:8443/a", "https://example.org/a", false},
        {"http://127.0.0.1:8080/list/", "http://127.0.0.1:8080/list", true},
        {"https://USER@Example.org/a", "https://USER@example.org/a", true},
        {"https://de.wikipedia.org/wiki/Köln", "https://de.wikipedia.org/wiki/K%c3%b6ln", true},
        {"  https://example.org/a  ", "https://example.org/a", true},
        {"file:///home/leser/seite.html", "FILE:///home/leser/seite.html", true},
        {"example.org/a/", "example.org/a", true},                     // no scheme: as written
        {"", "#nur-fragment", true},
        {"https://example.org/a", "https://example.org/b", false},
    };
    for (const Case& c : cases) {
        // The keys are printed as well, because a wrong answer is explained by the part in which
        // they differ.
        EXPECT_EQ(samePage(q(c.a), q(c.b)), c.same) << c.a << " / " << c.b << " keys " << pageKey(q(c.a)).toStdString()
                                                    << " / " << pageKey(q(c.b)).toStdString();
    }
}

// ---- Taking a quote -----------------------------------------------------------------

TEST(NoteQuotes, QuoteLineFromSelection)
{
    struct Case {
        QString selection;
        QString line;
    };
    const QString word = QStringLiteral("wort ");
    // Each word with its space has 5 characters, so 300 repeats give 1,500, well over the limit of
    // 1,000.
    const QString longText = word.repeated(300);                         // 1,500 characters of whole words
    const QString oneWord = QString(1200, u'x');
    // The limit counts the text behind the prefix, ellipsis included. For the long text, 200 words
    // have 1,000 characters, trimming the last space leaves 999, and the ellipsis makes 1,000. The
    // single long word is cut to 999 for the same reason. The space put into a selected <br> keeps
    // it from reading as a line break; the round trip in the next test expects such a line back as
    // one quote.
    const Case cases[] = {
        {q("Ein Satz."), q("> Ein Satz.")},
        {q("  Über\n\nzwei\tAbsätze\u00a0hinweg \r\n"), q("> Über zwei Absätze hinweg")},  // a selection across elements
        {q("a\u200bb\u0007c"), q("> a bc")},
        {q(" \n\t "), QString()},
        {q("Zeile<br>danach <BR/>"), q("> Zeile< br>danach < BR/>")},
        {QString(1000, u'y'), q("> ") + QString(1000, u'y')},                     // exactly the limit: no cut
        {longText, q("> ") + word.repeated(200).trimmed() + q("…")},             // cut at a word
        {oneWord, q("> ") + QString(999, u'x') + q("…")},                         // no word to cut at
    };
    for (const Case& c : cases) {
        const QString line = quoteLineOf(c.selection);
        EXPECT_EQ(line, c.line) << c.selection.left(40).toStdString();
        // A blank selection gives an empty line without a prefix, so there is nothing to measure.
        if (!line.isEmpty()) {
            EXPECT_LE(line.size() - kQuotePrefix.size(), kMaxQuoteLength);
        }
    }
}

TEST(NoteQuotes, QuotesAreTheQuoteLinesOfTheComment)
{
    // Covers the edges of what counts as a quote: characters that are stored as references, a lone
    // > with no text, and a > with spaces before it.
    const QString note = q("Gute Quelle\n> Das erste Zitat\nmeine Meinung\n> Zitat mit & und <b> drin\n>\n  > eingerückt");
    const NoteEntry entry = entryFor(QStringLiteral("https://example.org/a"), note);
    // The lone > is still a line of the comment, and the spaces before the last line are gone.
    EXPECT_EQ(commentLinesOf(entry), (QStringList{q("Gute Quelle"), q("> Das erste Zitat"), q("meine Meinung"),
                                                  q("> Zitat mit & und <b> drin"), q(">"), q("> eingerückt")}));
    // The prefix is removed and the lone > gives no quote, so six lines yield three quotes.
    EXPECT_EQ(quotesOf(entry), (QStringList{q("Das erste Zitat"), q("Zitat mit & und <b> drin"), q("eingerückt")}));

    // A taken quote survives the round trip through the stored entry.
    const QString line = quoteLineOf(q("Text mit <br> und\nZeilen"));
    // mid(2) takes off the prefix, a > and a space. Getting exactly one quote back shows that
    // neither the <br> nor the line break in the selection split the line.
    EXPECT_EQ(quotesOf(entryFor(QStringLiteral("https://example.org/a"), line)), QStringList{line.mid(2)});
    // A > within a line does not make it a quote.
    EXPECT_TRUE(quotesOf(entryFor(QStringLiteral("https://example.org/a"), q("a > b"))).isEmpty());
}

// ---- The index ----------------------------------------------------------------------

namespace {

// A source whose list the test edits directly, announcing each change.
class ListSource : public NoteEntrySource {
public:
    // Open to the tests, which read it as the truth to compare the index with. Changes should go
    // through the methods below, or the index is not told of them.
    NoteEntryList list;
    const NoteEntryList& entries() const override { return list; }
    void insert(int at, const NoteEntryList& more)
    {
        // The list changes first and the signal follows, so a listener that reads entries() in its
        // slot sees the new state. The same order holds in remove().
        list.insert(list.begin() + at, more.begin(), more.end());
        Q_EMIT entriesInserted(at, int(more.size()));
    }
    void remove(int at, int count)
    {
        // The range from at to at + count must lie within the list; callers see to that.
        list.erase(list.begin() + at, list.begin() + at + count);
        Q_EMIT entriesRemoved(at, count);
    }
    void reset(NoteEntryList entries)
    {
        // A reset is announced on both sides of the change, since positions and entries known
        // before it no longer mean anything afterwards.
        Q_EMIT entriesAboutToBeReset();
        list = std::move(entries);
        Q_EMIT entriesReset();
    }
};

// What the index must answer, worked out from the whole list.
NoteEntryList bruteForce(const NoteEntryList& list, const QString& key)
{
    NoteEntryList out;
    for (const NoteEntry& e : list) {
        if (pageKey(e.address) == key)
            out.push_back(e);
    }
    // The stable sort keeps entries of the same second in list order, which is the order the index
    // has to give for them too.
    std::stable_sort(out.begin(), out.end(), newerEntry);
    return out;
}

} // namespace

TEST(PageIndex, FollowsInsertsAndRemovalsAnywhereInTheList)
{
    // Four addresses but three pages: the first two differ only in host case, trailing slash and
    // fragment, while the query sets the last apart from the third.
    const QString pages[] = {QStringLiteral("https://a.example/x"), QStringLiteral("https://A.example/x/#f"),
                             QStringLiteral("https://b.example/"), QStringLiteral("https://b.example/?q=1")};
    // Declared before the index so that it is destroyed after it.
    ListSource source;
    PageIndex index(&source);
    // The fixed seed gives the same sequence of steps on each run, so a failing step number can be
    // reached again.
    QRandomGenerator random(27);
    int serial = 0;
    for (int step = 0; step < 250; ++step) {
        const int size = int(source.list.size());
        // About one step in three removes, so the list tends to grow, but an empty list can only
        // be added to.
        if (size > 0 && random.bounded(3) == 0) {
            const int at = random.bounded(size);
            // Removes one to three entries without running past the end. With 5 entries and at =
            // 4, min(3, 1) is 1, bounded(1) is 0, and one entry goes.
            source.remove(at, 1 + random.bounded(std::min(3, size - at)));
        } else {
            NoteEntryList more;
            for (int n = 1 + random.bounded(3); n > 0; --n) {
                // Several entries in one second keep their list order.
                more.push_back(entryFor(pages[random.bounded(4)], QString::number(++serial),
                                        at(random.bounded(3), random.bounded(2))));
            }
            // The bound size + 1 allows the position behind the last entry, so appending is
            // covered as well as inserting.
            source.insert(random.bounded(size + 1), more);
        }
        // Checks the key at each position after each step, because an insert or a removal shifts
        // all entries behind it.
        for (int i = 0; i < int(source.list.size()); ++i)
            ASSERT_EQ(index.keyAt(i), pageKey(source.list[std::size_t(i)].address)) << "step " << step;
        for (const QString& page : pages) {
            const NoteEntryList expected = bruteForce(source.list, pageKey(page));
            ASSERT_EQ(index.count(pageKey(page)), int(expected.size())) << "step " << step;
            ASSERT_EQ(comments(index.entries(pageKey(page))), comments(expected)) << "step " << step;
        }
    }
}

// A long list is indexed on the worker pool: what is asked, and what
// changes, before that build is in must answer as for the whole list; a
// reset meanwhile drops the build of the list before.
TEST(PageIndex, ALongListBuiltOnTheWorkerAnswersAndFollowsChangesMeanwhile)
{
    // Just above the limit, so that a reset goes to the worker. The expected count / 10 below
    // holds only while this number is a multiple of ten, as entries 0, 10, 20 and so on are on the
    // busy page.
    const int count = int(PageIndex::kWorkerLimit) + 50;
    auto longList = [count](const QString& busy) {
        NoteEntryList list;
        for (int i = 0; i < count; ++i)
            list.push_back(entryFor(i % 10 == 0 ? busy : QStringLiteral("https://n%1.example/").arg(i), QString::number(i)));
        return list;
    };
    const QString busy = QStringLiteral("https://busy.example/");
    const QString other = QStringLiteral("https://other.example/");
    ListSource source;
    PageIndex index(&source);
    QSignalSpy changed(&index, &PageIndex::changed);

    source.reset(longList(other));   // dropped by the next reset
    source.reset(longList(busy));
    ASSERT_TRUE(index.isBuilding());
    EXPECT_EQ(index.count(pageKey(busy)), count / 10);   // waits for the build
    // Entries of the first reset must not appear, even if its build finishes late.
    EXPECT_EQ(index.count(pageKey(other)), 0);

    source.reset(longList(busy));
    ASSERT_TRUE(index.isBuilding());
    // Newer than the rest, so it has to come first on its page although the build started without
    // it.
    source.insert(0, {entryFor(busy, QStringLiteral("neu"), at(5))});
    source.remove(1, 1);   // the first entry of the list, on the busy page
    // Position 0 is now the new entry. The former first entry had moved to position 1 and was
    // removed there, so position 1 holds the entry that was number 1 in the list.
    EXPECT_EQ(index.keyAt(0), pageKey(busy));
    EXPECT_EQ(index.keyAt(1), pageKey(QStringLiteral("https://n1.example/")));
    const NoteEntryList expected = bruteForce(source.list, pageKey(busy));
    EXPECT_EQ(comments(index.entries(pageKey(busy))), comments(expected));

    // Once the worker is done, the index tells of it (once per build in).
    source.reset(longList(other));
    ASSERT_TRUE(index.isBuilding());
    // Counted after the reset, so that a signal sent during the reset itself is not taken for the
    // end of the build.
    const qsizetype before = changed.size();
    // Runs the event loop for up to ten seconds until the signal arrives. Nothing is asked of the
    // index meanwhile, since a question would wait for the build itself.
    ASSERT_TRUE(QTest::qWaitFor([&] { return changed.size() > before; }, 10000));
    EXPECT_FALSE(index.isBuilding());
    EXPECT_EQ(index.count(pageKey(other)), count / 10);
}

TEST(PageIndex, FollowsTheStoreThroughAddsRemovalsAndAnotherWritersSave)
{
    test::DebugLogCapture log;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("notes.ksvn"));
    Settings settings;
    settings.keyTextPrefix = QStringLiteral("k7");
    settings.keyTextSuffix = QStringLiteral("#Q");
    // Turns a store operation that reports through a callback into a plain call. It handles events
    // until the callback has run, for at most 2,000 rounds of 5 ms, about ten seconds. Without an
    // answer ok is still false, so running out of time counts as failure.
    auto run = [](const std::function<void(NotesStore::Done)>& start) {
        bool ok = false, done = false;
        start([&](const NotesStore::Outcome& o) {
            ok = o.ok;
            done = true;
        });
        QCoreApplication::processEvents();
        for (int i = 0; i < 2000 && !done; ++i) {
            QThread::msleep(5);
            QCoreApplication::processEvents();
        }
        return ok;
    };
    const QString page = QStringLiteral("https://example.org/seite");
    const QString key = pageKey(page);

    NotesStore store(settings);
    ASSERT_TRUE(run([&](auto d) { store.open(path, d); }));
    // Attached to the opened store before the first entry, so what it knows comes from the store's
    // signals.
    PageIndex index(&store);
    QSignalSpy changed(&index, &PageIndex::changed);

    ASSERT_TRUE(store.addEntry(at(1), page, QString(), QStringLiteral("eins")));
    ASSERT_TRUE(store.addEntry(at(2), QStringLiteral("https://example.org/andere"), QString(), QStringLiteral("fremd")));
    ASSERT_TRUE(store.addEntry(at(3), page + QStringLiteral("/#unten"), QString(), QStringLiteral("zwei")));
    // The third address differs from the first only by a slash and a fragment, so both entries
    // count for the page.
    EXPECT_EQ(index.count(key), 2);
    EXPECT_EQ(comments(index.entries(key)), (QStringList{"zwei", "eins"}));
    ASSERT_TRUE(run([&](auto d) { store.save(d); }));

    // Position 0 holds the entry added last: what is left on the page is the first one.
    ASSERT_TRUE(store.removeEntryAt(0));
    EXPECT_EQ(comments(index.entries(key)), (QStringList{"eins"}));
    // Saved before the second store opens the file, so that store starts from the list without the
    // removed entry.
    ASSERT_TRUE(run([&](auto d) { store.save(d); }));

    // Another writer adds to the file; the reload takes it in.
    {
        NotesStore other(settings);
        ASSERT_TRUE(run([&](auto d) { other.open(path, d); }));
        ASSERT_TRUE(other.addEntry(at(5), page, QString(), QStringLiteral("von dort")));
        ASSERT_TRUE(run([&](auto d) { other.save(d); }));
    }
    ASSERT_TRUE(run([&](auto d) { store.reload(d); }));
    EXPECT_EQ(comments(index.entries(key)), (QStringList{"von dort", "eins"}));
    // The reload must leave the entries of other pages in the index.
    EXPECT_EQ(index.count(pageKey(QStringLiteral("https://example.org/andere"))), 1);
    // The list is changed five times here, by three adds, a removal and a reload. The check asks
    // for a lower bound, not for an exact number of signals.
    EXPECT_GE(changed.count(), 4);
}

TEST(PageIndex, EntryMomentOrdersByDateAndTime)
{
    // The moment is the id's date and time packed as year, month, day, hour, minute and second in
    // one number, which needs 64 bits. What follows the seconds has no part in it, as the next
    // line shows with a suffix.
    EXPECT_EQ(entryMoment(QStringLiteral("14.03.2024.09.05.07.27")), 20240314090507LL);
    EXPECT_EQ(entryMoment(QStringLiteral("14.03.2024.09.05.07.27-2")), 20240314090507LL);
    // Compared as text, 01.01.2025 would come before 31.12.2024. Packed with the year first, the
    // numbers are in the order of time.
    EXPECT_GT(entryMoment(QStringLiteral("01.01.2025.00.00.00.1")), entryMoment(QStringLiteral("31.12.2024.23.59.59.1")));
    // An id without a readable date gives 0, which is below the moment of any dated entry here.
    EXPECT_EQ(entryMoment(QStringLiteral("kein-datum")), 0);
    EXPECT_EQ(entryMoment(QString()), 0);
}
