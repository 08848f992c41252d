// Answers of the site and the post send log with members of unexpected
// types: they read as empty, never as a crash.
#include "core/site/post_draft.h"
#include "core/site/post_send_log.h"
#include "core/site/wp_post_edit.h"
#include "core/site/wp_rest_client.h"
#include "core/site/wp_terms.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kestrova;
using nlohmann::json;

// A member of an unexpected type costs only itself, while an unusable id costs the whole record,
// because nothing could refer to a post or term without one.
TEST(SiteJson, PostsAndTermsWithMembersOfAnotherType)
{
    // The id 12.0 is a JSON float with a whole value and reads as 12; the same field with 1.5 is
    // refused further down.
    const std::optional<SitePost> post = sitePostFromJson(json::parse(R"({
        "id": 12.0, "title": {"raw": 5, "rendered": "R"}, "content": {"rendered": "<p>C</p>"},
        "status": ["publish"], "link": null, "categories": [4, "5", -1, 6.5, 7], "tags": {"6": 6},
        "date_gmt": 20240501, "modified_gmt": "2024-05-01T10:11:12"})"));
    ASSERT_TRUE(post);
    EXPECT_EQ(post->id, 12);
    EXPECT_EQ(post->title, QString());   // "raw" is there but no text
    // Here "raw" is absent altogether, so the rendered text is taken. The title above shows the
    // other case: a "raw" that is present blocks the fallback to "R", even though it is a number.
    EXPECT_EQ(post->content, QStringLiteral("<p>C</p>"));
    EXPECT_EQ(post->status, QString());
    EXPECT_EQ(post->link, QString());
    // Entries are judged one by one: the text "5", the negative -1 and the fraction 6.5 drop out,
    // while 4 and 7 keep their order.
    EXPECT_EQ(post->categories, (QList<qint64>{4, 7}));
    // An object is not searched for ids, although its value 6 would be a valid one.
    EXPECT_TRUE(post->tags.isEmpty());
    EXPECT_FALSE(post->date);
    EXPECT_EQ(post->modified, parseWpDateGmt(QStringLiteral("2024-05-01T10:11:12")));

    for (const char* noPost : {R"({"id":"12"})", R"({"id":0})", R"({"id":1.5})", "[12]", "null"})
        EXPECT_FALSE(sitePostFromJson(json::parse(noPost))) << noPost;

    const QList<WpTerm> terms = termsFromJson(json::parse(
        R"([{"id":3,"name":"A &amp; B","parent":"1"}, {"id":"4","name":"x"}, 5, {"name":"y"}, {"id":6,"name":[]}])"));
    // Entries without a positive whole id vanish: the text "4", the bare 5 and the entry with only
    // a name. The others stay with defaults for what is unreadable, so parent "1" gives 0 and the
    // name [] gives an empty text. Names come back with their entities decoded.
    EXPECT_EQ(terms, (QList<WpTerm>{{3, QStringLiteral("A & B"), 0}, {6, QString(), 0}}));
    EXPECT_TRUE(termsFromJson(json::parse(R"({"id":3})")).isEmpty());
}

TEST(SiteJson, ErrorBodiesOfAnotherShape)
{
    auto answer = [](const char* body) {
        RestAnswer a;
        a.answered = true;
        a.status = 400;
        a.body = body;
        return a;
    };
    EXPECT_EQ(answer(R"({"code":5,"message":["x"]})").errorCode(), QString());
    EXPECT_EQ(restErrorText(answer(R"({"code":5,"message":["x"]})")),
              QStringLiteral("Fehler 400: Die Seite hat die Anfrage abgelehnt."));
    // The code is text and is used, but "params" is an array here where names would be keys, so no
    // parameter is named in the sentence.
    EXPECT_EQ(restErrorText(answer(R"({"code":"rest_invalid_param","data":{"params":["date"]}})")),
              QStringLiteral("Fehler 400: Eine Angabe ist ungültig. (rest_invalid_param)"));
    EXPECT_EQ(restErrorText(answer(R"(["rest_forbidden"])")), QStringLiteral("Fehler 400: Die Seite hat die Anfrage abgelehnt."));
    EXPECT_TRUE(answer("\"text\"").json().is_null());
    // 100000 open brackets are unfinished as well as extremely deep, and must end as a null value
    // without exhausting the stack.
    EXPECT_TRUE(answer(QByteArray(100000, '[').constData()).json().is_null());
}

TEST(SiteJson, SendLogReadsEarlierFilesAndSurvivesBrokenOnes)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("post-sends.json"));
    const QString site = QStringLiteral("https://www.example.de");
    const QDateTime first(QDate(2024, 5, 1), QTime(10, 11, 12), Qt::UTC);
    const QDateTime second(QDate(2024, 6, 2), QTime(8, 0), Qt::UTC);
    // The file closes when the lambda returns, so the log sees all the bytes. A failed ASSERT in
    // here leaves only the lambda, not the test.
    auto write = [&](const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    };
    auto read = [&] {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };

    // A log as earlier versions wrote it, with a site of odd shape beside.
    QJsonObject ofSite{{QStringLiteral("12"), wpDateGmt(first)}, {QStringLiteral("13"), 7}};
    const QByteArray earlier = QJsonDocument(QJsonObject{{site, ofSite}, {QStringLiteral("https://b.example"), 3}})
                                   .toJson(QJsonDocument::Indented);
    write(earlier);
    PostSendLog log(path);
    EXPECT_EQ(log.lastSent(site, 12), first);
    EXPECT_FALSE(log.lastSent(site, 13));
    EXPECT_FALSE(log.lastSent(QStringLiteral("https://b.example"), 12));

    // Recording writes the bytes an earlier version would have written.
    ASSERT_TRUE(log.record(site, 13, second));
    ofSite.insert(QStringLiteral("13"), wpDateGmt(second));
    // The comparison is by bytes, so indentation and key order count too. Only the 7 under "13"
    // gives way to a date; the odd 3 of the other site must be written back untouched.
    EXPECT_EQ(read(), QJsonDocument(QJsonObject{{site, ofSite}, {QStringLiteral("https://b.example"), 3}})
                          .toJson(QJsonDocument::Indented));
    // Recording for a site whose value is the number 3 replaces that value with an object, and
    // leaves the first site's entries alone.
    ASSERT_TRUE(log.record(QStringLiteral("https://b.example"), 1, first));
    EXPECT_EQ(log.lastSent(QStringLiteral("https://b.example"), 1), first);
    EXPECT_EQ(log.lastSent(site, 12), first);

    // The same log object is kept while the file changes beneath it, so its answers have to follow
    // the file and not remembered entries. A broken file counts as an empty log, and the next
    // record must succeed and be readable again.
    for (const QByteArray& broken : {QByteArray("{\"x\":"), QByteArray("[1]"), QByteArray(100000, '[')}) {
        write(broken);
        EXPECT_FALSE(log.lastSent(site, 12));
        ASSERT_TRUE(log.record(site, 12, second));
        EXPECT_EQ(log.lastSent(site, 12), second);
    }
}
