/*
 * Maps appearances to setting names and back through one list, whose order must match the enum
 * because list indexes are cast to and from Appearance.
 */
#include "core/config/appearance.h"

namespace kestrova {

QStringList appearanceNames()
{
    return {QStringLiteral("kestrova"), QStringLiteral("dark"), QStringLiteral("high-contrast")};
}

QString appearanceName(Appearance appearance)
{
    return appearanceNames().at(int(appearance));
}

bool parseAppearance(const QString& setting, Appearance* appearance)
{
    const qsizetype index = appearanceNames().indexOf(setting.trimmed().toLower());
    if (index < 0)
        return false;
    if (appearance)
        *appearance = Appearance(index);
    return true;
}

} // namespace kestrova
