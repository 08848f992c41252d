#include "app/language/app_translations.h"

#include "core/config/debug_log.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>

namespace kestrova {

AppTranslations::AppTranslations(QObject* parent)
    : QObject(parent)
{
}

AppTranslations::~AppTranslations()
{
    removeAll();
}

QString AppTranslations::qtTranslationsFolder()
{
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
}

void AppTranslations::removeAll()
{
    for (const auto& translator : translators_)
        QCoreApplication::removeTranslator(translator.get());
    translators_.clear();
    loaded_.clear();
}

bool AppTranslations::install(const QString& language)
{
    removeAll();
    language_ = language;

    // The default locale speaks the language, in the desktop's territory
    // where the desktop speaks it too ("en_GB" stays British).
    const QLocale system = QLocale::system();
    const QLocale chosen(language);
    QLocale::setDefault(system.language() == chosen.language() ? system : chosen);

    auto load = [this](const QString& name, const QString& folder) {
        auto translator = std::make_unique<QTranslator>();
        if (!translator->load(name, folder))
            return false;
        QCoreApplication::installTranslator(translator.get());
        translators_.push_back(std::move(translator));
        loaded_ << name + QStringLiteral(".qm");
        return true;
    };

    bool ok = true;
    // Qt's own texts: English is Qt's source language, so only German needs them.
    for (const char* module : {"qtbase", "qtwebengine"}) {
        const QString name = QString::fromLatin1(module) + QLatin1Char('_') + language;
        if (!load(name, qtTranslationsFolder()) && language != QLatin1String("en"))
            debugLog(QStringLiteral("Qt catalogue %1 not found in %2").arg(name, qtTranslationsFolder()));
    }
    // The app's own: installed last, so it is asked first.
    if (!load(QStringLiteral("kestrova_") + language, QStringLiteral(":/i18n")) && language != QLatin1String("de")) {
        debugLog(QStringLiteral("catalogue kestrova_%1 is missing: the interface stays German").arg(language));
        ok = false;
    }
    return ok;
}

} // namespace kestrova
