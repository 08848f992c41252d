// The texts of a post sent with the REST method: a remark as safe HTML and
// back, the request body, the page title without its quotation marks, the
// GMT dates and WordPress's errors in German.
#include "core/notes/notes_document.h"
#include "core/site/post_draft.h"
#include "core/site/remark_html.h"
#include "core/site/wp_rest_client.h"

#include <QTimeZone>
#include <gtest/gtest.h>

using namespace kestrova;

// Checks the text steps of a REST post one by one, on literal input and without sending a request.
// remarkToHtml turns a remark into post content, sourceLineHtml gives a line to append to it, and
// htmlToRemark takes the two apart again. restPostBody turns a filled draft into the request's
// bytes, and restErrorText turns an answer into the message to show. Results are compared as whole
// strings, so a changed space, member order or punctuation mark in the output fails a test.
TEST(RemarkHtml, PlainTextInSafeHtmlOut)
{
    // Paragraphs are joined by one newline and lines inside one by a br element. A line holding
    // only a space counts as blank, and CRLF counts as LF. In the parenthesis case the first
    // closing parenthesis pairs with the one opened inside the address and stays in the link; the
    // second belongs to the sentence and stays outside.
    const struct {
        const char* name;
        QString remark;
        QString html;
    } cases[] = {
        {"one line", QStringLiteral("Gute Quelle"), QStringLiteral("<p>Gute Quelle</p>")},
        {"lines of a paragraph", QStringLiteral("eins\nzwei"), QStringLiteral("<p>eins<br />zwei</p>")},
        {"blank lines part paragraphs", QStringLiteral("eins\n\n \n zwei\r\n\r\ndrei"),
         QStringLiteral("<p>eins</p>\n<p>zwei</p>\n<p>drei</p>")},
        {"quote lines", QStringLiteral("> Zitat eins\n>Zitat zwei\nMeine Meinung"),
         QStringLiteral("<blockquote><p>Zitat eins<br />Zitat zwei</p></blockquote>\n<p>Meine Meinung</p>")},
        {"markup is text", QStringLiteral("<script>alert(\"x\")</script> & <b>fett</b>"),
         QStringLiteral("<p>&lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt; &amp; &lt;b&gt;fett&lt;/b&gt;</p>")},
        {"addresses become links", QStringLiteral("Siehe https://a.de/x?a=1&b=2. Und www.b.de!"),
         QStringLiteral("<p>Siehe <a href=\"https://a.de/x?a=1&amp;b=2\">https://a.de/x?a=1&amp;b=2</a>. Und "
                        "<a href=\"https://www.b.de\">www.b.de</a>!</p>")},
        {"a parenthesis closes around an address", QStringLiteral("(https://a.de/wiki/A_(B))"),
         QStringLiteral("<p>(<a href=\"https://a.de/wiki/A_(B)\">https://a.de/wiki/A_(B)</a>)</p>")},
        {"no script address", QStringLiteral("javascript:alert(1) http://"),
         QStringLiteral("<p>javascript:alert(1) http://</p>")},
        {"a quote cannot break out of an address", QStringLiteral("https://a.de/\"onmouseover=x"),
         QStringLiteral("<p><a href=\"https://a.de/\">https://a.de/</a>&quot;onmouseover=x</p>")},
        {"empty", QString(), QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(remarkToHtml(c.remark), c.html);
    }
}

// Reading back must be lossless or refused: HTML that remarkToHtml could not have written yields
// no remark, so that editing it as a remark cannot drop markup.
TEST(RemarkHtml, OurOwnHtmlComesBackAsTheRemarkAndForeignMarkupDoesNot)
{
    // The leading newline lets the line be appended directly to a remark's HTML, as the loop below
    // does.
    const QString source = sourceLineHtml(QStringLiteral("https://www.example.de/seite?a=1&b=2"));
    EXPECT_EQ(source, QStringLiteral("\n<p>Quelle: <a href=\"https://www.example.de/seite?a=1&amp;b=2\">"
                                     "https://www.example.de/seite?a=1&amp;b=2</a></p>"));
    // Text that is not a web address gives an empty string, so appending the result adds nothing,
    // not even an empty paragraph.
    EXPECT_TRUE(sourceLineHtml(QStringLiteral("kein href gefunden")).isEmpty());
    EXPECT_TRUE(sourceLineHtml(QStringLiteral("javascript:alert(1)")).isEmpty());

    // Combines a quote, characters that need escaping, a line break, a blank line and a link, so
    // one round trip covers them together.
    const QString remark = QStringLiteral("> Zitat mit <Zeichen> & \"Anführung\"\nMeinung dazu\nzweite Zeile\n\n"
                                          "Mehr unter https://a.de/x.");
    const QString html = remarkToHtml(remark);
    for (const bool withSource : {false, true}) {
        const auto back = htmlToRemark(html + (withSource ? source : QString()));
        // Must stop the test here, because back is dereferenced below.
        ASSERT_TRUE(back) << withSource;
        EXPECT_EQ(back->withSourceLine, withSource);
        // Compares the HTML rendered again, not the remark, since different remarks can give the
        // same HTML: "> Zitat" and ">Zitat" both do. It also proves that the source line was taken
        // out of the remark, as it would otherwise show up as an extra paragraph.
        EXPECT_EQ(remarkToHtml(back->remark), html) << back->remark.toStdString();
    }
    // Markup that the remark form cannot hold is kept as HTML.
    for (const QString& foreign : {QStringLiteral("<p>Mit <strong>fett</strong></p>"),
                                   QStringLiteral("<p>eins</p><ul><li>x</li></ul>"),
                                   QStringLiteral("<p>Zeile\nmit Umbruch im Quelltext</p>"),
                                   QStringLiteral("nur Text ohne Absatz"),
                                   QStringLiteral("<blockquote><p>a</p><p>b</p></blockquote>")}) {
        EXPECT_FALSE(htmlToRemark(foreign)) << foreign.toStdString();
    }
}

TEST(RemarkHtml, TheRemarkOfAnEntryKeepsItsLineBreaks)
{
    const QString document = buildNoteEntry(QDateTime(QDate(2024, 3, 14), QTime(9, 5, 7)),
                                            QStringLiteral("https://a.de/"), QStringLiteral("T"),
                                            QStringLiteral("> Zitat & <mehr>\nZeile zwei\n\nAbsatz"));
    const NoteEntryList entries = splitNotesDocument(document);
    // front() below needs at least one entry.
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(remarkTextOf(entries.front()), QStringLiteral("> Zitat & <mehr>\nZeile zwei\n\nAbsatz"));
    // This entry's HTML is set by hand and has no remark in it, so the result is the text in
    // comment.
    NoteEntry bare;
    bare.setHtml(QStringLiteral("<div id=\"x\">nur Text</div>"));
    bare.comment = kNoCommentText;
    EXPECT_EQ(remarkTextOf(bare), kNoCommentText);
}

TEST(PostDraft, BodyDatesAndTitle)
{
    PostDraft d;
    d.entryId = QStringLiteral("14.03.2024.09.05.07.28");
    d.pageAddress = QStringLiteral("https://www.example.de/seite");
    d.title = QStringLiteral("Grüße \"aus\" Köln");
    d.content = QStringLiteral("<p>x</p>");
    d.status = QStringLiteral("draft");
    // The date, categories and tags were never set, so their members are missing altogether.
    // Umlauts are sent as UTF-8, not as escapes.
    EXPECT_EQ(restPostBody(d), QByteArray(R"({"title":"Grüße \"aus\" Köln","content":"<p>x</p>","status":"draft",)"
                                          R"("slug":"https://www.example.de/seite",)"
                                          R"("meta":{"strId":"14.03.2024.09.05.07.28",)"
                                          R"("strURL":"https://www.example.de/seite"}})"));
    d.status = QStringLiteral("future");
    // Berlin is one hour ahead of UTC in December, so 09:00 here must become 08:00 in date_gmt.
    d.date = QDateTime(QDate(2026, 12, 18), QTime(9, 0), QTimeZone("Europe/Berlin"));
    d.categories = QList<qint64>{2, 3};
    // An empty list that was set is sent as [], unlike an unset one, which is left out.
    d.tags = QList<qint64>{};
    EXPECT_EQ(restPostBody(d), QByteArray(R"({"title":"Grüße \"aus\" Köln","content":"<p>x</p>","status":"future",)"
                                          R"("date_gmt":"2026-12-18T08:00:00","categories":[2,3],"tags":[],)"
                                          R"("slug":"https://www.example.de/seite",)"
                                          R"("meta":{"strId":"14.03.2024.09.05.07.28",)"
                                          R"("strURL":"https://www.example.de/seite"}})"));

    // The text names no zone and must be read as UTC; read as local time it would be another
    // instant wherever the local offset is not zero.
    EXPECT_EQ(parseWpDateGmt(QStringLiteral("2026-12-18T08:00:00")), QDateTime(QDate(2026, 12, 18), QTime(8, 0), Qt::UTC));
    for (const char* bad : {"0000-00-00T00:00:00", "2026-12-18 08:00", "", "2026-12-18T08:00:00Z"})
        EXPECT_FALSE(parseWpDateGmt(QString::fromLatin1(bad))) << bad;

    // Only one outer pair of quotation marks is removed, so inner ones survive. A lone mark is no
    // pair and stays.
    const struct {
        const char* in;
        const char* out;
    } titles[] = {{"\"Startseite\"", "Startseite"}, {"\"\"", ""}, {"\"", "\""}, {"ohne", "ohne"},
                  {"\"innen \"zitiert\"\"", "innen \"zitiert\""}, {"kein pgtit gefunden", "kein pgtit gefunden"}};
    for (const auto& t : titles)
        EXPECT_EQ(plainPageTitle(QString::fromUtf8(t.in)), QString::fromUtf8(t.out)) << t.in;
}

// A known code gives a German sentence, an unknown one quotes the site's own message with its
// newline turned into a space, and a body that is not JSON is judged by the status alone. Success
// gives an empty text.
TEST(RestErrors, WordPressCodesInGermanWords)
{
    auto answer = [](int status, const char* body) {
        RestAnswer a;
        a.answered = true;
        a.status = status;
        a.body = body;
        return a;
    };
    const struct {
        RestAnswer answer;
        QString text;
    } cases[] = {
        {answer(403, R"({"code":"rest_cannot_publish","message":"Sorry, you are not allowed to publish posts."})"),
         QStringLiteral("Fehler 403: Dieser Benutzer darf keine Beiträge veröffentlichen. (rest_cannot_publish)")},
        {answer(401, R"({"code":"incorrect_password","message":"The provided password is invalid."})"),
         QStringLiteral("Fehler 401: Das Anwendungspasswort ist falsch. (incorrect_password)")},
        {answer(400, R"({"code":"rest_invalid_param","message":"Invalid parameter(s): date_gmt","data":{"params":{"date_gmt":"x"}}})"),
         QStringLiteral("Fehler 400: Eine Angabe ist ungültig: date_gmt. (rest_invalid_param)")},
        {answer(400, R"({"code":"my_plugin_says_no","message":"Nope,\nnot today."})"),
         QStringLiteral("Fehler 400: Die Seite hat die Anfrage abgelehnt. Die Seite sagt: „Nope, not today.“ "
                        "(my_plugin_says_no)")},
        {answer(401, "<html>Unauthorized</html>"),
         QStringLiteral("Fehler 401: Benutzername oder Anwendungspasswort sind falsch, oder der Server entfernt den "
                        "Authorization-Header.")},
        {answer(201, "{}"), QString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(restErrorText(c.answer), c.text) << c.answer.body.toStdString();
    // Here answered is not set, so the message comes from transportError instead of a status and
    // body.
    RestAnswer none;
    none.transportError = QStringLiteral("Connection refused");
    EXPECT_EQ(restErrorText(none), QStringLiteral("Keine Antwort von der Seite: Connection refused"));
}
