// English typography in the app's own texts: English quotation marks, and
// dates and times in the locale's form (German keeps its own).
#include "app/language/local_dates.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <QtTest>

using namespace kestrova;

class TestTypography : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void datesTakeTheLocalesForm_data();
    void datesTakeTheLocalesForm();
    void englishTextsUseEnglishQuotationMarks();
    void germanQuotationMarksOnlyInTranslatedTexts();
};

void TestTypography::datesTakeTheLocalesForm_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("dateTime");
    QTest::addColumn<QString>("time");
    QTest::newRow("German") << "de_DE" << "18.12.2026 09:05" << "09:05";
    QTest::newRow("English (US)") << "en_US" << "12/18/2026 9:05\u202fAM" << "9:05\u202fAM";
    QTest::newRow("English (GB)") << "en_GB" << "18/12/2026 09:05" << "09:05";
    QTest::newRow("no language chosen: German") << "C" << "18.12.2026 09:05" << "09:05";
}

void TestTypography::datesTakeTheLocalesForm()
{
    QFETCH(QString, locale);
    QFETCH(QString, dateTime);
    QFETCH(QString, time);
    const QLocale l(locale);
    const QDateTime moment(QDate(2026, 12, 18), QTime(9, 5), Qt::LocalTime);
    // Qt's locale data may put a plain or a narrow space before AM.
    auto plain = [](QString s) { return s.replace(QChar(0x202f), QLatin1Char(' ')); };
    QCOMPARE(plain(dateTimeText(moment, l)), plain(dateTime));
    QCOMPARE(plain(timeText(moment.time(), l)), plain(time));
    QVERIFY(dateTimeFormat(l).contains(QLatin1String("yyyy")));
}

// Every English text that quotes, quotes with “…” (never „…“ or ‚…‘).
void TestTypography::englishTextsUseEnglishQuotationMarks()
{
    QFile file(QStringLiteral(KESTROVA_SOURCE_DIR "/i18n/kestrova_en.ts"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&file);
    QString source;
    QStringList faults;
    int quoting = 0;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("source")) {
            source = xml.readElementText(QXmlStreamReader::IncludeChildElements);
        } else if (xml.name() == QLatin1String("translation")) {
            const QString english = xml.readElementText(QXmlStreamReader::IncludeChildElements);
            if (english.contains(QChar(0x201e)) || english.contains(QChar(0x201a)))
                faults << english;
            if (source.contains(QChar(0x201e))) {
                ++quoting;
                if (!english.contains(QChar(0x201c)) || !english.contains(QChar(0x201d)))
                    faults << english;
            }
        }
    }
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    QVERIFY(quoting > 0);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

// A German quotation mark in the app's code stands only inside a text that
// is translated (so English gets its own marks).
void TestTypography::germanQuotationMarksOnlyInTranslatedTexts()
{
    const QRegularExpression translated(QStringLiteral(R"((\btr|translate|QT_TR_NOOP|QT_TRANSLATE_NOOP)\s*\()"));
    QStringList faults;
    QDirIterator files(QStringLiteral(KESTROVA_SOURCE_DIR "/src/app"), {QStringLiteral("*.cpp")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile f(files.next());
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
        for (int i = 0; i < lines.size(); ++i) {
            if (!lines[i].contains(QChar(0x201e)) || lines[i].trimmed().startsWith(QLatin1String("//")))
                continue;
            // The call may open on this line or up to three lines above.
            bool inCall = false;
            for (int back = 0; back <= 3 && i - back >= 0 && !inCall; ++back)
                inCall = translated.match(lines[i - back]).hasMatch();
            if (!inCall)
                faults << QStringLiteral("%1:%2: %3").arg(f.fileName()).arg(i + 1).arg(lines[i].trimmed());
        }
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

QTEST_MAIN(TestTypography)
#include "tst_typography.moc"
