// The card heights told without making the card: each must be the height
// of the card laid out, for entries as saves write them, at widths where
// their lines fit, wrap, or nearly fit; text the quick path cannot vouch
// for gets no height.
#include "app/widgets/app_theme.h"
#include "app/notes/note_card.h"
#include "app/notes/note_card_metrics.h"
#include "core/notes/notes_document.h"

#include <QFontInfo>
#include <QtTest>

#include <random>

using namespace kestrova;

namespace {

// One fixed moment for every entry, so the HTML built here is the same on each day the tests run.
const QDateTime kNow(QDate(2024, 3, 14), QTime(9, 30, 5));

QString entryHtml(const QString& address, const std::optional<QString>& title, const QString& note)
{
    return buildNoteEntry(kNow, address, title, note);
}

// The expected value: it makes the real card and asks it for its height. A new card for each call
// means that no layout from an earlier width can carry over.
int cardHeight(const QString& html, const QFont& font, int width)
{
    NoteEntry entry;
    entry.setHtml(html);
    NoteCard card(entryElementOf(entry), font);
    // Where lines wrap decides the height, so the width has to be set before the height is read.
    card.setTextWidth(width);
    return card.textHeight();
}

// The fonts the cards are shown in: the app's (bundled) and the system's.
QFont font(const QString& which)
{
    QFont f;
    // Only "app" is looked for; with any other name, "system" included, the family stays unset and
    // Qt's default font is used.
    if (which == QLatin1String("app"))
        f.setFamilies({QStringLiteral("Hind")});
    // Pixels rather than points, so the size does not change with the screen's resolution.
    f.setPixelSize(AppTheme::kBodyTextPixelSize);
    return f;
}

} // namespace

// Each test compares two ways to one number: NoteCardMetrics::textHeight() reads it from the HTML,
// cardHeight() from a card laid out with the same font and width. An empty answer is allowed for
// ordinary entries, but the tests count the answers, as a quick path that declined everything
// would otherwise pass. A wrong height fails at once.
class TestNoteCardMetrics : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this before the other slots, so the bundled font is there when the first row
    // asks for it.
    void initTestCase();
    void heightOfCard_data();
    void heightOfCard();
    void widthsAroundALine_data();
    void widthsAroundALine();
    void randomEntries_data();
    void randomEntries();
    void noHeightWithoutTheCard_data();
    void noHeightWithoutTheCard();
};

void TestNoteCardMetrics::initTestCase()
{
    QVERIFY(AppTheme::loadBundledFonts());
    // QFontInfo names the font Qt really matched, while QFont would only repeat the name asked
    // for. Without this check a missing font would be replaced silently and the "app" rows would
    // measure some other one.
    QCOMPARE(QFontInfo(font(QStringLiteral("app"))).family(), QStringLiteral("Hind"));
}

// Entries as saves write them: the quick path answers, and its answer is
// the laid-out card's height at each width.
void TestNoteCardMetrics::heightOfCard_data()
{
    QTest::addColumn<QString>("font");
    QTest::addColumn<QString>("html");
    const QString address = QStringLiteral("https://www.example.org/artikel/7/seite-12?ref=notiz&x=84");
    // Has no space to wrap at, so narrow widths meet a word longer than the line.
    const QString longWord = QStringLiteral("Donaudampfschifffahrtsgesellschaftskapit\u00e4nsm\u00fctzenabzeichen").repeated(3);
    const QString sentence = QStringLiteral("Ein l\u00e4ngerer Satz \u00fcber Dinge, der auf einer schmalen Karte umbricht. ");
    const struct {
        const char* name;
        QString html;
    } entries[] = {
        {"one line", entryHtml(address, QStringLiteral("Artikel 7"), QStringLiteral("Gute Quelle."))},
        {"two lines", entryHtml(address, QStringLiteral("Titel"), QStringLiteral("Eins\nZwei"))},
        {"blank line", entryHtml(address, QStringLiteral("Titel"), QStringLiteral("Eins\n\nZwei"))},
        {"ends with a break", entryHtml(address, QStringLiteral("Titel"), QStringLiteral("Eins\n"))},
        {"ends with two breaks", entryHtml(address, QStringLiteral("Titel"), QStringLiteral("Eins\n\n"))},
        {"starts with a break", entryHtml(address, QStringLiteral("Titel"), QStringLiteral("\nEins"))},
        {"only a break", entryHtml(address, QStringLiteral("Titel"), QStringLiteral("\n"))},
        {"space after a break", entryHtml(address, QStringLiteral("Titel"), QStringLiteral("Eins\n Zwei"))},
        {"typed break tag", entryHtml(address, QStringLiteral("Titel"), QStringLiteral("Eins<br/>Zwei<BR>Drei"))},
        {"empty comment", entryHtml(address, QStringLiteral("Titel"), QString())},
        {"no title", entryHtml(address, std::nullopt, QStringLiteral("x"))},
        {"empty title", entryHtml(address, QString(), QStringLiteral("x"))},
        {"escaped characters",
         entryHtml(QStringLiteral("https://a.example/?q=\"x\"&y=<z>"), QStringLiteral("<Dinge> & \"mehr\""),
                   QStringLiteral("a < b & c > d \"Zitat\" &amp;"))},
        {"typography", entryHtml(address, QStringLiteral("\u00dcber \u201eDinge\u201c \u2013 mehr\u2026"),
                                 QStringLiteral("Gr\u00fc\u00dfe aus K\u00f6ln, \u00a7 4 \u2014 \u20ac 12,50."))},
        {"long words", entryHtml(address + QStringLiteral("/") + longWord, longWord, longWord + QStringLiteral("\n") + longWord)},
        {"long lines", entryHtml(address, sentence.repeated(4).trimmed(), sentence.repeated(6).trimmed() + QStringLiteral("\n\n")
                                                                      + sentence.repeated(3).trimmed())},
    };
    // Each entry gives one row per font, tagged like "typography, app font". heightOfCard() looks
    // at the start of that tag, so renaming the typography entry changes which rows must answer at
    // every width.
    for (const QString& which : {QStringLiteral("app"), QStringLiteral("system")}) {
        for (const auto& e : entries)
            QTest::addRow("%s, %s font", e.name, qPrintable(which)) << which << e.html;
    }
}

void TestNoteCardMetrics::heightOfCard()
{
    QFETCH(QString, font);
    QFETCH(QString, html);
    // The fetched string hides the function of the same name, hence the leading colons.
    const QFont f = ::font(font);
    // One object serves all widths, so anything it kept from one width that was wrong for the next
    // would show as a mismatch.
    NoteCardMetrics metrics(f);
    int answered = 0;
    for (int width : {24, 60, 150, 233, 400, 517, 640, 846, 1200}) {
        const std::optional<int> quick = metrics.textHeight(html, width);
        if (!quick)
            continue;
        // Nine widths are tried, so a row that always gets an answer ends at 9. The typography row
        // in the app font may end lower, but the answers it does get are still compared.
        ++answered;
        QCOMPARE(*quick, cardHeight(html, f, width));
    }
    // Characters the bundled Latin font lacks fall back to the card.
    if (font == QLatin1String("system") || !QString(QTest::currentDataTag()).startsWith(u"typography"))
        QCOMPARE(answered, 9);
}

// Every width around the natural width of the lines of a card (one of them
// without kerning): the line that nearly fits is where a quick answer would
// go wrong.
void TestNoteCardMetrics::widthsAroundALine_data()
{
    QTest::addColumn<QString>("font");
    QTest::addColumn<QString>("html");
    const QString address = QStringLiteral("https://www.example.org/artikel/19/seite-19?ref=notiz&x=133");
    const QString html = entryHtml(address, QStringLiteral("Artikel 19 \u2013 AVATAR Tafel, Wolke & mehr"),
                                   QStringLiteral("Gute Quelle Nummer 19, gelesen am Morgen.\nZweite Zeile mit Umlauten "
                                                  "\u00e4\u00f6\u00fc und \"Zitat\".\n0123456789 0123456789 0123456789 "
                                                  "0123456789 0123456789"));
    for (const QString& which : {QStringLiteral("app"), QStringLiteral("system")})
        QTest::newRow(qPrintable(which)) << which << html;
}

void TestNoteCardMetrics::widthsAroundALine()
{
    QFETCH(QString, font);
    QFETCH(QString, html);
    const QFont f = ::font(font);
    NoteCardMetrics metrics(f);
    int answered = 0;
    // Steps of one pixel, so the exact widths at which a line starts or stops fitting are among
    // those tried.
    for (int width = 150; width <= 520; ++width) {
        const std::optional<int> quick = metrics.textHeight(html, width);
        if (!quick)
            continue;
        ++answered;
        QCOMPARE(*quick, cardHeight(html, f, width));
    }
    // The loop tries 520 - 150 + 1 = 371 widths. At least 301 must be answered, which leaves room
    // for 70 refusals where a line is too close to call.
    QVERIFY(answered > 300);
}

// Entries of random words (short and long, with the characters saves
// escape) at random widths.
void TestNoteCardMetrics::randomEntries_data()
{
    QTest::addColumn<QString>("font");
    QTest::newRow("app") << QStringLiteral("app");
    QTest::newRow("system") << QStringLiteral("system");
}

void TestNoteCardMetrics::randomEntries()
{
    QFETCH(QString, font);
    const QFont f = ::font(font);
    NoteCardMetrics metrics(f);
    // The fixed seed repeats the same numbers on each run, so a failing entry comes up again.
    std::mt19937 random(20241216);
    // Besides characters that need escaping, the list has letters that fonts often kern ("WAVY",
    // "To", "Va.") or join ("fiffl"), where a line's width is not simply the sum of its letters.
    const QStringList words = {QStringLiteral("Artikel"), QStringLiteral("\u00fcber"), QStringLiteral("a"),
                               QStringLiteral("WAVY"), QStringLiteral("<b>"), QStringLiteral("&"),
                               QStringLiteral("\"Zitat\""), QStringLiteral("fiffl"), QStringLiteral("Tageszeitung,"),
                               QStringLiteral("12.03.2024"), QStringLiteral("https://example.org/a/b?c=d&e=f"),
                               QStringLiteral("Stra\u00dfenbahnhaltestellenbeleuchtung"), QStringLiteral("(x)"),
                               QStringLiteral("To"), QStringLiteral("Va."), QStringLiteral("\n")};
    auto text = [&](int maxWords) {
        QStringList parts;
        // Gives 1 to maxWords words, never none: with maxWords 12, a drawn 25 leaves 1 and makes 2
        // words.
        const int count = 1 + int(random() % unsigned(maxWords));
        for (int i = 0; i < count; ++i)
            parts += words[int(random() % unsigned(words.size()))];
        QString joined = parts.join(u' ');
        // Joining puts spaces around a line break: "a", break, "To" becomes "a \n To". These two
        // steps take them off again, leaving "a\nTo", so no line starts or ends with a space.
        joined.replace(QStringLiteral(" \n"), QStringLiteral("\n"));
        joined.replace(QStringLiteral("\n "), QStringLiteral("\n"));
        return joined;
    };
    int answered = 0;
    for (int i = 0; i < 600; ++i) {
        // A line break in the title would make the quick path decline, so breaks become spaces;
        // simplified() then trims the ends and folds double spaces.
        const QString title = text(12).replace(u'\n', u' ').simplified();
        const QString html =
            entryHtml(QStringLiteral("https://example.org/") + text(6).remove(u'\n').replace(u' ', u'-'),
                      title, text(40));
        // Widths from 40 to 939.
        const int width = 40 + int(random() % 900u);
        const std::optional<int> quick = metrics.textHeight(html, width);
        if (!quick)
            continue;
        ++answered;
        QCOMPARE(*quick, cardHeight(html, f, width));
    }
    // Of 600 entries at most 149 may go unanswered.
    QVERIFY(answered > 450);
}

// Markup and text whose layout the quick path does not know: no answer
// (the card is laid out instead).
void TestNoteCardMetrics::noHeightWithoutTheCard_data()
{
    QTest::addColumn<QString>("html");
    const QString address = QStringLiteral("https://example.org/a");
    // Written out by hand, so that a row can put raw markup and characters into the comment that
    // buildNoteEntry() might write differently.
    const QString head = QStringLiteral("<div id=\"x\"><a href=\"https://example.org/a\">https://example.org/a</a> (14.03.2024)"
                                        "<div id=\"pgtit\">\"T\"</div><div id=\"comment\">");
    const QString tail = QStringLiteral("</div></div>");
    QTest::newRow("other markup") << head + QStringLiteral("<b>fett</b>") + tail;
    QTest::newRow("other entity") << head + QStringLiteral("a&nbsp;b") + tail;
    QTest::newRow("tab") << head + QStringLiteral("a\tb") + tail;
    QTest::newRow("run of spaces") << head + QStringLiteral("a  b") + tail;
    QTest::newRow("no-break space") << head + QStringLiteral("a\u00a0b") + tail;
    QTest::newRow("line separator character") << head + QStringLiteral("a\u2028b") + tail;
    QTest::newRow("line break in the title")
        << entryHtml(address, QStringLiteral("zwei\nZeilen"), QStringLiteral("x"));
    QTest::newRow("soft hyphen") << head + QStringLiteral("Silben\u00adtrennung") + tail;
    QTest::newRow("combining mark") << head + QStringLiteral("Ko\u0308ln") + tail;
    QTest::newRow("other script") << head + QStringLiteral("\u041c\u043e\u0441\u043a\u0432\u0430") + tail;
    QTest::newRow("emoji") << head + QStringLiteral("\U0001F600") + tail;
    // The replaced text must match what buildNoteEntry() writes exactly. Otherwise nothing is
    // replaced, the entry stays an ordinary one, and the row fails because it gets a height.
    QTest::newRow("attribute") << entryHtml(address, QStringLiteral("T"), QStringLiteral("x"))
                                      .replace(QStringLiteral("<div id=\"comment\">"),
                                               QStringLiteral("<div id=\"comment\" style=\"font-size:30px\">"));
    // The entry itself is an ordinary one; the single letter after its end must be enough for a
    // refusal.
    QTest::newRow("text after the entry") << entryHtml(address, QStringLiteral("T"), QStringLiteral("x")) + QStringLiteral("y");
}

void TestNoteCardMetrics::noHeightWithoutTheCard()
{
    QFETCH(QString, html);
    // The system font, so that a refusal comes from the text and not from a character the bundled
    // Latin font lacks.
    NoteCardMetrics metrics(font(QStringLiteral("system")));
    // Ordinary entries are answered at width 400 in heightOfCard(), so the width is not the cause
    // either. Any number, even 0, fails here.
    QCOMPARE(metrics.textHeight(html, 400), std::nullopt);
}

// Makes the application object that fonts need before any slot runs. The include below it brings
// in the code moc generates, as the class is declared in a .cpp file.
QTEST_MAIN(TestNoteCardMetrics)
#include "tst_note_card_metrics.moc"
