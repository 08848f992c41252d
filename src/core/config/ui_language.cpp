/*
 * Checks a language setting and turns it into the language to show. Both steps go by the one list
 * in availableUiLanguages(), so a language added there is accepted as a setting and matched
 * against the desktop's.
 */
#include "core/config/ui_language.h"

#include <QRegularExpression>

namespace kestrova {

QStringList availableUiLanguages()
{
    return {QStringLiteral("de"), QStringLiteral("en")};
}

bool isUiLanguageSetting(const QString& setting)
{
    return setting == QLatin1String("system") || availableUiLanguages().contains(setting);
}

QString resolveUiLanguage(const QString& setting, const QStringList& desktopLanguages)
{
    if (availableUiLanguages().contains(setting))
        return setting;
    if (setting == QLatin1String("system")) {
        for (const QString& name : desktopLanguages) {
            // "en-GB", "en_GB.UTF-8", "en": the language is the part before
            // the first separator.
            const qsizetype end = name.indexOf(QRegularExpression(QStringLiteral("[-_.@]")));
            // Without a separator indexOf() gives -1 and left(-1) returns the whole name, so "en"
            // stays "en", while "de_AT" is cut at 2 to "de".
            const QString language = name.left(end).toLower();
            if (availableUiLanguages().contains(language))
                return language;
        }
    }
    return QString::fromLatin1(kDefaultUiLanguage);
}

} // namespace kestrova
