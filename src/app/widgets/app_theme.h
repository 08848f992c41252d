#pragma once
// The look of the app: the light and the dark theme, the fixed colours of the
// home screen's controls, and the white window background (the "Kestrova"
// appearance), and the two looks made for reading: "Dunkel" and "Hoher
// Kontrast".
#include "core/config/appearance.h"

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QString>
#include <optional>

class QApplication;
class QWidget;

namespace kestrova {

struct TextStyle {
    QColor color;                 // invalid: the toolkit's default
    QString family;               // empty: the toolkit's default
    int pointSize = 0;            // logical pixels; 0: default
    int weight = -1;              // QFont::Weight, -1: default
    bool italic = false;
    QFont font(const QFont& base) const;
};

// Every colour the app sets on its own surfaces and controls. The "Kestrova"
// themes carry the fixed colours below (FixedColors); the reading looks
// carry their own, each text at least 4.5:1 on its background and each
// control's boundary and focus mark at least 3:1.
struct LookColors {
    QColor window;            // the window background and dialogs
    QColor windowText;
    QColor base;              // fields and lists
    QColor text;
    QColor placeholder;
    QColor button;
    QColor buttonText;
    QColor controlBorder;     // the frame of fields and buttons (reading looks)
    QColor highlight;         // selected text and menu items
    QColor highlightedText;
    QColor toolTip;
    QColor toolTipText;
    QColor link;
    QColor sendIcon;
    QColor sendHover;
    QColor backIcon;
    QColor backHover;
    QColor saveButton;        // "Save to my Notes", the count of the page's notes, progress
    QColor card;
    QColor cardText;
    QColor cardBorder;        // invalid: the card has no frame
    QColor removeButton;
    QColor publishButton;
    QColor unpublishButton;
    QColor searchMatch;       // a search match in a card (over the card)
    QColor focusMark;
    int focusWidth = 2;
    QColor scrollTrack;
    QColor scrollThumb;
    QColor scrollThumbHover;
    QColor messageBar;
    QColor messageBarText;
    QColor messageBarAction;
    QColor alarm;             // a warning line in a dialog
    QColor pageMark;          // a quoted passage marked on the page (translucent)
    QColor pageMarkOutline;   // invalid: no outline
};

struct ThemeData {
    Appearance appearance = Appearance::kestrova;
    bool dark = false;
    QColor primary;                     // from the primary swatch, shade 500
    QColor selection;                   // the swatch's shade 700: selected text and menu items (white text)
    QColor screenBackground;
    QColor appBarBackground;
    QColor appBarForeground;
    double appBarElevation = 4.0;
    TextStyle displayLarge;
    TextStyle headlineLarge;
    TextStyle bodyMedium;
    TextStyle bodySmall;
    std::optional<QColor> tabLabelSelected;      // nullopt: toolkit default
    std::optional<QColor> tabLabelUnselected;
    QColor cardColor;
    std::optional<QColor> buttonColor;           // classic buttons
    int buttonRadius = 4;
    int elevatedButtonRadius = 4;
    bool shrinkWrapTapTargets = true;
    LookColors colors;
};

// Colours the home screen sets on its controls, whatever the theme.
struct FixedColors {
    static QColor sendIcon() { return QColor::fromRgba(0xCF6F0083); }
    static QColor sendHover() { return QColor::fromRgba(0x7FD39ADD); }
    static QColor backIcon() { return QColor::fromRgba(0xD8048300); }
    static QColor backHover() { return QColor::fromRgba(0x7E9ADDA0); }
    static QColor saveButton() { return QColor::fromRgba(0xFF2196F3); }
    static QColor windowBackground() { return QColor::fromRgba(0xFFFFFFFF); }
    static QColor card() { return QColor::fromRgba(0xFFF9FFF8); }
    static QColor link() { return QColor::fromRgba(0xFF212CF3); }
    static QColor removeButton() { return QColor::fromRgba(0xFFF44336); }
    static QColor publishButton() { return QColor::fromRgba(0x820000FF); }
    static QColor unpublishButton() { return QColor::fromRgba(0xFFE91E63); }
    // The text of the notes tab's cards (the cards are nearly white in both
    // themes).
    static QColor cardText() { return QColor::fromRgba(0xDE000000); }
    // The frame of a focused button (keyboard focus), on white and on the
    // app bar.
    static QColor focusMark() { return QColor::fromRgba(0xFF1565C0); }
    // Scroll bars: the thumb is 4.2:1 against the track.
    static QColor scrollTrack() { return QColor::fromRgba(0xFFEAEAEA); }
    static QColor scrollThumb() { return QColor::fromRgba(0xFF6E6E6E); }
    static QColor scrollThumbHover() { return QColor::fromRgba(0xFF4A4A4A); }
};

class AppTheme {
public:
    AppTheme() = delete;
    // The size of body text the theme's styles leave open (the notes tab's
    // cards), in pixels.
    static constexpr int kBodyTextPixelSize = 14;
    // The shortest a scroll bar's thumb gets, in pixels.
    static constexpr int kMinimumThumbLength = 40;
    static const ThemeData& lightTheme();
    static const ThemeData& darkTheme();
    // The reading looks ("Dunkel", "Hoher Kontrast").
    static const ThemeData& darkLook();
    static const ThemeData& highContrastLook();
    // The theme of an appearance: for "Kestrova" the light or dark theme as
    // the desktop's appearance says, else the look itself.
    static const ThemeData& forAppearance(Appearance appearance, bool desktopDark);
    // The colours of the theme applied last (the light theme's before any).
    static const LookColors& colors();

    // Puts `content` into a frame that fills the window with the opaque white
    // background (without content: the frame, to build the content in).
    static QWidget* buildScaffoldWithBackground(QWidget* content);

    // Registers the bundled "Hind" font; false when it could not be loaded
    // (the fallback font shows then).
    static bool loadBundledFonts();

    // Applies the theme to the application (style, palette, style sheet).
    // Under "Kestrova" Qt's own dialogs (file dialogs, message boxes) keep
    // the platform's palette, and the theme's classic-button colours reach
    // only the buttons marked with markThemed(); a reading look reaches
    // every window and dialog.
    static void apply(QApplication& app, const ThemeData& theme);
    // The palette the platform gave the application before any theme.
    static QPalette platformPalette();
    // Marks one of the app's own classic buttons for the theme's button
    // colours (call before the button is first shown).
    static void markThemed(QWidget* button);
    // The style sheet for a theme (exposed for tests).
    static QString styleSheet(const ThemeData& theme);
    static const ThemeData* current();
    // Whether a reading look ("Dunkel", "Hoher Kontrast") is applied.
    static bool readingLook();

    static QString css(const QColor& c);
};

} // namespace kestrova
