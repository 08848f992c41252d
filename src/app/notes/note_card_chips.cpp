/*
 * Lays the tags of a note out as a row of chips, paints them and finds the one under a point. The
 * layout yields plain rectangles and texts; painting and hit testing take that same vector, so an
 * index means the same chip in both. Nothing is kept between calls, and the font metrics given to
 * the layout have to match the painter's font, or the texts no longer fit their boxes.
 */
#include "app/notes/note_card_chips.h"

#include "app/notes/tag_colors.h"
#include "app/widgets/app_theme.h"

#include <QFontMetrics>
#include <QPainter>

namespace kestrova {

namespace {
constexpr int kChipHeight = 24;
constexpr int kChipPad = 8;     // left and right of the text
constexpr int kChipGap = 6;
constexpr int kChipMaxText = 140; // a longer tag is elided
constexpr int kChipRadius = 12;

int chipWidth(const QFontMetrics& fm, const QString& text)
{
    return fm.horizontalAdvance(text) + 2 * kChipPad;
}
} // namespace

std::vector<NoteCardChip> layoutNoteCardChips(const QStringList& tags, const QRect& row, const QFontMetrics& fm)
{
    std::vector<NoteCardChip> chips;
    if (tags.isEmpty() || row.width() <= 0)
        return chips;
    // In a row 36 high from y 0, center() is 17, so the chip starts at 6 and leaves 6 pixels above
    // and below.
    const int top = row.center().y() - kChipHeight / 2 + 1;
    int x = row.left();
    for (qsizetype i = 0; i < tags.size(); ++i) {
        const QString text = fm.elidedText(u'#' + tags[i], Qt::ElideRight, kChipMaxText);
        const int width = chipWidth(fm, text);
        const qsizetype left = tags.size() - i - 1;
        // Room for this chip, and for the "+N" of the rest when there are more.
        const int need = width + (left > 0 ? kChipGap + chipWidth(fm, QStringLiteral("+%1").arg(left)) : 0);
        // QRect::right() is the last pixel inside, hence the + 1. Since each chip placed has
        // reserved room for the "+N" that would follow it, the check below can fail only for the
        // first tag.
        if (x + need > row.right() + 1) {
            const QString more = QStringLiteral("+%1").arg(tags.size() - i);
            if (x + chipWidth(fm, more) <= row.right() + 1)
                chips.push_back({QString(), more, QRect(x, top, chipWidth(fm, more), kChipHeight)});
            break;
        }
        chips.push_back({tags[i], text, QRect(x, top, width, kChipHeight)});
        x += width + kChipGap;
    }
    return chips;
}

void paintNoteCardChips(QPainter& painter, const std::vector<NoteCardChip>& chips, const TagColors* colors,
                        const LookColors& look, int hovered)
{
    for (std::size_t i = 0; i < chips.size(); ++i) {
        const NoteCardChip& chip = chips[i];
        const std::optional<TagColor> color = colors && !chip.tag.isEmpty() ? colors->colorOf(chip.tag) : std::nullopt;
        const ChipColors c = color ? chipColors(*color, look) : plainChipColors(look);
        painter.setBrush(c.fill);
        // The hovered chip gets a two-pixel frame in full colour; the others get a thin,
        // translucent one, fainter without a tag colour.
        QColor frame = c.text;
        if (int(i) != hovered)
            frame.setAlphaF(color ? 0.7f : 0.35f);
        painter.setPen(QPen(frame, int(i) == hovered ? 2 : 1));
        painter.drawRoundedRect(QRectF(chip.rect).adjusted(0.5, 0.5, -0.5, -0.5), kChipRadius, kChipRadius);
        painter.setPen(c.text);
        painter.drawText(chip.rect, Qt::AlignCenter, chip.text);
    }
}

int noteCardChipAt(const std::vector<NoteCardChip>& chips, const QPoint& pos)
{
    for (std::size_t i = 0; i < chips.size(); ++i) {
        if (!chips[i].tag.isEmpty() && chips[i].rect.contains(pos))
            return int(i);
    }
    return -1;
}

} // namespace kestrova
