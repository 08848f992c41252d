// The light and dark themes as the window shows them.
#include "harness/state_fixture.h"

#include "app/widgets/app_theme.h"
#include "app/home/my_home_page.h"
#include "app/notes/note_card.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QFontInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <QToolButton>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QtTest>

#include <cmath>

using namespace kestrova;
using namespace kestrova::test;

// Applies each theme to the running application and judges the outcome from palettes, drawn pixels
// and computed contrast. Translucent colours are first flattened by over(), then luminance()
// weighs them and contrast() forms the ratio, which both the text table and the scroll bar test
// use. The theme is state shared through qApp, so the tests that look at widgets apply theirs
// first. The text table is different: its data function applies both themes while collecting
// colours, and the test itself works only on the collected row.
class TestTheme : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void themeValues();
    void windowBackgroundIsWhiteInBothThemes_data();
    void windowBackgroundIsWhiteInBothThemes();
    void bundledFontLoads();
    void qtDialogsKeepThePlatformLook_data();
    void qtDialogsKeepThePlatformLook();
    void textIsReadableOnItsBackground_data();
    void textIsReadableOnItsBackground();
    void scrollBarThumbStandsOut_data();
    void scrollBarThumbStandsOut();
    void focusedButtonsAreMarked_data();
    void focusedButtonsAreMarked();
};

namespace {

// WCAG 2: relative luminance of an opaque colour, and the contrast ratio.
double luminance(const QColor& c)
{
    // Turns an 8-bit sRGB value into linear light, with a straight segment near black. The ends
    // map exactly: 0 gives 0 and 255 gives 1.
    auto channel = [](int value) {
        const double v = value / 255.0;
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    // The weights add up to 1, so white has luminance 1 and black 0. Alpha is ignored, which is
    // why translucent colours have to pass through over() first.
    return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
}

// `top` drawn over the opaque `bottom`.
QColor over(const QColor& top, const QColor& bottom)
{
    // Black at alpha 221 over white gives 34 per channel: 221/255 * 0 + 34/255 * 255. The result
    // is opaque and can serve as the `bottom` of another call.
    const double a = top.alphaF();
    auto mix = [a](int t, int b) { return int(std::lround(a * t + (1 - a) * b)); };
    return QColor(mix(top.red(), bottom.red()), mix(top.green(), bottom.green()), mix(top.blue(), bottom.blue()));
}

// Text of colour `text` on `background`, both possibly translucent, over the
// white window.
double contrast(const QColor& text, const QColor& background)
{
    // The order matters: the background is flattened onto the window first, and the text is then
    // blended onto that result, as it would be on screen.
    const QColor bg = over(background, FixedColors::windowBackground());
    const double a = luminance(over(text, bg));
    const double b = luminance(bg);
    // Taking the larger luminance on top makes the ratio the same for light on dark and dark on
    // light. Black on white gives 1.05 / 0.05 = 21, equal colours give 1.
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

} // namespace

void TestTheme::themeValues()
{
    const ThemeData& light = AppTheme::lightTheme();
    const ThemeData& dark = AppTheme::darkTheme();
    QVERIFY(&light == &AppTheme::lightTheme());   // one shared value
    QCOMPARE(light.primary.rgba(), 0xFF2196F3u);
    QCOMPARE(dark.primary.rgba(), 0xFFF44336u);
    QCOMPARE(light.screenBackground.rgba(), 0xD4FFFFFFu);
    QCOMPARE(dark.screenBackground.rgba(), 0xD3FFFFFFu);
    for (const ThemeData* t : {&light, &dark}) {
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
    // Unset label colours are a valid state; the text table below adds its tab rows only where
    // they are set.
    QVERIFY(!light.tabLabelSelected && !light.tabLabelUnselected);
    QCOMPARE(dark.tabLabelSelected->rgba(), 0xCF6F0083u);
    QCOMPARE(dark.tabLabelUnselected->rgba(), 0xCFD39ADDu);
    QCOMPARE(light.buttonColor->rgba(), 0xFF448AFFu);
    QCOMPARE(light.buttonRadius, 8);
    QCOMPARE(light.elevatedButtonRadius, 10);
}

void TestTheme::windowBackgroundIsWhiteInBothThemes_data()
{
    // These rows also feed the scroll bar and focus tests, so a change here changes what those run
    // on.
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
}

void TestTheme::windowBackgroundIsWhiteInBothThemes()
{
    QFETCH(bool, dark);
    // The fonts come before the theme and the page, since the last check asks for the family that
    // was really matched, not just the one requested.
    AppTheme::loadBundledFonts();
    AppTheme::apply(*qApp, dark ? AppTheme::darkTheme() : AppTheme::lightTheme());
    // Outlives the window, because locals are destroyed in reverse order and the page keeps a
    // pointer to this state.
    StateFixture f;
    f.state->initState();
    auto* home = new MyHomePage(f.state.get());
    std::unique_ptr<QWidget> window(AppTheme::buildScaffoldWithBackground(home));
    window->resize(800, 600);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    const QImage shot = window->grab().toImage();
    // The corner of the app bar: the white window through the translucent layers.
    QCOMPARE(QColor(shot.pixel(2, 2)).rgb() & 0xFFFFFF, 0xFFFFFFu);
    // The fields use the body medium style.
    QCOMPARE(home->addressField()->palette().color(QPalette::Text).rgba(), 0xCF6F0083u);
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
    // Guards the premise of the test: with equal palettes, a theme that leaked into the dialogs
    // could not be told from the platform's look.
    QVERIFY(platform.color(QPalette::Button) != qApp->palette().color(QPalette::Button)
            || platform.color(QPalette::Window) != qApp->palette().color(QPalette::Window)
            || platform.color(QPalette::ButtonText) != qApp->palette().color(QPalette::ButtonText));

    // Parent of both dialogs and of `own`. Being declared first it is destroyed last, so the
    // dialogs on the stack detach themselves before it deletes its remaining children.
    QWidget window;
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Ersetzen?"), QStringLiteral("Datei ersetzen?"),
                    QMessageBox::Yes | QMessageBox::No, &window);
    QFileDialog files(&window);
    files.setOption(QFileDialog::DontUseNativeDialog);
    auto* own = new QPushButton(QStringLiteral("Erneut versuchen"), &window);
    // Only this button is marked; the dialogs' buttons are not, and the last checks rely on that
    // difference.
    AppTheme::markThemed(own);
    for (QWidget* w : {static_cast<QWidget*>(&box), static_cast<QWidget*>(&files), &window})
        w->ensurePolished();

    QList<QPushButton*> dialogButtons = box.findChildren<QPushButton*>();
    dialogButtons += files.findChildren<QDialogButtonBox*>().value(0)->findChildren<QPushButton*>();
    QVERIFY(dialogButtons.size() >= 4);
    // A list of QPushButton pointers does not convert to a list of QWidget pointers, hence the
    // copy through iterators.
    for (QWidget* w : QList<QWidget*>{&box, &files} + QList<QWidget*>(dialogButtons.begin(), dialogButtons.end())) {
        for (auto role : {QPalette::Window, QPalette::WindowText, QPalette::Button, QPalette::ButtonText})
            QVERIFY2(w->palette().color(role) == platform.color(w->palette().currentColorGroup(), role),
                     qPrintable(QStringLiteral("%1 %2 role %3: %4 instead of %5")
                                    .arg(QString::fromLatin1(w->metaObject()->className()),
                                         w->property("text").toString())
                                    .arg(int(role))
                                    .arg(w->palette().color(role).name(QColor::HexArgb),
                                         platform.color(w->palette().currentColorGroup(), role).name(QColor::HexArgb))));
        // A dialog or button given a differently named style of its own would fail here even if
        // its colours matched.
        QCOMPARE(w->style()->name(), qApp->style()->name());
    }
    if (theme.buttonColor) {   // the theme's classic buttons: the app's own only
        QCOMPARE(own->palette().color(QPalette::ButtonText), theme.primary);
        QVERIFY(dialogButtons.first()->palette().color(QPalette::ButtonText) != theme.primary);
    }
}

void TestTheme::textIsReadableOnItsBackground_data()
{
    QTest::addColumn<QColor>("text");
    QTest::addColumn<QColor>("background");
    QTest::addColumn<bool>("fixedByScheme");
    for (const ThemeData* t : {&AppTheme::lightTheme(), &AppTheme::darkTheme()}) {
        // The rows below read the application's palette, so the theme must be in force before `p`
        // is taken. After the loop the dark theme stays applied.
        AppTheme::apply(*qApp, *t);
        const QPalette p = qApp->palette();
        // The home frame's translucent white over the white window.
        const QColor screen = over(t->screenBackground, FixedColors::windowBackground());
        // With an app bar alpha of 0 this comes out equal to `screen`, so the app bar row measures
        // its text against the home frame.
        const QColor appBar = over(t->appBarBackground, screen);
        // Names each row after theme and use, for instance "dark: tooltip". Leaving out `fixed`
        // holds the pair to 4.5:1, so a new pair is checked unless it is exempted explicitly.
        auto row = [t](const char* what, const QColor& text, const QColor& background, bool fixed = false) {
            QTest::addRow("%s: %s", t->dark ? "dark" : "light", what) << text << background << fixed;
        };
        // Colours the app chooses: they must reach 4.5:1.
        row("window text", p.color(QPalette::WindowText), p.color(QPalette::Window));
        row("labels on the screen", p.color(QPalette::WindowText), screen);
        row("field text", p.color(QPalette::Text), p.color(QPalette::Base));
        row("placeholder", p.color(QPalette::PlaceholderText), p.color(QPalette::Base));
        row("button text", p.color(QPalette::ButtonText), p.color(QPalette::Button));
        row("selected text and menu items", p.color(QPalette::HighlightedText), p.color(QPalette::Highlight));
        row("tooltip", p.color(QPalette::ToolTipText), p.color(QPalette::ToolTipBase));
        row("link in text", p.color(QPalette::Link), p.color(QPalette::Base));
        row("card text", FixedColors::cardText(), FixedColors::card());
        // The highlight is flattened onto the card here, because contrast() would blend a
        // translucent background with the white window instead.
        row("search match in a card", FixedColors::cardText(), over(NoteCard::highlightColor(), FixedColors::card()));
        // Pairs whose colours are both fixed by the product's colour scheme:
        // kept exactly as they are, readable or not.
        row("card link", FixedColors::link(), FixedColors::card(), true);
        row("card button Entfernen", FixedColors::removeButton(), FixedColors::card(), true);
        row("card button Publish", FixedColors::publishButton(), FixedColors::card(), true);
        row("card button un-Publish", FixedColors::unpublishButton(), FixedColors::card(), true);
        row("Save to my Notes", FixedColors::saveButton(), screen, true);
        row("app bar", t->appBarForeground, appBar, true);
        row("fields and posts (body medium) on a card", t->bodyMedium.color, FixedColors::card(), true);
        row("posts message (body medium)", t->bodyMedium.color, screen, true);
        // The light theme has no label colours, so these two rows exist for the dark theme alone.
        if (t->tabLabelSelected)
            row("selected tab", *t->tabLabelSelected, screen, true);
        if (t->tabLabelUnselected)
            row("other tabs", *t->tabLabelUnselected, screen, true);
        // Uses `primary` as the text colour, the same pairing that qtDialogsKeepThePlatformLook()
        // expects on the app's own button.
        if (t->buttonColor)
            row("themed classic button", t->primary, *t->buttonColor, true);
    }
}

// Every text the app colours itself reaches 4.5:1 against its background.
void TestTheme::textIsReadableOnItsBackground()
{
    QFETCH(QColor, text);
    QFETCH(QColor, background);
    QFETCH(bool, fixedByScheme);
    const double ratio = contrast(text, background);
    // Logged before the early return, so the ratios of the fixed pairs show up in the output too.
    qInfo("%s on %s: %.2f:1", qPrintable(text.name(QColor::HexArgb)), qPrintable(background.name(QColor::HexArgb)), ratio);
    if (fixedByScheme)
        return;   // fixed by the product's colour scheme
    // The unrounded ratio decides: 4.496 fails although the message prints it as 4.50.
    QVERIFY2(ratio >= 4.5, qPrintable(QStringLiteral("contrast %1:1").arg(ratio, 0, 'f', 2)));
}

void TestTheme::scrollBarThumbStandsOut_data()
{
    windowBackgroundIsWhiteInBothThemes_data();
}

// The notes list's scroll bar, as drawn: a thumb of at least 40 px (also in
// a very long list) that stands out from its track by at least 3:1.
void TestTheme::scrollBarThumbStandsOut()
{
    QFETCH(bool, dark);
    AppTheme::apply(*qApp, dark ? AppTheme::darkTheme() : AppTheme::lightTheme());
    QListWidget list;
    // Enough rows to make a proportional thumb vanish: at 20 px a row, 20 of 5000 would fit into
    // 400 px, for a thumb of under 2 px. Only an enforced minimum can pass the length check.
    for (int i = 0; i < 5000; ++i)
        list.addItem(QStringLiteral("Notiz %1").arg(i));
    list.resize(300, 400);
    list.show();
    // Range and page step come from the laid out list, so the bar is read only after the window is
    // up.
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    QScrollBar* bar = list.verticalScrollBar();
    // QScrollBar's own initStyleOption() is protected, so the option is filled by hand. Each value
    // has to mirror the bar, or the style would compute a thumb other than the one it paints.
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.orientation = Qt::Vertical;
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.sliderPosition = bar->sliderPosition();
    option.sliderValue = bar->value();
    option.singleStep = bar->singleStep();
    option.pageStep = bar->pageStep();
    option.upsideDown = bar->invertedAppearance();
    const QRect thumb = bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, bar);
    QVERIFY2(thumb.height() >= AppTheme::kMinimumThumbLength, qPrintable(QString::number(thumb.height())));

    const QImage shot = bar->grab().toImage();
    const QColor thumbColor = shot.pixelColor(thumb.center());
    // The list is still scrolled to the top, so the track lies below the thumb; 20 px keeps the
    // sample clear of the thumb's edge.
    const QColor trackColor = shot.pixelColor(bar->width() / 2, thumb.bottom() + 20);
    const double ratio = contrast(thumbColor, trackColor);
    QVERIFY2(ratio >= 3.0, qPrintable(QStringLiteral("%1 on %2: %3:1")
                                          .arg(thumbColor.name(), trackColor.name())
                                          .arg(ratio, 0, 'f', 2)));
    // The thumb must also stand out from the plain window colour, not just from its track.
    QVERIFY2(contrast(thumbColor, FixedColors::windowBackground()) >= 3.0, qPrintable(thumbColor.name()));
}

void TestTheme::focusedButtonsAreMarked_data()
{
    windowBackgroundIsWhiteInBothThemes_data();
}

// The send, back, save and menu buttons show keyboard focus: the button
// looks different with it than without.
void TestTheme::focusedButtonsAreMarked()
{
    QFETCH(bool, dark);
    AppTheme::apply(*qApp, dark ? AppTheme::darkTheme() : AppTheme::lightTheme());
    StateFixture f;
    f.state->initState();
    auto* home = new MyHomePage(f.state.get());
    std::unique_ptr<QWidget> window(AppTheme::buildScaffoldWithBackground(home));
    window->resize(800, 600);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    // A widget has keyboard focus only inside the active window; without this the hasFocus() check
    // below could fail.
    QApplication::setActiveWindow(window.get());
    for (QToolButton* button : {home->sendButton(), home->backButton(), home->saveButton(), home->menuButton()}) {
        // Moves the focus away at the start of each round, so that `without` really shows the
        // button unfocused. The Tab reason stands for keyboard use.
        home->addressField()->setFocus(Qt::TabFocusReason);
        // Lets pending focus and repaint events run before the picture is taken.
        QApplication::processEvents();
        const QImage without = button->grab().toImage();
        const QSize before = button->size();
        button->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        QVERIFY2(button->hasFocus(), qPrintable(button->objectName()));
        const QImage with = button->grab().toImage();
        // Shows merely that something changed; the scan below then asks for the mark's own colour.
        QVERIFY2(with != without, qPrintable(button->objectName()));
        QCOMPARE(button->size(), before); // the mark takes no room of its own
        // The mark is drawn in its colour at the edge.
        bool marked = false;
        // Walks the middle row from the left and stops at the first pixel with exactly the mark's
        // colour; a blended shade does not count.
        for (int x = 0; x < with.width() && !marked; ++x)
            marked = with.pixelColor(x, with.height() / 2) == FixedColors::focusMark();
        QVERIFY2(marked, qPrintable(button->objectName()));
    }
}

void TestTheme::bundledFontLoads()
{
    // Has to succeed on repeated calls: in a full run the window background test has loaded the
    // font for both of its rows.
    QVERIFY(AppTheme::loadBundledFonts());
    QVERIFY(QFontDatabase::families().contains(QStringLiteral("Hind")));
}

QTEST_MAIN(TestTheme)
#include "tst_theme.moc"
