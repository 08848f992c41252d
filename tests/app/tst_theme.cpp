// The light and dark themes as the window shows them.
#include "harness/state_fixture.h"

#include "app/app_theme.h"
#include "app/my_home_page.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QFontInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QtTest>

using namespace kestrova;
using namespace kestrova::test;

// Checks the light and dark theme values, then applies each theme to the running application and
// looks at real widgets. Each `_data` function runs before its test and supplies one row per
// theme, which the test reads as `dark`. AppTheme::apply() acts on the shared qApp, so a theme
// outlives the test that set it; a test that depends on a theme therefore applies its own first.
// Qt Test runs the slots in the order they are declared here.
class TestTheme : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void themeValues();
    void windowBackgroundIsWhiteInBothThemes_data();
    void windowBackgroundIsWhiteInBothThemes();
    void bundledFontLoads();
    void qtDialogsKeepThePlatformLook_data();
    void qtDialogsKeepThePlatformLook();
};

void TestTheme::themeValues()
{
    const ThemeData& light = AppTheme::lightTheme();
    const ThemeData& dark = AppTheme::darkTheme();
    QVERIFY(&light == &AppTheme::lightTheme());   // one shared value
    QCOMPARE(light.primary.rgba(), 0xFF2196F3u);
    QCOMPARE(dark.primary.rgba(), 0xFFF44336u);
    // rgba() packs the alpha first: 0xD4FFFFFF is white at alpha 212 of 255, about 83 percent, and
    // the dark value is one step lower at 211.
    QCOMPARE(light.screenBackground.rgba(), 0xD4FFFFFFu);
    QCOMPARE(dark.screenBackground.rgba(), 0xD3FFFFFFu);
    for (const ThemeData* t : {&light, &dark}) {
        // Alpha 0 makes the app bar fully transparent, so what lies below it shows through.
        QCOMPARE(t->appBarBackground.rgba(), 0x00FFFFFFu);
        QCOMPARE(t->appBarForeground.rgba(), 0xFF7F02D8u);
        QCOMPARE(t->appBarElevation, 4.0);
        QCOMPARE(t->bodyMedium.color.rgba(), 0xCF6F0083u);
        QCOMPARE(t->bodyMedium.family, QStringLiteral("Hind"));
        QCOMPARE(t->bodyMedium.pointSize, 16);
        QCOMPARE(t->cardColor.rgba(), 0xFF9CFDADu);
    }
    QCOMPARE(light.displayLarge.color.rgba(), 0xDD000000u);
    QCOMPARE(dark.displayLarge.color.rgba(), 0xB3B3C512u);
    QCOMPARE(light.headlineLarge.color.rgba(), 0xFF673AB7u);
    QCOMPARE(light.headlineLarge.pointSize, 36);
    QCOMPARE(dark.headlineLarge.color.rgba(), 0xFF40C4FFu);
    QCOMPARE(dark.headlineLarge.pointSize, 26);
    // These colours may be unset, as in the light theme, so code that uses them has to test before
    // it dereferences. The dark theme sets both.
    QVERIFY(!light.tabLabelSelected && !light.tabLabelUnselected);
    QCOMPARE(dark.tabLabelSelected->rgba(), 0xCF6F0083u);
    QCOMPARE(dark.tabLabelUnselected->rgba(), 0xCFD39ADDu);
    QCOMPARE(light.buttonColor->rgba(), 0xFF448AFFu);
    QCOMPARE(light.buttonRadius, 8);
    QCOMPARE(light.elevatedButtonRadius, 10);
}

void TestTheme::windowBackgroundIsWhiteInBothThemes_data()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
}

void TestTheme::windowBackgroundIsWhiteInBothThemes()
{
    QFETCH(bool, dark);
    // Loaded before the theme is applied, so that the family Hind can be matched when QFontInfo is
    // asked below.
    AppTheme::loadBundledFonts();
    AppTheme::apply(*qApp, dark ? AppTheme::darkTheme() : AppTheme::lightTheme());
    // Declared before the window, so it is destroyed after it: the page holds a pointer to this
    // state.
    StateFixture f;
    f.state->initState();
    auto* home = new MyHomePage(f.state.get());
    std::unique_ptr<QWidget> window(AppTheme::buildScaffoldWithBackground(home));
    window->resize(800, 600);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    // The check masks with 0xFFFFFF because QColor::rgb() reports an alpha of 0xFF, which is not
    // part of the comparison.
    const QImage shot = window->grab().toImage();
    // The corner of the app bar: the white window through the translucent layers.
    QCOMPARE(QColor(shot.pixel(2, 2)).rgb() & 0xFFFFFF, 0xFFFFFFu);
    // The fields use the body medium style.
    QCOMPARE(home->addressField()->palette().color(QPalette::Text).rgba(), 0xCF6F0083u);
    // The theme's bodyMedium.pointSize of 16 arrives as 16 pixels, not as 16 points.
    QCOMPARE(QFontInfo(home->addressField()->font()).pixelSize(), 16);
    QCOMPARE(home->noteField()->font().families().value(0), QStringLiteral("Hind"));
    QCOMPARE(QFontInfo(home->noteField()->font()).family(), QStringLiteral("Hind"));
}

void TestTheme::qtDialogsKeepThePlatformLook_data()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
}

// Qt's own dialogs (and their buttons) keep the platform's palette in both
// themes; the theme's button colours reach only the app's own buttons.
void TestTheme::qtDialogsKeepThePlatformLook()
{
    QFETCH(bool, dark);
    const ThemeData& theme = dark ? AppTheme::darkTheme() : AppTheme::lightTheme();
    AppTheme::apply(*qApp, theme);
    const QPalette platform = AppTheme::platformPalette();
    // At least one role must differ between the two palettes. If they were equal, the comparisons
    // below would pass even with the theme leaking into the dialogs.
    QVERIFY(platform.color(QPalette::Button) != qApp->palette().color(QPalette::Button)
            || platform.color(QPalette::Window) != qApp->palette().color(QPalette::Window)
            || platform.color(QPalette::ButtonText) != qApp->palette().color(QPalette::ButtonText));

    QWidget window;
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Ersetzen?"), QStringLiteral("Datei ersetzen?"),
                    QMessageBox::Yes | QMessageBox::No, &window);
    QFileDialog files(&window);
    // Makes Qt build the dialog from its own widgets, so that there is a button box to search
    // below.
    files.setOption(QFileDialog::DontUseNativeDialog);
    auto* own = new QPushButton(QStringLiteral("Erneut versuchen"), &window);
    AppTheme::markThemed(own);
    // Nothing is shown in this test, so the polishing that normally comes with the first show is
    // forced here. The casts give the list one element type.
    for (QWidget* w : {static_cast<QWidget*>(&box), static_cast<QWidget*>(&files), &window})
        w->ensurePolished();

    QList<QPushButton*> dialogButtons = box.findChildren<QPushButton*>();
    dialogButtons += files.findChildren<QDialogButtonBox*>().value(0)->findChildren<QPushButton*>();
    // Yes and No from the message box plus two from the file dialog make 4; fewer would mean that
    // the search missed buttons.
    QVERIFY(dialogButtons.size() >= 4);
    for (QWidget* w : QList<QWidget*>{&box, &files} + QList<QWidget*>(dialogButtons.begin(), dialogButtons.end())) {
        // Colours are compared in the widget's current colour group, so a disabled button is held
        // to the platform's disabled colours.
        for (auto role : {QPalette::Window, QPalette::WindowText, QPalette::Button, QPalette::ButtonText})
            QVERIFY2(w->palette().color(role) == platform.color(w->palette().currentColorGroup(), role),
                     qPrintable(QStringLiteral("%1 %2 role %3: %4 instead of %5")
                                    .arg(QString::fromLatin1(w->metaObject()->className()),
                                         w->property("text").toString())
                                    .arg(int(role))
                                    .arg(w->palette().color(role).name(QColor::HexArgb),
                                         platform.color(w->palette().currentColorGroup(), role).name(QColor::HexArgb))));
        QCOMPARE(w->style()->name(), qApp->style()->name());
    }
    // A theme that leaves buttonColor unset skips both checks; the light theme sets it.
    if (theme.buttonColor) {   // the theme's classic buttons: the app's own only
        QCOMPARE(own->palette().color(QPalette::ButtonText), theme.primary);
        QVERIFY(dialogButtons.first()->palette().color(QPalette::ButtonText) != theme.primary);
    }
}

void TestTheme::bundledFontLoads()
{
    // In a full run the font has been loaded by an earlier test already, so a repeated call has to
    // return true as well.
    QVERIFY(AppTheme::loadBundledFonts());
    QVERIFY(QFontDatabase::families().contains(QStringLiteral("Hind")));
}

QTEST_MAIN(TestTheme)
#include "tst_theme.moc"
