#include "app/notes/note_card_quote_strip.h"

#include "app/widgets/app_theme.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace kestrova {

namespace {

constexpr int kPad = 6;         // around the strip's contents
constexpr int kButtonPadH = 12; // inside the button, left and right
constexpr int kGap = 8;         // between the texts and the button

QFont boldOf(QFont font)
{
    font.setWeight(QFont::DemiBold);
    return font;
}

// The page's wording from a little before the first word that differs
// from the note's: a long quote's change is seldom at its start.
QString fromTheChange(const QString& note, const QString& page)
{
    const QStringList a = note.simplified().split(u' ');
    const QStringList b = page.simplified().split(u' ');
    qsizetype same = 0;
    while (same < a.size() && same < b.size() && a[same] == b[same])
        ++same;
    const qsizetype from = std::max<qsizetype>(0, same - 2);
    const QString rest = b.mid(from).join(u' ');
    return from > 0 ? QStringLiteral("… ") + rest : rest; // untranslated: an ellipsis
}

} // namespace

QString NoteCardQuoteStrip::pageWordingText(const QString& wording)
{
    return tr("Auf der Seite: „%1“").arg(wording);
}

int NoteCardQuoteStrip::height(const QFont& font)
{
    return 2 * QFontMetrics(font).height() + 2 * kPad + kPad / 2;
}

// On the first line, at its end; the page's wording has the second line
// to itself.
QRect NoteCardQuoteStrip::buttonRect(const QRect& strip, const QFont& font)
{
    const int width = QFontMetrics(boldOf(font)).horizontalAdvance(buttonText()) + 2 * kButtonPadH;
    const int height = QFontMetrics(font).height() + kPad;
    return QRect(strip.right() + 1 - kPad - width, strip.top() + kPad / 2, width, height);
}

void NoteCardQuoteStrip::paint(QPainter& painter, const QRect& strip, const QFont& font,
                               const std::vector<QuoteChanges::Change>& changes, bool hovered, bool pressed)
{
    if (changes.empty())
        return;
    const LookColors& look = AppTheme::colors();
    painter.save();
    // A band in the changed marks' shade, above the card's own colour.
    QColor band = look.link;
    band.setAlpha(0x1c);
    painter.setPen(Qt::NoPen);
    painter.setBrush(band);
    painter.drawRoundedRect(strip, 3, 3);

    const QRect button = buttonRect(strip, font);
    const QFontMetrics fm(font);
    const int textWidth = std::max(0, button.left() - kGap - strip.left() - kPad);
    const int fullWidth = std::max(0, strip.width() - 2 * kPad);
    QRect line(strip.left() + kPad, strip.top() + kPad, textWidth, fm.height());
    painter.setFont(boldOf(font));
    painter.setPen(look.cardText);
    QString title = NoteCardQuoteStrip::title();
    if (changes.size() > 1)
        title += QStringLiteral(" (%1)").arg(changes.size()); // untranslated: a count
    painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter, QFontMetrics(boldOf(font)).elidedText(title, Qt::ElideRight, textWidth));
    painter.setFont(font);
    line.translate(0, fm.height() + kPad / 2);
    line.setWidth(fullWidth);
    const QuoteChanges::Change& change = changes.front();
    painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter,
                     fm.elidedText(pageWordingText(fromTheChange(change.noteWording, change.page.exact)), Qt::ElideRight,
                                   fullWidth));

    QColor frame = look.link;
    if (hovered || pressed) {
        QColor fill = look.link;
        fill.setAlpha(pressed ? 0x29 : 0x14);
        painter.setBrush(fill);
    } else {
        painter.setBrush(Qt::NoBrush);
    }
    painter.setPen(QPen(frame, 1));
    painter.drawRoundedRect(QRectF(button).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    painter.setFont(boldOf(font));
    painter.setPen(look.link);
    painter.drawText(button, Qt::AlignCenter, buttonText());
    painter.restore();
}

} // namespace kestrova
