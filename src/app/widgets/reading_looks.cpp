/*
 * Builds two reading looks, one dark and one high-contrast, and turns a theme into the Qt style
 * sheet that shows it. Each look fills a LookColors and hands it to makeReadingLook, which derives
 * the ThemeData fields and keeps the whole set in colors. readingLookStyleSheet reads that theme
 * back and appends rules to one string, with readingLookFrame writing the frames of fields, scroll
 * areas and buttons. Weight and order matter in that string: an id or a state outweighs a plain
 * type, and between equal weights the later rule wins.
 */
#include "app/widgets/reading_looks.h"

namespace kestrova {

namespace {

// Maps one colour set onto the theme, so the looks differ only in their LookColors, their
// appearance value and the app bar's foreground, which the caller picks: the dark look passes its
// sendIcon colour, the high-contrast look black.
ThemeData makeReadingLook(Appearance appearance, const LookColors& c, const QColor& appBarForeground)
{
    ThemeData t;
    t.appearance = appearance;
    // Derived from the window colour, not passed in: the dark look's 0x1e grey has lightness 30
    // and counts as dark, white has 255 and does not.
    t.dark = c.window.lightness() < 128;
    t.primary = c.focusMark;
    t.selection = c.highlight;
    t.screenBackground = c.window;
    t.appBarBackground = c.window;
    t.appBarForeground = appBarForeground;
    t.displayLarge = {c.windowText, {}, 72, QFont::Bold, false};
    t.headlineLarge = {c.windowText, {}, 26, -1, true};
    t.bodyMedium = {c.text, QStringLiteral("Hind"), 16, -1, false};
    t.bodySmall = {c.windowText, {}, 0, -1, false};
    // Both tab label colours have to be set: readingLookStyleSheet dereferences them without a
    // test.
    t.tabLabelSelected = c.windowText;
    t.tabLabelUnselected = c.placeholder;
    t.cardColor = c.card;
    // The style sheet takes most colours from this copy and only a few from the fields above, so a
    // colour changed in one place has to be changed in the other too.
    t.colors = c;
    return t;
}

} // namespace

// The lambda runs on the first call only; later calls return the same object. Initialising a local
// static is thread-safe, and callers may keep the reference while the program runs.
const ThemeData& AppTheme::darkLook()
{
    static const ThemeData theme = [] {
        LookColors c;
        c.window = QColor(0x1e, 0x1e, 0x1e);
        c.windowText = QColor(0xe8, 0xe8, 0xe8);
        c.base = QColor(0x2b, 0x2b, 0x2b);
        c.text = QColor(0xe8, 0xe8, 0xe8);
        c.placeholder = QColor(0xb0, 0xb0, 0xb0);
        c.button = QColor(0x33, 0x33, 0x33);
        c.buttonText = QColor(0xf0, 0xf0, 0xf0);
        c.controlBorder = QColor(0x8a, 0x8a, 0x8a);
        c.highlight = QColor(0x90, 0xca, 0xf9);
        c.highlightedText = QColor(0x12, 0x12, 0x12);
        c.toolTip = QColor(0x42, 0x42, 0x42);
        c.toolTipText = Qt::white;
        c.link = QColor(0x8a, 0xb4, 0xf8);
        c.sendIcon = QColor(0xce, 0x93, 0xd8);
        c.sendHover = QColor(0x3a, 0x3a, 0x3a);
        c.backIcon = QColor(0x81, 0xc7, 0x84);
        c.backHover = QColor(0x3a, 0x3a, 0x3a);
        c.saveButton = QColor(0x64, 0xb5, 0xf6);
        c.card = QColor(0x26, 0x2a, 0x2e);
        c.cardText = QColor(0xe8, 0xe8, 0xe8);
        c.cardBorder = QColor(0x8a, 0x8a, 0x8a);
        c.removeButton = QColor(0xff, 0x8a, 0x80);
        c.publishButton = QColor(0x82, 0xb1, 0xff);
        c.unpublishButton = QColor(0xf4, 0x8f, 0xb1);
        c.searchMatch = QColor(0x5c, 0x4a, 0x00);
        c.focusMark = QColor(0xff, 0xd5, 0x4f);
        // Leaves a 1px margin around the 1px frame of a control without focus. Values below 1
        // would make that margin negative, see readingLookFrame.
        c.focusWidth = 2;
        c.scrollTrack = QColor(0x2a, 0x2a, 0x2a);
        c.scrollThumb = QColor(0x9e, 0x9e, 0x9e);
        c.scrollThumbHover = QColor(0xc4, 0xc4, 0xc4);
        c.messageBar = QColor(0x42, 0x42, 0x42);
        c.messageBarText = Qt::white;
        c.messageBarAction = QColor(0xff, 0xd5, 0x4f);
        c.alarm = QColor(0xff, 0x8a, 0x80);
        // The page keeps its own colours: a stronger amber with an outline.
        c.pageMark = QColor(255, 179, 0, 110);
        c.pageMarkOutline = QColor(0xb2, 0x6a, 0x00);
        return makeReadingLook(Appearance::dark, c, c.sendIcon);
    }();
    return theme;
}

const ThemeData& AppTheme::highContrastLook()
{
    static const ThemeData theme = [] {
        LookColors c;
        c.window = Qt::white;
        c.windowText = Qt::black;
        c.base = Qt::white;
        c.text = Qt::black;
        c.placeholder = QColor(0x59, 0x59, 0x59);
        c.button = Qt::white;
        c.buttonText = Qt::black;
        c.controlBorder = Qt::black;
        c.highlight = QColor(0x00, 0x00, 0x80);
        c.highlightedText = Qt::white;
        c.toolTip = Qt::black;
        c.toolTipText = Qt::white;
        c.link = QColor(0x00, 0x00, 0xcc);
        c.sendIcon = QColor(0x4a, 0x14, 0x8c);
        c.sendHover = QColor(0xe0, 0xe0, 0xe0);
        c.backIcon = QColor(0x1b, 0x5e, 0x20);
        c.backHover = QColor(0xe0, 0xe0, 0xe0);
        c.saveButton = QColor(0x06, 0x45, 0xad);
        c.card = Qt::white;
        c.cardText = Qt::black;
        c.cardBorder = Qt::black;
        c.removeButton = QColor(0xb0, 0x00, 0x20);
        c.publishButton = QColor(0x00, 0x00, 0x8b);
        c.unpublishButton = QColor(0x8b, 0x00, 0x45);
        c.searchMatch = QColor(0xff, 0xf1, 0x76);
        c.focusMark = QColor(0x00, 0x00, 0xcc);
        // One pixel more than in the dark look, so framed controls reserve 3px on each side here
        // instead of 2.
        c.focusWidth = 3;
        c.scrollTrack = Qt::white;
        c.scrollThumb = Qt::black;
        c.scrollThumbHover = QColor(0x40, 0x40, 0x40);
        c.messageBar = Qt::black;
        c.messageBarText = Qt::white;
        c.messageBarAction = QColor(0xff, 0xff, 0x00);
        c.alarm = QColor(0xb0, 0x00, 0x20);
        // The fourth value is alpha: 150 of 255 is about 59 percent, so what lies under the mark
        // stays visible, while the outline is opaque.
        c.pageMark = QColor(255, 235, 0, 150);
        c.pageMarkOutline = Qt::black;
        return makeReadingLook(Appearance::highContrast, c, QColor(Qt::black));
    }();
    return theme;
}

// Writes one rule for the control at rest and one for focus; border and margin add up to
// focusWidth in both. With focusWidth 2 that is 1px border plus 1px margin, then 2px border and no
// margin; with 3 it is 1 plus 2, then 3 plus 0. The focus rule names no radius, so the first
// rule's radius stays in force.
QString readingLookFrame(const LookColors& c, const QString& selector, int radius)
{
    const int frame = 1;
    const int mark = c.focusWidth;
    // Each arg call fills the lowest-numbered marker still left, so the calls follow the numbers
    // and not the places in the text, where %4 stands before %3. The selector goes in first and is
    // scanned again by the later calls, so it must not hold a percent sign followed by a digit.
    return QStringLiteral("%1 { border: %2px solid %4; margin: %3px; border-radius: %6px; }\n"
                          "%1:focus { border: %5px solid %7; margin: 0px; }\n")
        .arg(selector)
        .arg(frame)
        .arg(mark - frame)
        .arg(AppTheme::css(c.controlBorder))
        .arg(mark)
        .arg(radius)
        .arg(AppTheme::css(c.focusMark));
}

// Needs a theme with colors and both tab label colours set, as makeReadingLook leaves it. The
// values are written into the text, so a theme changed afterwards needs a new call.
QString readingLookStyleSheet(const ThemeData& t)
{
    const LookColors& c = t.colors;
    const QString window = AppTheme::css(c.window);
    const QString text = AppTheme::css(c.windowText);
    QString s;
    s += QStringLiteral("#homeFrame, #appBar { background: %1; }\n").arg(window);
    // The id in the selector outweighs the plain QToolButton rule further down, so app bar buttons
    // keep this colour and the 2px padding although that rule comes later.
    s += QStringLiteral("#appBar QToolButton { color: %1; padding: 2px; }\n").arg(AppTheme::css(t.appBarForeground));
    // Fields: the body text's font, the look's colours, a frame. Their text
    // colours come from the palette: a colour set here would also give the
    // placeholder a faint shade of it.
    s += QStringLiteral("QLineEdit, QPlainTextEdit, QTextEdit, QSpinBox, QDateTimeEdit, QComboBox, QAbstractItemView " // untranslated: style sheet
                        "{ background: %1; padding: 2px; }\n")
             .arg(AppTheme::css(c.base));
    // The ids win over the general field rule, giving 4px padding instead of 2px. The number in
    // pointSize is written as pixels: 16 becomes font-size: 16px.
    s += QStringLiteral("#addressField, #noteField { font-family: \"%1\"; font-size: %2px; padding: 4px; }\n")
             .arg(t.bodyMedium.family)
             .arg(t.bodyMedium.pointSize);
    // The field rule above sets background and padding, the frame rules set border, margin and
    // radius. Qt merges what matches a control, so neither undoes the other.
    s += readingLookFrame(c, QStringLiteral("QLineEdit")); // untranslated: style sheet
    s += readingLookFrame(c, QStringLiteral("QPlainTextEdit")); // untranslated: style sheet
    s += readingLookFrame(c, QStringLiteral("QTextEdit")); // untranslated: style sheet
    s += readingLookFrame(c, QStringLiteral("QSpinBox")); // untranslated: style sheet
    s += readingLookFrame(c, QStringLiteral("QDateTimeEdit")); // untranslated: style sheet
    s += readingLookFrame(c, QStringLiteral("QComboBox")); // untranslated: style sheet
    // A Qt type selector matches subclasses as well, so this one reaches lists, tables and other
    // scrolling views. Radius 0 gives them square corners in place of the default 4.
    s += readingLookFrame(c, QStringLiteral("QAbstractScrollArea"), 0); // untranslated: style sheet
    // The arrow is a box of no size drawn by its borders alone: 5px transparent on the left and
    // right and 6px of colour on top make a triangle 10px wide and 6px high, pointing down. No
    // image is needed, and it follows the text colour.
    s += QStringLiteral("QComboBox::drop-down { border: none; width: 18px; }\n"
                        "QComboBox::down-arrow { width: 0px; height: 0px; border-left: 5px solid transparent; " // untranslated: style sheet
                        "border-right: 5px solid transparent; border-top: 6px solid %1; }\n"
                        "QComboBox QAbstractItemView { border: 1px solid %2; }\n")
             .arg(AppTheme::css(c.text), AppTheme::css(c.controlBorder));
    // Buttons.
    s += QStringLiteral("QPushButton, QToolButton { background: %1; color: %2; padding: 3px 10px; }\n")
             .arg(AppTheme::css(c.button), AppTheme::css(c.buttonText));
    s += readingLookFrame(c, QStringLiteral("QPushButton")); // untranslated: style sheet
    s += readingLookFrame(c, QStringLiteral("QToolButton")); // untranslated: style sheet
    // Hover, checked and pressed weigh the same, so their order decides: a checked button under
    // the mouse shows the highlight, not the hover colour. Moving the hover rule below would
    // reverse that.
    s += QStringLiteral("QPushButton:hover, QToolButton:hover { background: %1; }\n"
                        "QPushButton:checked, QToolButton:checked, QPushButton:pressed, QToolButton:pressed " // untranslated: style sheet
                        "{ background: %2; color: %3; }\n"
                        "QPushButton:disabled, QToolButton:disabled { color: %4; }\n")
             .arg(AppTheme::css(c.sendHover), AppTheme::css(c.highlight), AppTheme::css(c.highlightedText),
                  AppTheme::css(c.placeholder));
    // Check boxes and radio buttons: the indicator framed, filled when on.
    s += QStringLiteral("QCheckBox, QRadioButton { color: %1; spacing: 6px; }\n"
                        "QCheckBox::indicator, QRadioButton::indicator { width: 14px; height: 14px; " // untranslated: style sheet
                        "border: 1px solid %2; background: %3; }\n"
                        "QRadioButton::indicator { border-radius: 8px; }\n"
                        "QCheckBox::indicator:checked, QRadioButton::indicator:checked { background: %4; " // untranslated: style sheet
                        "border: 3px solid %3; outline: none; }\n"
                        "QCheckBox:focus, QRadioButton:focus { border: %5px solid %6; }\n"
                        "QCheckBox, QRadioButton { border: %5px solid transparent; }\n")
             .arg(text, AppTheme::css(c.controlBorder), AppTheme::css(c.base), AppTheme::css(c.text))
             .arg(c.focusWidth)
             .arg(AppTheme::css(c.focusMark));
    // The title is placed in the margin, so the 1.4em at the top is the room it is drawn in; with
    // a smaller margin it would run into the frame.
    s += QStringLiteral("QGroupBox { color: %1; border: 1px solid %2; margin-top: 1.4em; padding-top: 4px; }\n"
                        "QGroupBox::title { subcontrol-origin: margin; left: 8px; padding: 0px 4px; }\n")
             .arg(text, AppTheme::css(c.controlBorder));
    s += QStringLiteral("QLabel { color: %1; }\n").arg(text);
    // The tab bar: every caption readable, the current one underlined.
    s += QStringLiteral("#homeTabs::tab { height: 20px; padding: 4px 2px 6px 2px; border: none; "
                        "border-bottom: 3px solid transparent; background: transparent; color: %1; }\n"
                        "#homeTabs::tab:selected { border-bottom: 3px solid %2; color: %3; }\n"
                        "#homeTabs:focus { border: %4px solid %5; }\n")
             .arg(AppTheme::css(*t.tabLabelUnselected), AppTheme::css(c.focusMark),
                  AppTheme::css(*t.tabLabelSelected))
             .arg(c.focusWidth)
             .arg(AppTheme::css(c.focusMark));
    // This arg overload replaces its eight markers in one pass, by position, so inserted text is
    // not scanned again. %3 is used twice: menu and tooltip share the border colour.
    s += QStringLiteral("QMenu { background: %1; color: %2; border: 1px solid %3; }\n"
                        "QMenu::item { padding: 4px 24px 4px 12px; }\n"
                        "QMenu::item:selected { background: %4; color: %5; }\n"
                        "QMenu::item:disabled { color: %6; }\n"
                        "QToolTip { background: %7; color: %8; border: 1px solid %3; }\n")
             .arg(AppTheme::css(c.base), AppTheme::css(c.text), AppTheme::css(c.controlBorder),
                  AppTheme::css(c.highlight), AppTheme::css(c.highlightedText), AppTheme::css(c.placeholder),
                  AppTheme::css(c.toolTip), AppTheme::css(c.toolTipText));
    // The bar is 12px across and the handle keeps 2px free on both sides, which leaves 8px; a
    // radius of 4px is half of that and rounds the ends fully. The line buttons are shrunk to
    // nothing. The minimum length is a number, so it needs an arg call of its own after the three
    // strings, as %4.
    s += QStringLiteral("QScrollBar:vertical { background: %1; width: 12px; margin: 0px; border: none; }\n"
                        "QScrollBar:horizontal { background: %1; height: 12px; margin: 0px; border: none; }\n"
                        "QScrollBar::handle:vertical { background: %2; min-height: %4px; margin: 0px 2px; " // untranslated: style sheet
                        "border-radius: 4px; }\n"
                        "QScrollBar::handle:horizontal { background: %2; min-width: %4px; margin: 2px 0px; " // untranslated: style sheet
                        "border-radius: 4px; }\n"
                        "QScrollBar::handle:hover, QScrollBar::handle:pressed { background: %3; }\n"
                        "QScrollBar::add-line, QScrollBar::sub-line { width: 0px; height: 0px; border: none; " // untranslated: style sheet
                        "background: none; }\n"
                        "QScrollBar::add-page, QScrollBar::sub-page { background: none; }\n")
             .arg(AppTheme::css(c.scrollTrack), AppTheme::css(c.scrollThumb), AppTheme::css(c.scrollThumbHover))
             .arg(AppTheme::kMinimumThumbLength);
    // The border colour also fills the splitter handle, which has no frame of its own.
    s += QStringLiteral("QProgressBar { border: 1px solid %1; color: %2; background: %3; }\n"
                        "QProgressBar::chunk { background: %4; }\n"
                        "QSplitter::handle { background: %1; }\n")
             .arg(AppTheme::css(c.controlBorder), text, AppTheme::css(c.base), AppTheme::css(c.saveButton));
    return s;
}

} // namespace kestrova
