#pragma once
// The tags of a note as chips on its card: "#tag" in a rounded box, in the
// free part of the card's button row (left of the buttons), each in its
// tag's colour (tag_colors.h). Chips that do not fit give way to one "+N".
// A click on a chip narrows the list to its tag.
#include <QRect>
#include <QString>
#include <QStringList>

#include <vector>

class QFontMetrics;
class QPainter;

namespace kestrova {

struct LookColors;
class TagColors;

struct NoteCardChip {
    QString tag;  // empty for the "+N" of the chips that did not fit
    QString text; // as shown
    QRect rect;
};

// The chips of `tags` laid out from the left of `row` (the free part of the
// button row), vertically centred in it.
std::vector<NoteCardChip> layoutNoteCardChips(const QStringList& tags, const QRect& row, const QFontMetrics& fm);

// Paints `chips` with the painter's font; `hovered` (an index, or -1) gets
// a frame. `colors` may be null (every chip plain).
void paintNoteCardChips(QPainter& painter, const std::vector<NoteCardChip>& chips, const TagColors* colors,
                        const LookColors& look, int hovered);

// The chip under `pos`, -1 for none (and for the "+N").
int noteCardChipAt(const std::vector<NoteCardChip>& chips, const QPoint& pos);

} // namespace kestrova
