// Layouts that hold: every window and dialog, in German and in English, at
// 800×600 (the main window) or the size it opens at (the dialogs), walked
// widget by widget: no control lies outside its parent, over a sibling, or
// below the size its content needs (a word-wrapped text: the height for
// its width). The settings dialog is walked with every report shown. CTest
// runs this at QT_SCALE_FACTOR 1, 1.5 and 2; the main window opens within
// the screen's available area at each.
#include "harness/every_window.h"

#include "app/home/main_window.h"
#include "app/home/platform_registration.h"
#include "app/services/qt_services.h"

#include <QAbstractScrollArea>
#include <QLabel>
#include <QLayout>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitterHandle>
#include <QtTest>

using namespace kestrova;
using namespace kestrova::test;

namespace {

QString describe(const QWidget* w)
{
    return QStringLiteral("%1 %2 \"%3\" %4x%5+%6+%7")
        .arg(QString::fromLatin1(w->metaObject()->className()), w->objectName(),
             w->property("text").toString().left(40))
        .arg(w->width())
        .arg(w->height())
        .arg(w->x())
        .arg(w->y());
}

// Widgets a layout does not place: scroll bars, the scroll areas' own
// parts, overlays over the window (the message bar) and splitter handles.
bool placedByLayout(const QWidget* w)
{
    if (qobject_cast<const QScrollBar*>(w) || qobject_cast<const QSplitterHandle*>(w) || w->isWindow())
        return false;
    const QWidget* parent = w->parentWidget();
    if (!parent || !parent->layout() || parent->layout()->indexOf(const_cast<QWidget*>(w)) < 0)
        return false;
    return !w->objectName().startsWith(QLatin1String("qt_"));
}

QStringList layoutFaults(QWidget* window)
{
    QStringList faults;
    QList<QWidget*> shown;
    for (QWidget* w : window->findChildren<QWidget*>())
        if (w->isVisible() && w->window() == window && placedByLayout(w))
            shown << w;
    for (QWidget* w : shown) {
        const QWidget* parent = w->parentWidget();
        if (!parent->rect().contains(w->geometry()))
            faults << QStringLiteral("outside %1: %2").arg(describe(parent), describe(w));
        // What the layout may not go below: the minimum size where one is
        // set, else the minimum the widget's content needs.
        QSize least = w->minimumSizeHint();
        if (w->minimumWidth() > 0)
            least.setWidth(w->minimumWidth());
        if (w->minimumHeight() > 0)
            least.setHeight(w->minimumHeight());
        if (least.isValid() && (w->width() < least.width() || w->height() < least.height())
            && w->sizePolicy().horizontalPolicy() != QSizePolicy::Ignored)
            faults << QStringLiteral("squeezed below %1x%2: %3").arg(least.width()).arg(least.height()).arg(describe(w));
        if (auto* label = qobject_cast<QLabel*>(w); label && label->wordWrap() && !label->text().isEmpty()
            && label->heightForWidth(label->width()) > label->height() + 1)
            faults << QStringLiteral("text cut (needs %1 px): %2").arg(label->heightForWidth(label->width())).arg(describe(w));
        for (QWidget* other : shown)
            if (other != w && other->parentWidget() == parent && w < other
                && w->geometry().intersects(other->geometry()))
                faults << QStringLiteral("overlap: %1 and %2").arg(describe(w), describe(other));
    }
    return faults;
}

} // namespace

class TestLayouts : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void everyWindowHolds_data();
    void everyWindowHolds();
    void settingsDialogGrowsWithItsReports();
    void mainWindowOpensWithinTheScreen();

private:
    QTemporaryDir home_;
};

void TestLayouts::initTestCase()
{
    qputenv("HOME", home_.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home_.path() + QStringLiteral("/.config")).toUtf8());
    QApplication::setQuitOnLastWindowClosed(false);
    AppTheme::loadBundledFonts();
    qInfo("scale factor %s, screen %dx%d", qgetenv("QT_SCALE_FACTOR").constData(),
          QGuiApplication::primaryScreen()->availableGeometry().width(),
          QGuiApplication::primaryScreen()->availableGeometry().height());
}

void TestLayouts::everyWindowHolds_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("look");
    for (const char* language : {"de", "en"})
        for (Appearance a : {Appearance::kestrova, Appearance::dark, Appearance::highContrast})
            QTest::addRow("%s %s", language, qPrintable(appearanceName(a))) << QString::fromLatin1(language) << int(a);
}

void TestLayouts::everyWindowHolds()
{
    QFETCH(QString, language);
    QFETCH(int, look);
    AppTheme::apply(*qApp, AppTheme::forAppearance(Appearance(look), false));
    EveryWindow windows(language);
    QStringList faults;
    for (const QString& name : windows.names()) {
        const bool main = name.endsWith(QLatin1String(" tab"));
        QWidget* window = windows.show(name, main ? QSize(800, 600) : QSize());
        for (const QString& fault : layoutFaults(window))
            faults << name + QStringLiteral(": ") + fault;
        if (!main)
            window->hide();
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

// The settings dialog, as it opens and after a long report came in: every
// row keeps the height it needs, and the dialog stays within the screen.
void TestLayouts::settingsDialogGrowsWithItsReports()
{
    AppTheme::apply(*qApp, AppTheme::lightTheme());
    EveryWindow windows;
    SettingsDialog* dialog = windows.settingsDialog();
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    QApplication::processEvents();
    QVERIFY2(layoutFaults(dialog).isEmpty(), qPrintable(layoutFaults(dialog).join(QLatin1Char('\n'))));
    const int before = dialog->height();
    windows.fillSettingsReports();
    QTRY_VERIFY2_WITH_TIMEOUT(layoutFaults(dialog).isEmpty(), qPrintable(layoutFaults(dialog).join(QLatin1Char('\n'))), 2000);
    const QRect available = dialog->screen()->availableGeometry();
    QVERIFY2(dialog->height() <= available.height(), qPrintable(QString::number(dialog->height())));
    // It grew for the reports, or (a small screen) lets them scroll.
    auto* scroll = dialog->findChild<QScrollArea*>(QStringLiteral("settingsScroll"));
    QVERIFY(scroll);
    QVERIFY(dialog->height() > before || scroll->verticalScrollBar()->maximum() > 0);
    QVERIFY(scroll->horizontalScrollBar()->maximum() == 0);
}

void TestLayouts::mainWindowOpensWithinTheScreen()
{
    QtPlatform platform;
    platform.documentsDirectory = std::make_unique<QtDocumentsDirectory>();
    Settings settings;
    settings.siteBaseUrl = QStringLiteral("http://127.0.0.1:9");
    settings.keyTextPrefix = QStringLiteral("k7");
    settings.keyTextSuffix = QStringLiteral("#Q");
    MainWindow window(settings, platform);
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    QVERIFY2(window.width() <= available.width() && window.height() <= available.height(),
             qPrintable(QStringLiteral("%1x%2 on %3x%4")
                            .arg(window.width())
                            .arg(window.height())
                            .arg(available.width())
                            .arg(available.height())));
    QVERIFY(window.minimumWidth() <= available.width() && window.minimumHeight() <= available.height());
    // On a roomy screen it takes its usual size.
    QCOMPARE(QSize(1100, 820).boundedTo(MainWindow::fittingSize(QRect(0, 0, 1920, 1200))), QSize(1100, 820));
    QCOMPARE(MainWindow::fittingSize(QRect(0, 0, 933, 600)), QSize(925, 560));
}

QTEST_MAIN(TestLayouts)
#include "tst_layouts.moc"
