/*
 * Defines the light and dark themes as data and turns the chosen one into the application's style,
 * palette and style sheet. forAppearance() picks a ThemeData, and apply() remembers its address,
 * saves the platform's palette on its first run and then styles the application. colors(),
 * current() and readingLook() read the remembered theme, so before the first apply() they fall
 * back to the light colours, null and false. An event filter uses the saved palette to keep Qt's
 * own file dialogs and message boxes in platform colours while the Kestrova appearance is active.
 */
#include "app/widgets/app_theme.h"

#include "app/widgets/reading_looks.h"

#include <QApplication>
#include <QEvent>
#include <QFileDialog>
#include <QMessageBox>
#include <QFontDatabase>
#include <QPalette>
#include <QStyleFactory>
#include <QVBoxLayout>
#include <QWidget>

#include <optional>

namespace kestrova {

namespace {
// Refers to the ThemeData passed to apply() and doesn't copy it, so that object has to live as
// long as it is current.
const ThemeData* currentTheme = nullptr;
// Empty until the first apply(), then never written again.
std::optional<QPalette> platform;

// Gives Qt's own dialogs and every widget in them the platform palette when
// they are polished (each one: under a style sheet a widget keeps the
// palette it had when it was polished, and a dialog polishes its buttons
// while it is being made).
class PlatformDialogs : public QObject {
public:
    using QObject::QObject;
    // Installed on the application, so it sees the events of other objects before they do. It
    // returns false on each path, so polishing goes on as usual.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Under a reading look the filter steps aside, and dialogs take that look's palette. The
        // isWidgetType() test is what makes the cast below valid.
        if (event->type() != QEvent::Polish || !platform || !watched->isWidgetType()
            || (currentTheme && currentTheme->appearance != Appearance::kestrova))
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        // window() climbs to the top-level ancestor, so a button deep inside a message box is
        // matched through the box itself.
        const QWidget* window = widget->window();
        if (qobject_cast<const QFileDialog*>(window) || qobject_cast<const QMessageBox*>(window))
            widget->setPalette(*platform);
        return false;
    }
};
} // namespace

QPalette AppTheme::platformPalette()
{
    return platform ? *platform : QGuiApplication::palette();
}

// The property is matched by the QPushButton[themed="true"] selector in styleSheet(). Qt evaluates
// such selectors when a widget is polished, so a mark set later has no effect until the widget is
// polished again.
void AppTheme::markThemed(QWidget* button)
{
    button->setProperty("themed", true);
}

// Starts from the base font and overrides what the style sets. For bodyMedium that means Hind at
// 16 pixels with the base's weight, since weight -1 is skipped. Italic has no unset value: false
// makes an italic base upright.
QFont TextStyle::font(const QFont& base) const
{
    QFont f = base;
    if (!family.isEmpty())
        f.setFamilies({family});
    if (pointSize > 0)
        f.setPixelSize(pointSize);
    if (weight >= 0)
        f.setWeight(QFont::Weight(weight));
    f.setItalic(italic);
    return f;
}

// The colours of the "Kestrova" themes: the fixed colours of the product's
// scheme, and the palette the app has always given its widgets.
LookColors kestrovaColors(bool dark, const QColor& selection)
{
    // controlBorder, cardBorder and pageMarkOutline stay invalid here; apply() reads controlBorder
    // only for reading looks. The dark flag changes just the button pair and the page mark, while
    // the highlight follows the caller's selection colour.
    LookColors c;
    c.window = FixedColors::windowBackground();
    // fromRgba() keeps the top byte as alpha, 0xDD or 221 of 255; the plain QColor(QRgb)
    // constructor would drop it and give solid black.
    c.windowText = QColor::fromRgba(0xDD000000);
    c.base = Qt::white;
    c.text = QColor::fromRgba(0xDD000000);
    c.placeholder = QColor(0, 0, 0, 0x99);
    c.button = dark ? QColor(0x42, 0x42, 0x42) : QColor(0xee, 0xee, 0xee);
    c.buttonText = dark ? QColor(Qt::white) : QColor::fromRgba(0xDD000000);
    c.highlight = selection;
    c.highlightedText = Qt::white;
    c.toolTip = QColor(0x61, 0x61, 0x61);
    c.toolTipText = Qt::white;
    c.link = FixedColors::link();
    c.sendIcon = FixedColors::sendIcon();
    c.sendHover = FixedColors::sendHover();
    c.backIcon = FixedColors::backIcon();
    c.backHover = FixedColors::backHover();
    c.saveButton = FixedColors::saveButton();
    c.card = FixedColors::card();
    c.cardText = FixedColors::cardText();
    c.removeButton = FixedColors::removeButton();
    c.publishButton = FixedColors::publishButton();
    c.unpublishButton = FixedColors::unpublishButton();
    c.searchMatch = QColor::fromRgb(0xFFE082);   // amber: readable on the light card in both themes
    c.focusMark = FixedColors::focusMark();
    c.scrollTrack = FixedColors::scrollTrack();
    c.scrollThumb = FixedColors::scrollThumb();
    c.scrollThumbHover = FixedColors::scrollThumbHover();
    c.messageBar = QColor(0x32, 0x32, 0x32);
    c.messageBarText = Qt::white;
    c.messageBarAction = QColor(0x82, 0xb1, 0xff);
    c.alarm = QColor(0xc6, 0x28, 0x28);
    // A soft highlight that keeps the page's text readable.
    c.pageMark = dark ? QColor(255, 179, 0, 90) : QColor(255, 221, 51, 110);
    return c;
}

// Built once on first use and kept until the program ends, so apply() can hold its address. The
// tab label colours stay unset, which leaves them to the toolkit.
const ThemeData& AppTheme::lightTheme()
{
    static const ThemeData theme = [] {
        ThemeData t;
        t.dark = false;
        t.primary = QColor::fromRgba(0xFF2196F3);
        t.selection = QColor::fromRgba(0xFF1976D2);   // Material blue 700
        t.screenBackground = QColor::fromRgba(0xD4FFFFFF);
        t.appBarBackground = QColor::fromRgba(0x00FFFFFF);
        t.appBarForeground = QColor::fromRgba(0xFF7F02D8);
        t.appBarElevation = 4.0;
        t.displayLarge = {QColor::fromRgba(0xDD000000), {}, 72, QFont::Bold, false};
        t.headlineLarge = {QColor::fromRgba(0xFF673AB7), {}, 36, -1, true};
        t.bodyMedium = {QColor::fromRgba(0xCF6F0083), QStringLiteral("Hind"), 16, -1, false};
        t.bodySmall = {};
        t.cardColor = QColor::fromRgba(0xFF9CFDAD);
        t.buttonColor = QColor::fromRgba(0xFF448AFF);
        t.buttonRadius = 8;
        t.elevatedButtonRadius = 10;
        t.colors = kestrovaColors(false, t.selection);
        return t;
    }();
    return theme;
}

// Unlike the light theme it sets both tab label colours but no buttonColor, so styleSheet() writes
// no classic-button rules for it.
const ThemeData& AppTheme::darkTheme()
{
    static const ThemeData theme = [] {
        ThemeData t;
        t.dark = true;
        t.primary = QColor::fromRgba(0xFFF44336);
        t.selection = QColor::fromRgba(0xFFD32F2F);   // Material red 700
        t.screenBackground = QColor::fromRgba(0xD3FFFFFF);
        t.appBarBackground = QColor::fromRgba(0x00FFFFFF);
        t.appBarForeground = QColor::fromRgba(0xFF7F02D8);
        t.appBarElevation = 4.0;
        t.displayLarge = {QColor::fromRgba(0xB3B3C512), {}, 72, QFont::Bold, false};
        t.headlineLarge = {QColor::fromRgba(0xFF40C4FF), {}, 26, -1, true};
        t.bodyMedium = {QColor::fromRgba(0xCF6F0083), QStringLiteral("Hind"), 16, -1, false};
        t.bodySmall = {QColor::fromRgba(0xCF6F0083), {}, 0, -1, false};
        t.tabLabelSelected = QColor::fromRgba(0xCF6F0083);
        t.tabLabelUnselected = QColor::fromRgba(0xCFD39ADD);
        t.cardColor = QColor::fromRgba(0xFF9CFDAD);
        t.colors = kestrovaColors(true, t.selection);
        return t;
    }();
    return theme;
}

// desktopDark matters only for the Kestrova appearance; the two reading looks ignore it.
const ThemeData& AppTheme::forAppearance(Appearance appearance, bool desktopDark)
{
    switch (appearance) {
    case Appearance::dark:
        return darkLook();
    case Appearance::highContrast:
        return highContrastLook();
    case Appearance::kestrova:
        break;
    }
    return desktopDark ? darkTheme() : lightTheme();
}

const LookColors& AppTheme::colors()
{
    return (currentTheme ? *currentTheme : lightTheme()).colors;
}

// The frame has no parent, so the caller must place it in a window or delete it. Adding content to
// the layout makes the frame its parent.
QWidget* AppTheme::buildScaffoldWithBackground(QWidget* content)
{
    auto* frame = new QWidget();
    frame->setObjectName(QStringLiteral("windowBackground"));
    frame->setAutoFillBackground(true);
    QPalette p = frame->palette();
    p.setColor(QPalette::Window, colors().window);
    frame->setPalette(p);
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (content)
        layout->addWidget(content);
    return frame;
}

bool AppTheme::loadBundledFonts()
{
    bool any = false;
    for (const char* file : {":/assets/fonts/Hind-latin-400.ttf", ":/assets/fonts/Hind-latin-500.ttf",
                             ":/assets/fonts/Hind-latin-700.ttf"}) {
        if (QFontDatabase::addApplicationFont(QString::fromLatin1(file)) >= 0)
            any = true;
    }
    return any;
}

// Alpha is written on the 0 to 255 scale: 0xD4FFFFFF becomes rgba(255,255,255,212). An invalid
// colour would come out as opaque black, so unset colours have to be caught before this call.
QString AppTheme::css(const QColor& c)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

// Each arg() call fills the lowest-numbered placeholders still open, and a call with several
// strings fills them in one pass. That is why the scroll bar's thumb length, added last, lands in
// %4.
QString AppTheme::styleSheet(const ThemeData& t)
{
    QString s;
    // Screen background of the home screen's frame (lies on the white window).
    s += QStringLiteral("#homeFrame { background: %1; }\n").arg(css(t.screenBackground));
    s += QStringLiteral("#appBar { background: %1; }\n").arg(css(t.appBarBackground));
    // The transparent border reserves the 2px that the focus rule below only recolours, so a
    // button doesn't shift when it gains focus.
    s += QStringLiteral("#appBar QToolButton { color: %1; border: 2px solid transparent; border-radius: 4px; "
                        "padding: 0px; margin: 0px; }\n")
             .arg(css(t.appBarForeground));
    s += QStringLiteral("#appBar QToolButton:focus { border-color: %1; }\n").arg(css(FixedColors::focusMark()));
    // Text fields: the body medium style.
    const QString field = QStringLiteral("color: %1; font-family: \"%2\"; font-size: %3px;")
                              .arg(css(t.bodyMedium.color), t.bodyMedium.family)
                              .arg(t.bodyMedium.pointSize);
    s += QStringLiteral("#addressField, #noteField { %1 border: 1px solid rgba(0,0,0,110); border-radius: 4px; "
                        "padding: 4px; background: white; }\n")
             .arg(field);
    s += QStringLiteral("#addressField:focus, #noteField:focus { border: 2px solid %1; }\n").arg(css(t.primary));
    // Tab bar labels.
    s += QStringLiteral("#homeTabs::tab { height: 20px; padding: 4px 2px 6px 2px; border: none; "
                        "border-bottom: 2px solid transparent; background: transparent; %1 }\n")
             .arg(t.tabLabelUnselected ? QStringLiteral("color: %1;").arg(css(*t.tabLabelUnselected)) : QString());
    // In the light theme no label colour is added and the line is the primary,
    // rgba(33,150,243,255). In the dark theme line and label both use tabLabelSelected.
    s += QStringLiteral("#homeTabs::tab:selected { border-bottom: 2px solid %1; %2 }\n")
             .arg(css(t.tabLabelSelected ? *t.tabLabelSelected : t.primary),
                  t.tabLabelSelected ? QStringLiteral("color: %1;").arg(css(*t.tabLabelSelected)) : QString());
    // Classic buttons.
    if (t.buttonColor) {
        s += QStringLiteral("QPushButton[themed=\"true\"] { background: %1; color: %2; border-radius: %3px; "
                            "padding: 2px 8px; border: 2px solid transparent; }\n")
                 .arg(css(*t.buttonColor), css(t.primary))
                 .arg(t.buttonRadius);
        s += QStringLiteral("QPushButton[themed=\"true\"]:focus { border-color: %1; }\n").arg(css(FixedColors::focusMark()));
    }
    // Scroll bars: a thumb that stands out from its track (more than 3:1)
    // and is never shorter than 40 px, in both themes (the lists lie on
    // white in both).
    s += QStringLiteral("QScrollBar:vertical { background: %1; width: 12px; margin: 0px; border: none; }\n" // untranslated: style sheet
                        "QScrollBar:horizontal { background: %1; height: 12px; margin: 0px; border: none; }\n"
                        "QScrollBar::handle:vertical { background: %2; min-height: %4px; margin: 0px 2px; "
                        "border-radius: 4px; }\n"
                        "QScrollBar::handle:horizontal { background: %2; min-width: %4px; margin: 2px 0px; "
                        "border-radius: 4px; }\n"
                        "QScrollBar::handle:hover, QScrollBar::handle:pressed { background: %3; }\n"
                        "QScrollBar::add-line, QScrollBar::sub-line { width: 0px; height: 0px; border: none; "
                        "background: none; }\n"
                        "QScrollBar::add-page, QScrollBar::sub-page { background: none; }\n")
             .arg(css(FixedColors::scrollTrack()), css(FixedColors::scrollThumb()), css(FixedColors::scrollThumbHover()))
             .arg(kMinimumThumbLength);
    // Buttons take no extra space around them.
    s += QStringLiteral("#sendButton, #backButton, #saveButton, #homeMenuButton { margin: 0px; }\n");
    return s;
}

void AppTheme::apply(QApplication& app, const ThemeData& t)
{
    // Set first so that the event filter and colors() already see the new theme while the calls
    // below restyle widgets.
    currentTheme = &t;
    // Runs once only. On a later call the application palette is already a theme's, and saving it
    // would lose the platform's; a second filter would also repeat the work. The application owns
    // the filter as its parent.
    if (!platform) {
        // Every colour set on purpose: a palette that only inherits would
        // take the theme's colours back from the application.
        const QPalette given = QGuiApplication::palette();
        QPalette own;
        for (int g = 0; g < QPalette::NColorGroups; ++g)
            for (int r = 0; r < QPalette::NColorRoles; ++r)
                own.setBrush(QPalette::ColorGroup(g), QPalette::ColorRole(r),
                             given.brush(QPalette::ColorGroup(g), QPalette::ColorRole(r)));
        platform = own;
        app.installEventFilter(new PlatformDialogs(&app));
    }
    // Fusion draws from the palette on each platform, whereas native styles may ignore some roles.
    // The application takes ownership of the style.
    app.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    const LookColors& c = t.colors;
    // setColor() without a group writes the active, inactive and disabled colours together. The
    // Disabled overrides further down therefore have to come last.
    QPalette p;
    // Under "Kestrova" the window stays white in both themes; popups and
    // dialogs follow the brightness. A reading look colours everything.
    p.setColor(QPalette::Window, c.window);
    p.setColor(QPalette::WindowText, c.windowText);
    p.setColor(QPalette::Text, c.text);
    p.setColor(QPalette::Base, c.base);
    p.setColor(QPalette::AlternateBase, t.appearance == Appearance::kestrova ? QColor(0xf5, 0xf5, 0xf5) : c.base);
    p.setColor(QPalette::Button, c.button);
    p.setColor(QPalette::ButtonText, c.buttonText);
    p.setColor(QPalette::Highlight, c.highlight);
    p.setColor(QPalette::HighlightedText, c.highlightedText);
    p.setColor(QPalette::Link, c.link);
    p.setColor(QPalette::ToolTipBase, c.toolTip);
    p.setColor(QPalette::ToolTipText, c.toolTipText);
    p.setColor(QPalette::PlaceholderText, c.placeholder);
    // Kestrova leaves controlBorder invalid, so the frame and bevel roles are filled only here.
    if (t.appearance != Appearance::kestrova) {
        p.setColor(QPalette::BrightText, c.windowText);
        p.setColor(QPalette::Light, c.controlBorder);
        p.setColor(QPalette::Midlight, c.controlBorder);
        p.setColor(QPalette::Mid, c.controlBorder);
        p.setColor(QPalette::Dark, c.controlBorder);
        p.setColor(QPalette::Shadow, c.controlBorder);
        p.setColor(QPalette::LinkVisited, c.link);
        // Disabled controls stay readable (4.5:1 as well).
        for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
            p.setColor(QPalette::Disabled, role, c.placeholder);
    }
    app.setPalette(p);
    // The new sheet replaces the old one whole, so no rule of the previous theme stays behind.
    app.setStyleSheet(t.appearance == Appearance::kestrova ? styleSheet(t) : readingLookStyleSheet(t));
}

const ThemeData* AppTheme::current()
{
    return currentTheme;
}

// False before any apply(), as the null test comes before the dereference.
bool AppTheme::readingLook()
{
    return currentTheme && currentTheme->appearance != Appearance::kestrova;
}

} // namespace kestrova
