#pragma once
// The interface language. The setting ui/language (--lang, KESTROVA_LANG)
// is "de" (the default: the interface as written), "en", or "system": the
// first of the desktop's languages, in their order, that the app speaks,
// else German.
#include <QString>
#include <QStringList>

namespace kestrova {

inline constexpr const char* kDefaultUiLanguage = "de";

// The languages the interface is written or translated in: {"de", "en"}.
QStringList availableUiLanguages();

// Whether `setting` is "de", "en" or "system" (already trimmed and lower case).
bool isUiLanguageSetting(const QString& setting);

// The language to show for a setting. `desktopLanguages` are BCP 47 or
// POSIX names in order of preference ("en-GB", "de_AT", "fr"), as
// QLocale::system().uiLanguages() gives them; only "system" consults them.
QString resolveUiLanguage(const QString& setting, const QStringList& desktopLanguages);

} // namespace kestrova
