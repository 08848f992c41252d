#pragma once
// The colours tags may have: eight named hues, told apart also by eyes weak
// in red and green (none of them rests on red against green alone), each in
// a dark shade for the light cards and a light shade for the dark one, so
// that a chip's text stays readable (4.5:1 at least) in every look. A tag
// has at most one colour; a note's marks on the page take the colour of its
// first coloured tag.
//
// The colours are a look, not part of the notes: they are kept in the
// config file ("tags/colours", tag key -> colour name), per machine, so the
// encrypted notes file and its merges stay free of them.
#include "core/notes/note_entry.h"

#include <QColor>
#include <QHash>
#include <QObject>
#include <QString>

#include <optional>

namespace kestrova {

struct LookColors;

enum class TagColor { Red, Orange, Yellow, Green, Teal, Blue, Violet, Grey };
inline constexpr int kTagColorCount = 8;

// The colour's name as shown ("Rot", …) and as stored ("red", …).
QString tagColorName(TagColor color);
QString tagColorId(TagColor color);
std::optional<TagColor> tagColorFromId(const QString& id);

// A chip of a tag with `color` on a card of the look `look`: its fill, and
// its text and frame.
struct ChipColors {
    QColor fill;
    QColor text;
};
ChipColors chipColors(TagColor color, const LookColors& look);
// The chip of a tag without a colour.
ChipColors plainChipColors(const LookColors& look);
// The translucent shade of a mark on the page.
QColor markColor(TagColor color);

class TagColors : public QObject {
    Q_OBJECT
public:
    // Reads the colours from `configFile` (none for an empty path: nothing
    // is kept then).
    explicit TagColors(const QString& configFile, QObject* parent = nullptr);

    std::optional<TagColor> colorOf(QStringView tag) const;
    // Gives `tag` the colour, or takes it (nullopt), and keeps that.
    void setColor(QStringView tag, std::optional<TagColor> color);
    // The colour of the first of the entry's tags that has one.
    std::optional<TagColor> colorOfNote(const NoteEntry& entry) const;

Q_SIGNALS:
    void changed();

private:
    void save() const;

    QString configFile_;
    QHash<QString, TagColor> colors_; // by tag key
};

} // namespace kestrova
