// The post record, the two replacement tables and the posts feed client.
#include "core/site/wp_posts_feed.h"
#include "site_test_util.h"
#include "support/future_wait.h"

#include <QNetworkAccessManager>
#include <QEventLoop>
#include <QStringDecoder>
#include <QTimer>
#include <gtest/gtest.h>

using namespace kestrova;
using namespace kestrova::test;
using nlohmann::json;

namespace {

// The five texts of a post in the order used by the brace lists in the table below. An empty text
// stands for a missing one.
struct Expected {
    QString title, content, slug, strURL, excerpt;
};

// Uses EXPECT so that one run reports each differing field. A null QString equals an empty one, so
// this cannot tell them apart; FieldsAreNeverNullAndToJsonKeepsItsOrder checks that separately.
void expectPost(const WpPost& p, const Expected& e)
{
    EXPECT_EQ(p.title(), e.title);
    EXPECT_EQ(p.content(), e.content);
    EXPECT_EQ(p.slug(), e.slug);
    EXPECT_EQ(p.strURL(), e.strURL);
    EXPECT_EQ(p.excerpt(), e.excerpt);
}

TEST(WpPostFromJson, TakesEachFieldFromItsPlace)
{
    struct Case {
        const char* name;
        const char* item;
        // Title and content keep their markup, while the excerpt loses its tags and outer white
        // space. Its entities and inner line feeds stay, so "<p>E &amp; x</p>\n" becomes "E &amp;
        // x".
        Expected expected;
    } cases[] = {
        {"full item, strURL in meta (trimmed)",
         R"({"title":{"rendered":"<em>T</em> &#8211; x"},"content":{"rendered":"<p>C</p>\n"},"slug":"s",
             "excerpt":{"rendered":"<p>E &amp; x</p>\n"},"meta":{"strURL":"  https://a.de/x  "},"strURL":"https://top.de"})",
         {"<em>T</em> &#8211; x", "<p>C</p>\n", "s", "https://a.de/x", "E &amp; x"}},
        {"no meta: top-level strURL", R"({"slug":"s","strURL":"https://top.de"})", {"", "", "s", "https://top.de", ""}},
        {"meta null, nothing else: the slug", R"({"slug":"https-www-example-de-seite","meta":null})",
         {"", "", "https-www-example-de-seite", "https-www-example-de-seite", ""}},
        // WordPress writes the meta of a site that registered none as [].
        {"meta an empty array counts as none", R"({"slug":"hello-world","meta":[],"strURL":"https://top.de"})",
         {"", "", "hello-world", "https://top.de", ""}},
        {"blank texts count as missing", R"({"slug":"s","meta":{"strURL":"   "},"strURL":" \t "})", {"", "", "s", "s", ""}},
        {"only the first array element counts", R"({"slug":"s","meta":{"strURL":[" ","https://later.de"]},"strURL":"https://top.de"})",
         {"", "", "s", "https://top.de", ""}},
        {"nested arrays are followed through first elements", R"({"slug":"s","meta":{"strURL":[[" https://nested.de "],"x"]}})",
         {"", "", "s", "https://nested.de", ""}},
        {"empty array, number, object, boolean yield nothing",
         R"({"slug":"s","meta":{"strURL":[]},"strURL":{"a":"https://x.de"}})", {"", "", "s", "s", ""}},
        {"numeric meta strURL yields nothing", R"({"slug":"s","meta":{"strURL":7},"strURL":true})", {"", "", "s", "s", ""}},
        {"numeric slug becomes its decimal text", R"({"slug":42})", {"", "", "42", "42", ""}},
        {"slug null and absent members give empty texts", R"({"slug":null})", {"", "", "", "", ""}},
        {"title null, rendered null or absent", R"({"title":null,"content":{"rendered":null},"excerpt":{}})", {"", "", "", "", ""}},
        {"excerpt: paragraph and line feed go, inner line feed and entities stay",
         R"({"excerpt":{"rendered":"<p>Zeile eins<br />\nZeile zwei &hellip;</p>\n"}})",
         {"", "", "", "", "Zeile eins\nZeile zwei &hellip;"}},
        {"excerpt: tags with attributes, outer white space", R"({"excerpt":{"rendered":"  <div class=\"x\">\n a <b>b</b> </div>\n "}})",
         {"", "", "", "", "a b"}},
        {"non-ASCII text", R"({"title":{"rendered":"Grüße aus Köln"},"slug":"gr%c3%bc%c3%9fe"})",
         {"Grüße aus Köln", "", "gr%c3%bc%c3%9fe", "gr%c3%bc%c3%9fe", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expectPost(WpPost::fromJson(json::parse(c.item)), c.expected);
    }
}

// The counterpart to the lenient cases above: null or absent members give empty texts, but a
// title, content, excerpt or meta of the wrong type refuses the whole item. An empty meta array is
// allowed, one with an element is not.
TEST(WpPostFromJson, RefusesItemsThatBreakTheRules)
{
    const char* items[] = {
        R"({"meta":["x"]})",
        R"({"meta":"x"})",
        R"({"meta":5})",
        R"({"title":"plain text"})",
        R"({"title":{"rendered":5}})",
        R"({"content":[]})",
        R"({"excerpt":{"rendered":{"x":1}}})",
        R"([1])",
    };
    for (const char* item : items) {
        SCOPED_TRACE(item);
        // The items are valid JSON, so json::parse succeeds and the exception has to come from
        // fromJson.
        EXPECT_THROW(WpPost::fromJson(json::parse(item)), WpPostFormatError);
    }
}

TEST(WpPost, FieldsAreNeverNullAndToJsonKeepsItsOrder)
{
    const WpPost empty = WpPost::fromJson(json::object());
    // Taking these addresses compiles only because the accessors return references.
    for (const QString* f : {&empty.title(), &empty.content(), &empty.slug(), &empty.strURL(), &empty.excerpt()})
        EXPECT_FALSE(f->isNull());
    // Null strings passed to the constructor must come out as empty ones, so callers need not tell
    // the two apart.
    const WpPost made{QString(), QString(), QString(), QString(), QString()};
    EXPECT_FALSE(made.title().isNull());
    EXPECT_FALSE(made.excerpt().isNull());

    const WpPost p(QStringLiteral("T ü"), QStringLiteral("C"), QStringLiteral("s"), QStringLiteral("u"), QStringLiteral("e"));
    // The dumped text is compared because the order is the point: a plain nlohmann::json sorts its
    // keys and would put content before title.
    EXPECT_EQ(p.toJson().dump(), R"({"title":"T ü","content":"C","slug":"s","strURL":"u","excerpt":"e"})");
}

// The rows are applied one after the other to the whole text, so their order shows in the result.
// "&amp;lt;" first becomes "&lt;" and a later row turns that into "<". "&amp;amp;" ends as
// "&amp;", because a row does not go over its own output again. References without a row, such as
// "&#8221;" or "&AMP;", stay as they are.
TEST(DecodeHtmlEntities, AppliesItsRowsInOrder)
{
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("&amp;lt;"), QStringLiteral("<")},
        {QStringLiteral("&amp;amp;"), QStringLiteral("&amp;")},
        {QStringLiteral("&lt;b&gt;x&lt;/b&gt;"), QStringLiteral("<b>x</b>")},
        {QStringLiteral("&quot;a&#39;&#8220;b&#8222;"), QStringLiteral("\"a'\"b\"")},
        {QStringLiteral("a&nbsp;b &#8211; c"), QStringLiteral("a b - c")},
        {QStringLiteral("&hellip;"), QStringLiteral("..")},
        {QStringLiteral("&#8230;"), QStringLiteral("...")},
        {QStringLiteral("eins\nzwei\n"), QStringLiteral("eins<br>zwei<br>")},
        {QStringLiteral("&#8217; &#8221; &AMP; &auml;"), QStringLiteral("&#8217; &#8221; &AMP; &auml;")},
        {QString(), QString()},
    };
    for (const auto& [in, out] : cases) {
        SCOPED_TRACE(in.toStdString());
        EXPECT_EQ(decodeHtmlEntities(in), out);
    }
}

// postDisplayText runs the table of decodeHtmlEntities first and then resolves the remaining
// references as HTML does. That explains the mixed quotes in the first case: "&#8220;" has a row
// and becomes a straight quote, while "&#8221;" has none and becomes the curly one. In
// "&amp;#8217;" the table leaves "&#8217;", which the second step turns into an apostrophe.
TEST(PostDisplayText, ResolvesEveryReferenceTheTableLeaves)
{
    // The numeric edge cases follow the HTML rules: 150 is mapped as in windows-1252 to an en
    // dash. Zero, a surrogate and 1114112, one past the last code point, become U+FFFD.
    const std::pair<const char*, const char*> cases[] = {
        {"Kestrova&#8217;s &#8220;Notizen&#8221;", "Kestrova\u2019s \"Notizen\u201d"},  // table first, then the rest
        {"&#x2019;&#X201C;&#128512;", "\u2019\u201c\U0001F600"},                        // hex, either x, astral
        {"&auml;&Ouml;&szlig; &euro; &rsquo;&NotEqualTilde;", "\u00e4\u00d6\u00df \u20ac \u2019\u2242\u0338"},
        {"&copy 2024 &AMP; &amp;#8217;", "\u00a9 2024 & \u2019"},   // legacy names without ";", double-escaped text
        {"&#150; &#0; &#xD800; &#1114112;", "\u2013 \ufffd \ufffd \ufffd"}, // as HTML maps them
        {"&lt;b&gt;fett&lt;/b&gt; &lt;br&gt;", "<b>fett</b> <br>"},                   // markup stays text
        {"&unbekannt; & &; &# &#x; a&b", "&unbekannt; & &; &# &#x; a&b"},             // no reference: unchanged
        {"  vorn\nhinten  \r", "  vorn<br>hinten  \r"},                              // white space stays
        {"", ""},
    };
    for (const auto& [in, out] : cases) {
        SCOPED_TRACE(in);
        EXPECT_EQ(postDisplayText(QString::fromUtf8(in)).toStdString(), out);
    }
    // Built from pieces because a char pointer, as used in the table, would end at the null
    // character. The text behind that character has to survive.
    EXPECT_EQ(postDisplayText(QStringLiteral("a&#228;") + QChar(u'\0') + QStringLiteral("b")),
              QStringLiteral("a\u00e4") + QChar(u'\0') + QStringLiteral("b"));
}

TEST(DecodeAdress, AppliesItsRowsInOrder)
{
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("https-www-example-de-seite"), QStringLiteral("https://www.example.de/seite")},
        {QStringLiteral("http-example-com"), QStringLiteral("http://example.com")},
        {QStringLiteral("https-shop-net-de"), QStringLiteral("https://shop.net.de")},
        {QStringLiteral("https-www-a-de-my-computer"), QStringLiteral("https://www.a.de/my.computer")},
        {QStringLiteral("https-x-com-a-net-b"), QStringLiteral("https://x.com/a.net/b")},
        {QStringLiteral("nichts zu tun"), QStringLiteral("nichts zu tun")},
        {QString(), QString()},
        // An address that is one already stays as it is.
        {QStringLiteral("https://www.a-de.com/b-de-c"), QStringLiteral("https://www.a-de.com/b-de-c")},
    };
    // The last pair guards against damage: a text that already is an address keeps its "-de",
    // although the same letters would be replaced in a slug.
    for (const auto& [in, out] : cases) {
        SCOPED_TRACE(in.toStdString());
        EXPECT_EQ(decodeAdress(in), out);
    }
}

// Builds a feed of one post in the given encoding. The title goes into the JSON text unescaped, so
// it must not contain quotes or backslashes.
QByteArray feedWithTitle(const QString& title, QStringEncoder::Encoding encoding = QStringEncoder::Utf8)
{
    const QString text = QStringLiteral(R"([{"title":{"rendered":"%1"},"slug":"s"}])").arg(title);
    QStringEncoder encoder(encoding);
    return encoder.encode(text);
}

// The character set comes from the content type. JSON without a charset is read as UTF-8. With no
// content type, another type without a charset, or an unknown charset name, the bytes are read as
// Latin-1, even if they are UTF-8.
TEST(ParseWpPostsBody, ReadsTheBodyByItsCharacterSet)
{
    const QString title = QStringLiteral("Grüße €");
    // What UTF-8 bytes look like when read as Latin-1: "ü" is the bytes C3 BC and turns into two
    // characters. The fallback cases expect exactly this garbled title.
    const QString asLatin1 = QString::fromLatin1(title.toUtf8());
    // Created by name because QStringConverter has no enum value for windows-1252. It is tested
    // apart from Latin-1 since the euro sign exists in windows-1252 but not in Latin-1, which is
    // also why the Latin-1 cases use a title without it.
    QStringEncoder cp1252("windows-1252");
    const QByteArray cp1252Body = cp1252.encode(QStringLiteral(R"([{"title":{"rendered":"%1"}}])").arg(title));
    // The last case, "locale", names no real character set. It is handled like an unknown name, so
    // the result does not depend on the machine's settings.
    struct Case {
        const char* contentType;
        QByteArray body;
        QString title;
    } cases[] = {
        {"application/json", feedWithTitle(title), title},
        {"APPLICATION/JSON", feedWithTitle(title), title},
        {"application/json; charset=UTF-8", feedWithTitle(title), title},
        {"application/json;charset=\"utf-8\"", feedWithTitle(title), title},
        {"application/json; charset=utf-16le", feedWithTitle(title, QStringEncoder::Utf16LE), title},
        {"application/json; charset=windows-1252", cp1252Body, title},
        {"application/json; charset=ISO-8859-1", feedWithTitle(QStringLiteral("Grüße"), QStringEncoder::Latin1),
         QStringLiteral("Grüße")},
        {"text/plain; charset=latin1", feedWithTitle(QStringLiteral("Grüße"), QStringEncoder::Latin1), QStringLiteral("Grüße")},
        {"", feedWithTitle(title), asLatin1},
        {"text/html", feedWithTitle(title), asLatin1},
        {"application/json; charset=x-unknown", feedWithTitle(title), asLatin1},
        {"application/json; charset=locale", feedWithTitle(title), asLatin1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.contentType);
        const QList<WpPost> posts = parseWpPostsBody(c.body, QString::fromLatin1(c.contentType));
        ASSERT_EQ(posts.size(), 1);
        EXPECT_EQ(posts[0].title(), c.title);
    }
}

TEST(ParseWpPostsBody, FailsOnBodiesThatAreNoListOfPosts)
{
    const char* ct = "application/json";
    // An empty array is a valid feed without posts, unlike the empty body among the cases below.
    EXPECT_TRUE(parseWpPostsBody("[]", QString::fromLatin1(ct)).isEmpty());
    struct Case {
        const char* body;
        // Just a part of the message is compared, which leaves room for the parser's own details
        // around it.
        const char* messagePart;
    } cases[] = {
        {"not json", "parse error"},
        {"", "parse error"},
        {R"({"title":{"rendered":"x"}})", "not an array"},
        {R"([{"slug":"a"},1])", "not an object"},
        {R"([{"slug":"a"},{"meta":[1]}])", "meta"},
        {R"([{"title":"plain"}])", "title"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        // One bad element fails the whole body: in [{"slug":"a"},1] the good first post is not
        // returned. The catch names WpFetchError, so a post refused for its meta or title has to
        // arrive as that type as well.
        try {
            parseWpPostsBody(c.body, QString::fromLatin1(ct));
            ADD_FAILURE() << "no error";
        } catch (const WpFetchError& e) {
            EXPECT_TRUE(e.message().contains(QLatin1String(c.messagePart))) << e.message().toStdString();
        }
    }
}

// A feed of `count` posts with the slugs p0, p1, ... followed by `tail`.
QByteArray feedOf(int count, const QByteArray& tail = {})
{
    QByteArray body = "[";
    // The comma goes before each post but the first, so a count of 2 gives
    // [{"slug":"p0"},{"slug":"p1"}]. A tail therefore has to bring its own leading comma.
    for (int i = 0; i < count; ++i)
        body += (i ? "," : "") + QByteArray(R"({"slug":"p)") + QByteArray::number(i) + "\"}";
    return body + tail + "]";
}

TEST(ParseWpPostsBody, KeepsAtMostTheCapAndCountsTheRest)
{
    // The numbers in the table are written for a cap of 300, so a changed cap stops the test here
    // instead of failing case by case.
    ASSERT_EQ(kMaxListedPosts, 300);
    struct Case {
        const char* name;
        QByteArray body;
        // Together they make up the length of the array. The million case has 999999 objects with
        // a comma and one without, so 1000000 - 300 = 999700 are omitted. The tail in the case
        // before adds three elements that would each be refused below the cap.
        qsizetype kept, omitted;
    } cases[] = {
        {"one below the cap", feedOf(299), 299, 0},
        {"exactly the cap", feedOf(300), 300, 0},
        {"one past the cap", feedOf(301), 300, 1},
        // Elements past the cap are counted, never converted.
        {"past the cap anything goes", feedOf(300, R"(,1,{"title":"plain"},[])"), 300, 3},
        {"a million posts", QByteArray("[") + QByteArray("{},").repeated(999999) + "{}]", 300, 999700},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts at a value the parser never reports, so a count that was not written shows up
        // even where 0 is expected.
        qsizetype omitted = -1;
        const QList<WpPost> posts = parseWpPostsBody(c.body, QStringLiteral("application/json"), &omitted);
        ASSERT_EQ(posts.size(), c.kept);
        EXPECT_EQ(omitted, c.omitted);
        // The posts of the million case have no slug and skip this check. For the others the last
        // slug follows from the number kept: p299 for 300 posts.
        if (posts[0].slug() == QLatin1String("p0")) {
            EXPECT_EQ(posts.last().slug(), QStringLiteral("p%1").arg(c.kept - 1)) << "the first posts, in feed order";
        }
    }
}

// Runs a fetch to its end: the posts, or the failure's message.
std::optional<QList<WpPost>> fetch(const DemoSite& site, QString* error)
{
    // Lives in this function, so the fetch must be over before it returns.
    QNetworkAccessManager nam;
    // Takes the base address alone, not the settings, so neither the key nor the sign-in can reach
    // this request.
    const QFuture<WpPostList> future = fetchWpPosts(nam, site.baseUrl());
    if (!waitForFuture(future)) {
        *error = QStringLiteral("timed out");
        return std::nullopt;
    }
    return wpPostsResult(future, error);
}

TEST(FetchWpPosts, ReadsTheSiteFeedInOrder)
{
    DemoSite site;
    QString error;
    const auto posts = fetch(site, &error);
    ASSERT_TRUE(posts) << error.toStdString();
    // Guards the indexed reads below.
    ASSERT_EQ(posts->size(), 5);
    // The title keeps its entity, because decoding is left to decodeHtmlEntities and
    // postDisplayText.
    EXPECT_EQ(posts->at(0).title(), QStringLiteral("Grüße aus Köln &#8211; Übersicht"));
    EXPECT_EQ(posts->at(0).strURL(), site.baseUrl() + QStringLiteral("/list/"));
    // The record hands out the slug form unchanged; turning it into an address is a separate step,
    // as the next line shows.
    EXPECT_EQ(posts->at(1).strURL(), QStringLiteral("https-www-example-de-seite"));
    EXPECT_EQ(decodeAdress(posts->at(1).strURL()), QStringLiteral("https://www.example.de/seite"));
    EXPECT_EQ(posts->at(2).excerpt(), QStringLiteral("Erste Zeile\nzweite Zeile\ndritte Zeile &#8230;"));

    const auto request = site.lastFeedRequest();
    ASSERT_TRUE(request);
    EXPECT_EQ(request->method, QStringLiteral("GET"));
    EXPECT_EQ(request->target, QStringLiteral("/wp-json/wp/v2/posts?_embed&per_page=30"));
    // The submission key belongs to submitPost alone and must not go out with a plain read of the
    // feed.
    EXPECT_TRUE(request->headerValues("x-api-key").isEmpty());
    EXPECT_TRUE(request->headerValues("Content-Type").isEmpty());
}

TEST(FetchWpPosts, FollowsTheAnswerItGets)
{
    DemoSite site;
    const QByteArray utf8 = feedWithTitle(QStringLiteral("Grüße"));
    const QByteArray latin1 = feedWithTitle(QStringLiteral("Grüße"), QStringEncoder::Latin1);
    // The same misreading as in ReadsTheBodyByItsCharacterSet, here reached through a real answer
    // without a usable charset.
    const QString mojibake = QString::fromLatin1(QStringLiteral("Grüße").toUtf8());
    // The fixed message for an answer with a status other than 200. The body is then ignored: the
    // 201 case carries a valid feed and still fails.
    const QString statusError = QStringLiteral("Fehler beim Abrufen der Beiträge.");
    struct Case {
        const char* name;
        HookAnswer answer;
        QString title;        // expected first title, or
        QString error;        // expected error ("*": any text except the status error)
    } cases[] = {
        {"UTF-8", HookAnswer(200, utf8), QStringLiteral("Grüße"), {}},
        {"json without charset", HookAnswer(200, utf8, QByteArray("application/json")), QStringLiteral("Grüße"), {}},
        {"ISO-8859-1", HookAnswer(200, latin1, QByteArray("application/json; charset=ISO-8859-1")), QStringLiteral("Grüße"), {}},
        {"no content type", HookAnswer(200, utf8, std::nullopt), mojibake, {}},
        {"unknown charset", HookAnswer(200, utf8, QByteArray("application/json; charset=x-bogus")), mojibake, {}},
        {"201", HookAnswer(201, utf8), {}, statusError},
        {"304", HookAnswer(304, {}), {}, statusError},
        {"404", HookAnswer(404, "[]"), {}, statusError},
        {"500", HookAnswer(500, utf8), {}, statusError},
        {"not JSON", HookAnswer(200, "<html>"), {}, QStringLiteral("*")},
        {"not an array", HookAnswer(200, R"({"a":1})"), {}, QStringLiteral("posts feed: the JSON value is not an array")},
        {"element not an object", HookAnswer(200, "[[]]"), {}, QStringLiteral("posts feed: an element of the array is not an object")},
        {"meta a non-empty array", HookAnswer(200, R"([{"slug":"a"},{"meta":[1]}])"), {}, QStringLiteral("feed item: \"meta\" is not an object")},
        // What arrives before the cut would parse as an empty list.
        {"connection closed mid-answer", HookAnswer(200, "[]" + QByteArray(40, ' ')).closedAfter(2), {}, QStringLiteral("*")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Replaces the answer of the previous case, so one running site serves the whole table.
        site.setFeedAnswer(c.answer);
        QString error;
        const auto posts = fetch(site, &error);
        // Three kinds of case: an empty error means the title is compared, "*" accepts a message
        // whose wording comes from the parser or the network, and other texts have to match
        // exactly.
        if (c.error.isEmpty()) {
            ASSERT_TRUE(posts) << error.toStdString();
            ASSERT_FALSE(posts->isEmpty());
            EXPECT_EQ(posts->at(0).title(), c.title);
        } else if (c.error == QLatin1String("*")) {
            EXPECT_FALSE(posts);
            EXPECT_FALSE(error.isEmpty());
            // A broken body or connection must not be reported as a wrong status, since the status
            // was 200.
            EXPECT_NE(error, statusError);
        } else {
            EXPECT_FALSE(posts);
            EXPECT_EQ(error, c.error);
        }
    }
}

// The cap applies to the joined list, not to each source. With 2 unpublished posts and a feed of
// 310 there are 312 in all: 300 are kept, 12 are omitted, and the feed's part ends at p297.
TEST(FetchWpPosts, TheUnpublishedPostsAndTheFeedTogetherKeepTheCap)
{
    DemoSite site;
    QNetworkAccessManager nam;
    // Uses EXPECT throughout because the ASSERT macros return without a value, which a lambda
    // returning a list cannot do. A failed fetch gives an empty list, which the size checks of the
    // callers catch.
    const auto listed = [&](qsizetype* omitted) {
        const QFuture<WpPostList> future = fetchPostsWithUnpublished(nam, site.restSettings());
        EXPECT_TRUE(waitForFuture(future));
        QString error;
        const std::optional<QList<WpPost>> posts = wpPostsResult(future, &error, omitted);
        EXPECT_TRUE(posts) << error.toStdString();
        return posts.value_or(QList<WpPost>());
    };
    // With an empty feed the list holds the unpublished posts alone, which gives their number
    // without fixing it in the test.
    site.setFeedAnswer(HookAnswer(200, "[]", QByteArray("application/json")));
    qsizetype omitted = -1;
    const qsizetype unpublished = listed(&omitted).size();
    ASSERT_GT(unpublished, 0) << "the demo site keeps a draft";
    EXPECT_EQ(omitted, 0);

    // The unpublished posts come first; the feed fills the list up to the cap.
    site.setFeedAnswer(HookAnswer(200, feedOf(310), QByteArray("application/json")));
    const QList<WpPost> posts = listed(&omitted);
    ASSERT_EQ(posts.size(), kMaxListedPosts);
    // The feed is 10 posts over the cap by itself, and each unpublished post in front pushes out
    // one more.
    EXPECT_EQ(omitted, unpublished + 10);
    EXPECT_NE(posts[0].details().status, QStringLiteral("publish"));
    // The first post of the feed follows directly after the last unpublished one.
    EXPECT_EQ(posts[unpublished].slug(), QStringLiteral("p0"));
    EXPECT_EQ(posts.last().slug(), QStringLiteral("p%1").arg(kMaxListedPosts - unpublished - 1));
}

TEST(FetchWpPosts, FailsWithTheTransportErrorWhenNothingAnswers)
{
    QNetworkAccessManager nam;
    // A local port on which nothing listens makes the connection fail at once, without any outside
    // network.
    const auto future = fetchWpPosts(nam, QStringLiteral("http://127.0.0.1:%1").arg(unusedLocalPort()));
    ASSERT_TRUE(waitForFuture(future));
    QString error;
    EXPECT_FALSE(wpPostsResult(future, &error));
    // The message is the network layer's own, not the fixed status text, because there was no
    // answer whose status could be judged. Case is ignored as the wording is not the client's.
    EXPECT_TRUE(error.contains(QLatin1String("refused"), Qt::CaseInsensitive)) << error.toStdString();
}

} // namespace

namespace {

TEST(FetchWpPosts, EndsWhenItsManagerGoesAway)
{
    DemoSite site;
    // The answer is held back for 3 seconds, so the request is still open when the manager is
    // destroyed.
    site.setFeedAnswer(HookAnswer(200, "[]").delayed(3000));
    // On the heap, so that the test can destroy it in the middle of the request.
    auto nam = std::make_unique<QNetworkAccessManager>();
    const auto future = fetchWpPosts(*nam, site.baseUrl());
    QEventLoop loop;
    // Runs the event loop for 100 ms so that the request gets under way before the manager goes.
    QTimer::singleShot(100, &loop, &QEventLoop::quit);
    loop.exec();
    // If the fetch were already over, the rest would prove nothing about losing the manager.
    ASSERT_FALSE(future.isFinished());
    nam.reset();
    // The limit matters: 100 ms plus 2000 ms is still less than the 3000 ms delay, so the late
    // answer cannot be what ends the future.
    ASSERT_TRUE(waitForFuture(future, 2000));
    QString error;
    // The end has to be a failure with a message. An empty list would look like a site without
    // posts.
    EXPECT_FALSE(wpPostsResult(future, &error));
    EXPECT_FALSE(error.isEmpty());
}

} // namespace

// These members are read more leniently than title or meta: a value of the wrong type leaves the
// member empty instead of refusing the post.
TEST(WpPostFromJson, ReadsIdLinkStatusAndDateLeniently)
{
    const WpPost post = WpPost::fromJson(json::parse(
        R"({"id":12,"link":"https://blog.example/hello-world/","status":"future","date_gmt":"2026-12-18T08:00:00"})"));
    EXPECT_EQ(post.details().id, 12);
    EXPECT_EQ(post.details().link, QStringLiteral("https://blog.example/hello-world/"));
    EXPECT_EQ(post.details().status, QStringLiteral("future"));
    ASSERT_TRUE(post.details().date);
    // The feed's date_gmt carries no zone, so it has to be read as UTC. Read as local time, it
    // would be off by the machine's offset.
    EXPECT_EQ(*post.details().date, QDateTime(QDate(2026, 12, 18), QTime(8, 0), Qt::UTC));
    // Members of another type are no error, they stay empty.
    const WpPost odd = WpPost::fromJson(json::parse(R"({"id":"x","link":5,"status":null,"date_gmt":"gestern"})"));
    // Compared with default-constructed details, so this covers the members together, including
    // the unreadable date.
    EXPECT_EQ(odd.details(), WpPostDetails{});
}

TEST(PostAddress, AnAbsoluteStrUrlElseThePostsOwnPage)
{
    struct Case {
        const char* name;
        // Items without a strURL show that the slug takes part as well, because fromJson uses it
        // as the strURL when no other is found.
        const char* item;
        const char* address;
    } cases[] = {
        {"strURL in meta", R"({"slug":"x","meta":{"strURL":"https://a.de/s"},"link":"https://blog/x/"})", "https://a.de/s"},
        {"address in slug form", R"({"slug":"https-www-example-de-seite","link":"https://blog/p/"})",
         "https://www.example.de/seite"},
        {"a slug made from the title", R"({"slug":"hello-world","meta":[],"link":"https://blog/hello-world/"})",
         "https://blog/hello-world/"},
        {"what the endpoint sends for a missing address", R"({"slug":"kein-href-gefunden","meta":{"strURL":"kein href gefunden"},"link":"http://127.0.0.1:8/?p=3"})",
         "http://127.0.0.1:8/?p=3"},
        {"a script address is no page", R"j({"slug":"x","meta":{"strURL":"javascript:alert(1)"},"link":"https://blog/x/"})j",
         "https://blog/x/"},
        {"neither: the decoded strURL", R"({"slug":"www-example-de-seite","link":"/relative"})", "www.example.de/seite"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(postAddress(WpPost::fromJson(json::parse(c.item))), QString::fromUtf8(c.address));
    }
}
