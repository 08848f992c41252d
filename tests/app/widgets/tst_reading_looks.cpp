// The reading looks ("Dunkel", "Hoher Kontrast") as the windows show them:
// every text at least 4.5:1 on its background, every control's boundary and
// focus mark at least 3:1 on what surrounds it, in every window and dialog.
// Texts and backgrounds come from the widgets' palettes as their style
// sheets leave them; boundaries, focus marks and tab captions are read from
// the drawn pixels.
#include "harness/contrast.h"
#include "harness/every_window.h"

#include "app/notes/note_card.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>
#include <QToolButton>
#include <QtTest>

using namespace kestrova;
using namespace kestrova::test;

namespace {

// The colour a role of `w` shows, its translucent layers laid over the
// windows beneath it.
QColor shown(const QWidget* w, QPalette::ColorRole role)
{
    // The brush is asked for its style first because a NoBrush still reports a colour; taking that
    // colour would count as a painted layer.
    const QBrush brush = w->palette().brush(role);
    // "background: transparent" may leave no brush at all.
    const QColor own = brush.style() == Qt::NoBrush ? QColor(Qt::transparent) : brush.color();
    // The climb ends at the first opaque layer or at a widget without a parent. A top-level widget
    // that is still translucent is laid over white, so the result has a defined colour in either
    // case.
    if (own.alpha() == 255 || !w->parentWidget())
        return over(own, Qt::white);
    // From the parent upwards the role is Window, whatever role was asked for: a transparent
    // input's Base lies on its parent's window colour, not on the parent's Base.
    return over(own, shown(w->parentWidget(), QPalette::Window));
}

// Lists the widget and its ancestors, innermost first, each with its window colour including
// alpha. In a fault text this shows which layer gave the background that shown() arrived at.
QString chain(const QWidget* w)
{
    QStringList parts;
    for (; w; w = w->parentWidget())
        parts << QStringLiteral("%1/%2 %3").arg(QString::fromLatin1(w->metaObject()->className()), w->objectName(),
                                                 w->palette().color(QPalette::Window).name(QColor::HexArgb));
    return parts.join(QStringLiteral(" < "));
}

// The colour a control is seen against from outside, which is its parent's window colour. A
// top-level widget has no parent and falls back to its own.
QColor around(const QWidget* w)
{
    return w->parentWidget() ? shown(w->parentWidget(), QPalette::Window) : shown(w, QPalette::Window);
}

// Widgets whose text is measured as the Text role on Base. textsAreReadable() asks this first,
// then tries buttons and labels, which use other role pairs.
bool isInput(const QWidget* w)
{
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w)
        || qobject_cast<const QComboBox*>(w) || qobject_cast<const QPlainTextEdit*>(w)
        || qobject_cast<const QTextEdit*>(w) || qobject_cast<const QAbstractItemView*>(w);
}

// Tells whether a button's caption lies on the button's own panel. Flat push buttons and
// auto-raise tool buttons count as lying on the parent, and so do check boxes and radio buttons,
// which match neither cast and reach the last return.
bool drawsPanel(const QWidget* w)
{
    if (const auto* b = qobject_cast<const QPushButton*>(w))
        return !b->isFlat();
    if (const auto* b = qobject_cast<const QToolButton*>(w))
        return !b->autoRaise();
    return false;
}

// Framed controls: their boundary must stand out.
bool isFramed(const QWidget* w)
{
    // Item views count as inputs for their text but are left out here, so no edge is demanded of
    // them. Buttons are included even when flat or auto-raise.
    return (isInput(w) && !qobject_cast<const QAbstractItemView*>(w) && !w->inherits("QListView"))
        || qobject_cast<const QPushButton*>(w) || qobject_cast<const QToolButton*>(w);
}

QList<QWidget*> visibleWidgets(QWidget* window)
{
    QList<QWidget*> all;
    // findChildren() also descends into dialogs and popups parented to this window; comparing
    // window() keeps those out. Widgets of 4 pixels or less in either direction are skipped.
    for (QWidget* w : window->findChildren<QWidget*>())
        if (w->isVisible() && w->window() == window && w->width() > 4 && w->height() > 4)
            all << w;
    return all;
}

// The pixel of `shot` in the band `depth` wide along the edges of `rect`
// that stands out most from `background`, and its ratio.
double edgeContrast(const QImage& shot, const QRect& rect, const QColor& background, int depth, QColor* best = nullptr)
{
    // 1.0 is the ratio of a colour to itself, so an edge that cannot be told from its background
    // yields exactly that.
    double most = 1.0;
    auto look = [&](int x, int y) {
        if (!shot.rect().contains(x, y))
            return;
        const QColor c = shot.pixelColor(x, y);
        const double r = contrast(c, background);
        if (r > most) {
            most = r;
            if (best)
                *best = c;
        }
    };
    // Walks inwards from the middle of each side, one pixel per step: a depth of 4 looks at 16
    // pixels. The middles avoid rounded corners, and the depth finds a frame that is drawn a
    // little inside the widget's rectangle.
    for (int d = 0; d < depth; ++d) {
        look(rect.left() + d, rect.center().y());
        look(rect.right() - d, rect.center().y());
        look(rect.center().x(), rect.top() + d);
        look(rect.center().x(), rect.bottom() - d);
    }
    return most;
}

QString describe(const QString& window, const QWidget* w)
{
    // Reading "text" as a property serves buttons, labels and line edits without casts; a widget
    // that has no such property gives an empty string.
    QString text = w->property("text").toString().left(30);
    return QStringLiteral("%1: %2 %3 \"%4\"")
        .arg(window, QString::fromLatin1(w->metaObject()->className()), w->objectName(), text);
}

} // namespace

// The palette and pixel tests open every window under an applied look and gather faults, while
// drawnColoursAreReadable() compares theme colours without any window. A look is set on the whole
// application and outlives the test that set it, so each test that depends on one applies it
// itself before creating widgets.
class TestReadingLooks : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void textsAreReadable_data();
    void textsAreReadable();
    void boundariesAndFocusMarksStandOut_data();
    void boundariesAndFocusMarksStandOut();
    void drawnColoursAreReadable_data();
    void drawnColoursAreReadable();
    void kestrovaKeepsQtDialogsAsThePlatformGivesThem();
};

void TestReadingLooks::init()
{
    // Qt Test calls init() before each data row, not once per run, so this call is repeated and
    // has to stay repeatable.
    AppTheme::loadBundledFonts();
}

void TestReadingLooks::textsAreReadable_data()
{
    QTest::addColumn<int>("look");
    QTest::addColumn<QString>("language");
    // Two looks times two languages give four rows. The look travels as an int and is cast back to
    // Appearance in the test.
    for (Appearance a : {Appearance::dark, Appearance::highContrast})
        for (const char* language : {"de", "en"})
            QTest::addRow("%s %s", qPrintable(appearanceName(a)), language) << int(a) << QString::fromLatin1(language);
}

// Every text of every window, as its palette says, on the background it
// lies on; and each tab caption as drawn.
void TestReadingLooks::textsAreReadable()
{
    QFETCH(int, look);
    QFETCH(QString, language);
    // Applied before EveryWindow is constructed, so the windows come into being under this look.
    AppTheme::apply(*qApp, AppTheme::forAppearance(Appearance(look), false));
    EveryWindow windows(language);
    // Faults are collected and checked once at the end; a QVERIFY inside the loop would leave the
    // test at the first one and hide the rest.
    QStringList faults;
    // A ratio equal to the limit passes. The message rounds to two places, so 4.496 fails against
    // 4.5 although it is printed as 4.50:1.
    auto need = [&](double ratio, double least, const QString& what) {
        if (ratio < least)
            faults << QStringLiteral("%1: %2:1").arg(what).arg(ratio, 0, 'f', 2);
    };
    for (const QString& name : windows.names()) {
        QWidget* window = windows.show(name, QSize(800, 600));
        for (QWidget* w : visibleWidgets(window)) {
            const QString what = describe(name, w);
            if (isInput(w)) {
                need(contrast(w->palette().color(QPalette::Text), shown(w, QPalette::Base)), 4.5,
                     what + QStringLiteral(" text (%1)").arg(chain(w)));
                need(contrast(w->palette().color(QPalette::PlaceholderText), shown(w, QPalette::Base)), 4.5,
                     what + " placeholder");
            } else if (qobject_cast<QAbstractButton*>(w)) {
                // A button without a panel is measured against its parent, because its own Button
                // colour is not what lies behind the caption.
                const QColor background = drawsPanel(w) ? shown(w, QPalette::Button) : around(w);
                need(contrast(w->palette().color(QPalette::ButtonText), background), 4.5, what);
                // For check boxes and radio buttons both ButtonText and WindowText must be
                // readable, each on the parent's colour.
                if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w))
                    need(contrast(w->palette().color(QPalette::WindowText), around(w)), 4.5, what);
            } else if (auto* label = qobject_cast<QLabel*>(w); label && !label->text().isEmpty()) {
                // Labels without text, such as those holding only an icon, are skipped by the
                // condition above. A transparent label is measured on the first opaque ancestor
                // through shown().
                need(contrast(w->palette().color(QPalette::WindowText), shown(w, QPalette::Window)), 4.5, what);
            }
        }
        if (name.endsWith(QLatin1String(" tab"))) {
            QTabBar* tabs = windows.home()->tabBar();
            const QImage shot = tabs->grab().toImage();
            const QColor background = shown(tabs, QPalette::Window);
            for (int i = 0; i < tabs->count(); ++i) {
                QColor darkest;
                double most = 1.0;
                const QRect r = tabs->tabRect(i);
                // The strongest pixel stands for the caption, since antialiased stroke edges are
                // paler than the strokes themselves. With top 0 and height 40, bottom() is 39 and
                // y runs from 0 to 34, leaving out the lowest five rows.
                for (int y = r.top(); y < r.bottom() - 4; ++y)   // above the underline
                    for (int x = r.left(); x <= r.right(); ++x)
                        most = std::max(most, contrast(shot.pixelColor(x, y), background));
                need(most, 4.5, QStringLiteral("%1: tab \"%2\"").arg(name, tabs->tabText(i)));
            }
        }
        window->hide();
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

void TestReadingLooks::boundariesAndFocusMarksStandOut_data()
{
    QTest::addColumn<int>("look");
    QTest::newRow("dark") << int(Appearance::dark);
    QTest::newRow("high-contrast") << int(Appearance::highContrast);
}

// Each framed control's edge, and the mark focus draws on any control that
// takes Tab, stand out 3:1 from what surrounds them; the mark changes the
// control where its frame lies.
void TestReadingLooks::boundariesAndFocusMarksStandOut()
{
    QFETCH(int, look);
    AppTheme::apply(*qApp, AppTheme::forAppearance(Appearance(look), false));
    EveryWindow windows;
    QStringList faults;
    const LookColors& colors = AppTheme::colors();
    for (const QString& name : windows.names()) {
        QWidget* window = windows.show(name, QSize(800, 600));
        for (QWidget* w : visibleWidgets(window)) {
            const QString what = describe(name, w);
            const QColor background = around(w);
            if (isFramed(w)) {
                // The grab holds the control alone, so the colour outside it comes from the
                // parent's palette instead of the picture.
                const double edge = edgeContrast(w->grab().toImage(), w->rect(), background, 4);
                if (edge < 3.0)
                    faults << QStringLiteral("%1 boundary: %2:1").arg(what).arg(edge, 0, 'f', 2);
            }
            // Only controls that can take Tab focus themselves are tried; one with a focus proxy
            // would hand the focus to another widget, and the mark would appear there.
            if (!(w->focusPolicy() & Qt::TabFocus) || !w->isEnabled() || w->focusProxy()
                || w->inherits("QWebEngineView") || qobject_cast<QAbstractItemView*>(w))
                continue;
            // The control may already hold the focus, for instance from the window being shown. It
            // must lose it before the first picture, or both pictures would carry the mark and
            // show no difference.
            window->setFocus(Qt::OtherFocusReason);
            w->clearFocus();
            QApplication::processEvents();
            const QImage without = w->grab().toImage();
            w->setFocus(Qt::TabFocusReason);
            QApplication::processEvents();
            // Where the focus did not arrive there is no mark to measure, so the control is passed
            // over.
            if (!w->hasFocus())
                continue;
            const QImage with = w->grab().toImage();
            double mark = 1.0;
            // Counts only pixels that changed and lie in a band focusWidth + 1 wide along the
            // edges, so a caret or selection in the middle does not pass for a mark. With
            // focusWidth 2 and a width of 100, that is x from 0 to 2 and from 97 to 99. Both
            // pictures must have the same size, as they are read at the same coordinates.
            for (int y = 0; y < with.height(); ++y)
                for (int x = 0; x < with.width(); ++x)
                    if (with.pixel(x, y) != without.pixel(x, y)
                        && (x < colors.focusWidth + 1 || y < colors.focusWidth + 1 || x >= with.width() - colors.focusWidth - 1
                            || y >= with.height() - colors.focusWidth - 1))
                        mark = std::max(mark, contrast(with.pixelColor(x, y), background));
            // Without any changed pixel in the band, mark is still 1.0 and is reported as a fault.
            if (mark < 3.0)
                faults << QStringLiteral("%1 focus mark: %2:1").arg(what).arg(mark, 0, 'f', 2);
        }
        window->hide();
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

void TestReadingLooks::drawnColoursAreReadable_data()
{
    QTest::addColumn<int>("look");
    QTest::addColumn<QColor>("text");
    QTest::addColumn<QColor>("background");
    QTest::addColumn<double>("least");
    for (Appearance a : {Appearance::dark, Appearance::highContrast}) {
        // The colours are read from the theme data directly, so building the rows does not apply a
        // look.
        const ThemeData& t = AppTheme::forAppearance(a, false);
        const LookColors& c = t.colors;
        // The default of 4.5 is for text; rows for frames, icons and other shapes pass 3.0.
        auto row = [&](const char* what, const QColor& text, const QColor& background, double least = 4.5) {
            QTest::addRow("%s: %s", qPrintable(appearanceName(a)), what) << int(a) << text << background << least;
        };
        // The cards are painted, not made of widgets: their colours.
        row("card text", c.cardText, c.card);
        row("card link", c.link, c.card);
        row("card Entfernen", c.removeButton, c.card);
        row("card Publish", c.publishButton, c.card);
        row("card un-Publish", c.unpublishButton, c.card);
        // The match colour is laid over the card first, because the text is seen on the mixture of
        // both.
        row("search match in a card", c.cardText, over(c.searchMatch, c.card));
        row("card frame", c.cardBorder, c.window, 3.0);
        row("card focus ring", c.focusMark, c.window, 3.0);
        row("message bar", c.messageBarText, c.messageBar);
        row("message bar action", c.messageBarAction, c.messageBar);
        row("warning in a dialog", c.alarm, c.window);
        row("link in text", c.link, c.base);
        row("selected text", c.highlightedText, c.highlight);
        row("tooltip", c.toolTipText, c.toolTip);
        row("app bar", t.appBarForeground, c.window);
        row("Save to my Notes", c.saveButton, c.window);
        row("send icon", c.sendIcon, c.window, 3.0);
        row("back icon", c.backIcon, c.window, 3.0);
        row("scroll bar thumb", c.scrollThumb, c.scrollTrack, 3.0);
        // The marks lie on the page's own colours: text of a light page.
        row("page text in a mark", Qt::black, over(c.pageMark, Qt::white));
        row("mark outline on a light page", c.pageMarkOutline, Qt::white, 3.0);
    }
}

void TestReadingLooks::drawnColoursAreReadable()
{
    QFETCH(QColor, text);
    QFETCH(QColor, background);
    QFETCH(double, least);
    const double ratio = contrast(text, background);
    // The names include alpha, so a colour that was left translucent by mistake can be recognised
    // in the message.
    QVERIFY2(ratio >= least, qPrintable(QStringLiteral("%1 on %2: %3:1")
                                            .arg(text.name(QColor::HexArgb), background.name(QColor::HexArgb))
                                            .arg(ratio, 0, 'f', 2)));
}

// "Kestrova" leaves Qt's dialogs in the platform's palette; a reading look
// gives them its own, so no dialog stays light in "Dunkel".
void TestReadingLooks::kestrovaKeepsQtDialogsAsThePlatformGivesThem()
{
    // The looks are applied in turn within one process, so the platform's palette has to come
    // through even when another look was applied before.
    for (Appearance a : {Appearance::kestrova, Appearance::dark}) {
        AppTheme::apply(*qApp, AppTheme::forAppearance(a, false));
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Kestrova-App"), QStringLiteral("Datei ersetzen?"),
                        QMessageBox::Yes | QMessageBox::No);
        // The box is never shown, so it is polished by hand; otherwise its palette might not yet
        // hold what the style and style sheet set.
        box.ensurePolished();
        const QColor window = box.palette().color(QPalette::Window);
        if (a == Appearance::kestrova)
            QCOMPARE(window, AppTheme::platformPalette().color(QPalette::Window));
        else
            QCOMPARE(window, AppTheme::colors().window);
    }
}

// Supplies the application object behind qApp. The moc file is included below because the Q_OBJECT
// class is defined in this source file, not in a header.
QTEST_MAIN(TestReadingLooks)
#include "tst_reading_looks.moc"
