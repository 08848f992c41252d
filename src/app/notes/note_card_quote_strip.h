#pragma once
// The part of a card that tells a quote changed on the page shown: below
// the card's text, "Zitat geändert", the page's wording (the note's is in
// the card's text above), shown from just before the first word that
// differs, and the button "Zitat übernehmen" that takes the
// page's wording into the note. A card without a changed quote has none.
#include "app/notes/quote_changes.h"

#include <QCoreApplication>
#include <QFont>
#include <QRect>

class QPainter;

namespace kestrova {

class NoteCardQuoteStrip {
    Q_DECLARE_TR_FUNCTIONS(NoteCardQuoteStrip)
public:
    static QString title() { return tr("Zitat geändert"); }
    static QString buttonText() { return tr("Zitat übernehmen"); }
    // "Auf der Seite: „…“".
    static QString pageWordingText(const QString& wording);

    // Its height on a card whose text uses `font`.
    static int height(const QFont& font);
    // Inside the strip's rectangle: the button.
    static QRect buttonRect(const QRect& strip, const QFont& font);
    // Paints the first of `changes` into `strip`.
    static void paint(QPainter& painter, const QRect& strip, const QFont& font,
                      const std::vector<QuoteChanges::Change>& changes, bool hovered, bool pressed);
};

} // namespace kestrova
