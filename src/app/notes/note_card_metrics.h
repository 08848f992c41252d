#pragma once
// The height of a note card's text at a width, told without making the card
// (no HTML parse, no rich-text document) for the entries in the form saves
// write: a microsecond or two per entry instead of a full layout.
//
// The card's text is three blocks: the link's text and the date after it,
// the title, and the comment, whose <br> start new lines. A line of plain
// characters whose summed advances are clearly below the width stays one
// line (kerning moves a line's width by far less than the margin kept); a
// block with a line that may not fit is laid out as the card lays it out
// (the same text, font, wrap mode and runs of formats in a QTextLayout).
// The height of a number of lines is that of a card with that many lines.
//
// Entries in any other form, or with text the quick path does not vouch for
// (other whitespace than single spaces, characters of other scripts or not
// in the font itself, marks, format characters, entities other than those
// saves write), get nullopt: the caller lays the card out.
#include <QFont>
#include <QRawFont>
#include <QString>
#include <QStringView>

#include <optional>
#include <vector>

namespace kestrova {

class NoteCardMetrics {
public:
    explicit NoteCardMetrics(const QFont& font);

    // What NoteCard(entryElementOf(entry), font).textHeight() is after
    // setTextWidth(width), for an entry whose outer HTML is `html`; nullopt
    // when that cannot be told without making the card. `width` > 0.
    std::optional<int> textHeight(QStringView html, int width);

private:
    struct Block {
        QString text;        // as the card shows it; lines split by U+2028
        int linkLength = 0;  // the link's text at the start of the block
    };
    // The card's blocks for an entry in the form saves write; false for any
    // other markup or text.
    bool readBlocks(QStringView html, Block (&blocks)[3]) const;
    // Advance of a character that the quick path accepts; negative when it
    // does not.
    double advance(char16_t c);
    // Lines of a block at `width`; -1 when a character is not accepted.
    int lineCount(const Block& block, int width);
    int heightOfLines(int lines);

    QFont font_;
    QRawFont rawFont_;   // the font itself, without fallbacks
    double marginPerChar_ = 0;
    std::vector<float> advances_;   // by UTF-16 code unit; NaN: not looked up
    std::vector<int> heights_;      // by number of lines; 0: not yet known
};

} // namespace kestrova
