/*
 * Maps each tag colour to its name, its stored id and its shades, and keeps which tag has which
 * colour. TagColors reads the config file once, in its constructor, and from then on answers from
 * a hash keyed by tagKey. Each real change through setColor updates the hash, writes the whole map
 * back and then emits changed().
 */
#include "app/notes/tag_colors.h"

#include "app/widgets/app_theme.h"
#include "core/notes/note_tags.h"

#include <QCoreApplication>
#include <QSettings>

namespace kestrova {

namespace {

struct Shades {
    const char* id;
    QRgb dark;  // text on a light card
    QRgb light; // text on a dark card
};

// Indexed by the value of TagColor, so the rows must stay in the order of the enum. The ids are
// what the config file holds; a renamed id would make stored colours unreadable.
constexpr Shades kShades[kTagColorCount] = {
    {"red", 0xB71C1C, 0xFF9E99},    {"orange", 0xA34700, 0xFFB74D}, {"yellow", 0x7A6000, 0xFFE066},
    {"green", 0x1B6E20, 0x8FD694},  {"teal", 0x00695C, 0x4DD0C4},   {"blue", 0x1546A0, 0x99BFFF},
    {"violet", 0x6A1B9A, 0xDDA8E6}, {"grey", 0x4A4A4A, 0xBDBDBD},
};

const Shades& shadesOf(TagColor color)
{
    return kShades[std::size_t(color)];
}

bool darkCard(const LookColors& look)
{
    return look.card.lightnessF() < 0.5;
}

QColor over(const QColor& top, double alpha, const QColor& base)
{
    // Mixes the two into one opaque colour instead of using transparency. Red text (183, 28, 28)
    // at 0.14 over a white card gives about (245, 223, 223).
    return QColor::fromRgbF(float(top.redF() * alpha + base.redF() * (1 - alpha)),
                            float(top.greenF() * alpha + base.greenF() * (1 - alpha)),
                            float(top.blueF() * alpha + base.blueF() * (1 - alpha)));
}

const QString kSettingsKey = QStringLiteral("tags/colours");

} // namespace

QString tagColorName(TagColor color)
{
    // With no default case the compiler can warn about a colour that has no name yet. The return
    // after the switch serves only values outside the enum.
    switch (color) {
    case TagColor::Red:
        return QCoreApplication::translate("TagColors", "Rot");
    case TagColor::Orange:
        return QCoreApplication::translate("TagColors", "Orange");
    case TagColor::Yellow:
        return QCoreApplication::translate("TagColors", "Gelb");
    case TagColor::Green:
        return QCoreApplication::translate("TagColors", "Grün");
    case TagColor::Teal:
        return QCoreApplication::translate("TagColors", "Türkis");
    case TagColor::Blue:
        return QCoreApplication::translate("TagColors", "Blau");
    case TagColor::Violet:
        return QCoreApplication::translate("TagColors", "Violett");
    case TagColor::Grey:
        return QCoreApplication::translate("TagColors", "Grau");
    }
    return {};
}

QString tagColorId(TagColor color)
{
    return QString::fromLatin1(shadesOf(color).id);
}

std::optional<TagColor> tagColorFromId(const QString& id)
{
    for (int c = 0; c < kTagColorCount; ++c) {
        if (id == QLatin1String(kShades[c].id))
            return TagColor(c);
    }
    return std::nullopt;
}

ChipColors chipColors(TagColor color, const LookColors& look)
{
    const Shades& s = shadesOf(color);
    // The shades carry no alpha byte; fromRgb ignores alpha and makes them opaque.
    const QColor text = QColor::fromRgb(darkCard(look) ? s.light : s.dark);
    return {over(text, darkCard(look) ? 0.16 : 0.14, look.card), text};
}

ChipColors plainChipColors(const LookColors& look)
{
    return {over(look.cardText, 0.08, look.card), look.cardText};
}

QColor markColor(TagColor color)
{
    QColor c = QColor::fromRgb(shadesOf(color).light);
    // 130 of 255 is about half, so what lies under the mark still shows through.
    c.setAlpha(130);
    return c;
}

TagColors::TagColors(const QString& configFile, QObject* parent)
    : QObject(parent)
    , configFile_(configFile)
{
    if (configFile_.isEmpty())
        return;
    const QVariantMap stored = QSettings(configFile_, QSettings::IniFormat).value(kSettingsKey).toMap();
    for (auto it = stored.cbegin(); it != stored.cend(); ++it) {
        // Entries with an unknown colour name or a key that is no tag are skipped, and the next
        // save drops them from the file. Keys pass through tagKey again, so a differently spelled
        // one in the file is still found by colorOf.
        if (const std::optional<TagColor> c = tagColorFromId(it.value().toString()); c && !tagKey(it.key()).isEmpty())
            colors_.insert(tagKey(it.key()), *c);
    }
}

std::optional<TagColor> TagColors::colorOf(QStringView tag) const
{
    const auto it = colors_.constFind(tagKey(tag));
    return it == colors_.constEnd() ? std::nullopt : std::optional(*it);
}

void TagColors::setColor(QStringView tag, std::optional<TagColor> color)
{
    const QString key = tagKey(tag);
    // Setting the colour a tag already has, or clearing one it lacks, neither writes the file nor
    // emits changed().
    if (key.isEmpty() || colorOf(tag) == color)
        return;
    if (color)
        colors_.insert(key, *color);
    else
        colors_.remove(key);
    save();
    Q_EMIT changed();
}

std::optional<TagColor> TagColors::colorOfNote(const NoteEntry& entry) const
{
    // Spares reading the entry's tags while no tag has a colour.
    if (colors_.isEmpty())
        return std::nullopt;
    for (const QString& tag : tagsOf(entry)) {
        if (const std::optional<TagColor> c = colorOf(tag))
            return c;
    }
    return std::nullopt;
}

void TagColors::save() const
{
    if (configFile_.isEmpty())
        return;
    QVariantMap stored;
    for (auto it = colors_.cbegin(); it != colors_.cend(); ++it)
        stored.insert(it.key(), tagColorId(it.value()));
    // The temporary QSettings writes its changes out when it is destroyed at the end of this
    // statement.
    QSettings(configFile_, QSettings::IniFormat).setValue(kSettingsKey, stored);
}

} // namespace kestrova
