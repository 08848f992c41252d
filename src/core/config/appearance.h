#pragma once
// The look of the interface. The setting ui/appearance (--appearance,
// KESTROVA_APPEARANCE) is "kestrova" (the default: the light and the dark
// theme chosen by the desktop's appearance), "dark" (a dark look for the
// whole window and every dialog) or "high-contrast" (black on white with
// strong focus marks).
#include <QString>
#include <QStringList>

namespace kestrova {

enum class Appearance { kestrova, dark, highContrast };

inline constexpr const char* kDefaultAppearance = "kestrova";

// "kestrova", "dark", "high-contrast".
QStringList appearanceNames();
QString appearanceName(Appearance appearance);
// Reads a setting (trimmed, any case) into `appearance`; false when it
// names no appearance.
bool parseAppearance(const QString& setting, Appearance* appearance);

} // namespace kestrova
