// kestrova_app: the desktop application.
#include "app/widgets/app_theme.h"
#include "app/home/main_window.h"
#include "app/home/my_home_page.h"
#include "app/home/platform_registration.h"
#include "app/home/my_home_page_state.h"
#include "app/language/app_translations.h"
#include "core/notes/page_address.h"
#include "app/widgets/theme_watcher.h"
#include "core/config/debug_log.h"
#include "core/config/keyring.h"
#include "core/config/settings.h"
#include "core/config/ui_language.h"

#include <QProcessEnvironment>
#include <QApplication>
#include <QCommandLineParser>
#include <QFileInfo>
#include <QIcon>
#include <QLocale>
#include <QLoggingCategory>
#include <QPixmap>
#include <QScreen>
#include <QSessionManager>
#include <QTabBar>
#include <QTimer>
#include <QUrl>
#include <QWebEngineView>
#include <cstdio>

using namespace kestrova;

namespace {

// The address handed over on the command line (the desktop entry's %u): text
// with a scheme stands as it is, an existing local file becomes its file URL,
// anything else gets "https://" as the address field does.
QString addressFromCommandLine(const QString& argument)
{
    if (!QUrl(argument, QUrl::StrictMode).scheme().isEmpty())
        return argument;
    if (const QFileInfo file(argument); file.exists())
        return QUrl::fromLocalFile(file.absoluteFilePath()).toString();
    return QStringLiteral("https://") + argument;
}

} // namespace

int main(int argc, char** argv)
{
    installBareMessagePattern();
    // Keep the debug log readable: the web engine's start-up report is noise.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.info=false"));
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // Screen readers: Qt turns its AT-SPI bridge on when an assistive
    // technology asks for it on the accessibility bus; the web engine (6.4)
    // hands the page's content to it only when told to.
    if (!qEnvironmentVariableIsSet("QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY")) // untranslated: an environment variable
        qputenv("QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY", "1"); // untranslated: an environment variable
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kestrova"));
    QApplication::setApplicationDisplayName(QString::fromLatin1(MainWindow::kApplicationTitle));
    QApplication::setApplicationVersion(QStringLiteral(KESTROVA_VERSION));
    // The desktop entry and the icon the installed app is known by.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.kestrova.Kestrova"));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("org.kestrova.Kestrova")));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Kestrova: read a web site, keep encrypted notes, publish them."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption siteOption(QStringLiteral("site"), QStringLiteral("Site base address."),
                                        QStringLiteral("URL"));
    const QCommandLineOption configOption(QStringLiteral("config"), QStringLiteral("Settings file."),
                                          QStringLiteral("FILE"));
    const QCommandLineOption themeOption(QStringLiteral("theme"),
                                         QStringLiteral("light, dark or system (default)."), QStringLiteral("MODE"),
                                         QStringLiteral("system"));
    const QCommandLineOption screenshotOption(
        QStringLiteral("screenshot"),
        QStringLiteral("Render the window to FILE once the notes file is loaded and the first page (or URL) shows "
                       "its marks (or after 10 s), then exit."),
        QStringLiteral("FILE"));
    const QCommandLineOption tabOption(QStringLiteral("tab"), QStringLiteral("Tab to show in screenshot mode (0-3)."),
                                       QStringLiteral("N"), QStringLiteral("0"));
    const QCommandLineOption languageOption(QStringLiteral("lang"),
                                            QStringLiteral("Interface language: de (default), en or system."),
                                            QStringLiteral("LANGUAGE"));
    const QCommandLineOption appearanceOption(
        QStringLiteral("appearance"),
        QStringLiteral("kestrova (default: the light and dark theme), dark or high-contrast."),
        QStringLiteral("LOOK"));
    parser.addOptions(
        {siteOption, configOption, themeOption, screenshotOption, tabOption, languageOption, appearanceOption});
    parser.addPositionalArgument(QStringLiteral("URL"),
                                 QStringLiteral("Address to open in the browser tab after the welcome page."),
                                 QStringLiteral("[URL]"));
    parser.process(app);
    if (parser.positionalArguments().size() > 1) {
        std::fprintf(stderr, "kestrova_app: at most one address can be opened\n");
        return 2;
    }

    SettingsOverrides overrides;
    if (parser.isSet(siteOption))
        overrides.site = parser.value(siteOption);
    if (parser.isSet(configOption))
        overrides.configFile = parser.value(configOption);
    if (parser.isSet(languageOption))
        overrides.uiLanguage = parser.value(languageOption);
    if (parser.isSet(appearanceOption))
        overrides.appearance = parser.value(appearanceOption);
    Settings settings;
    try {
        settings = loadSettings(overrides, QProcessEnvironment::systemEnvironment(), makeDesktopKeyring().get());
    } catch (const SettingsError& e) {
        std::fprintf(stderr, "kestrova_app: invalid setting: %s\n", e.what());
        return 2;
    }

    // Before the first widget: every text is looked up once, when it is made.
    AppTranslations translations;
    translations.install(resolveUiLanguage(settings.uiLanguage, QLocale::system().uiLanguages()));

    ThemeWatcher::Mode mode = ThemeWatcher::Mode::system;
    const QString theme = parser.value(themeOption);
    if (theme == QLatin1String("light"))
        mode = ThemeWatcher::Mode::light;
    else if (theme == QLatin1String("dark"))
        mode = ThemeWatcher::Mode::dark;
    else if (theme != QLatin1String("system")) {
        std::fprintf(stderr, "kestrova_app: --theme takes light, dark or system\n");
        return 2;
    }

    if (!AppTheme::loadBundledFonts())
        debugLog(QStringLiteral("The font \"Hind\" could not be loaded; the fallback font is used."));
    ThemeWatcher watcher(mode);
    Appearance appearance = Appearance::kestrova;
    parseAppearance(settings.appearance, &appearance);
    AppTheme::apply(app, AppTheme::forAppearance(appearance, watcher.isDark()));

    std::unique_ptr<QtPlatform> platform = QtPlatform::bind();
    MainWindow window(settings, *platform);
    // Only "Kestrova" follows the desktop's appearance.
    if (appearance == Appearance::kestrova)
        QObject::connect(&watcher, &ThemeWatcher::darkChanged, &window, [&app, &window](bool dark) {
            window.crossFade(200);
            AppTheme::apply(app, dark ? AppTheme::darkTheme() : AppTheme::lightTheme());
        });

    // The address from the command line follows the welcome page, whether
    // that loaded or failed, so that going back leads to it.
    if (!parser.positionalArguments().isEmpty()) {
        const QString address = addressFromCommandLine(parser.positionalArguments().constFirst());
        if (auto* view = qobject_cast<QWebEngineView*>(window.state()->webViewController()
                                                          ? window.state()->webViewController()->view()
                                                          : nullptr))
            QObject::connect(
                view, &QWebEngineView::loadFinished, &window,
                [&window, address](bool) { window.state()->onOpenInBrowser(address); }, Qt::SingleShotConnection);
        else
            window.state()->onOpenInBrowser(address);
    }

    if (parser.isSet(screenshotOption)) {
        const QString file = parser.value(screenshotOption);
        const int tab = parser.value(tabOption).toInt();
        auto done = std::make_shared<bool>(false);
        auto shoot = [&window, file, done]() {
            if (*done)
                return;
            *done = true;
            // Give the page a moment to paint.
            QTimer::singleShot(800, &window, [&window, file]() {
                // The screen's pixels include the web view's GPU-composited content;
                // the offscreen platform has none, so render the widgets there.
                QPixmap shot;
                if (QScreen* screen = window.screen(); screen && QGuiApplication::platformName() != QLatin1String("offscreen"))
                    shot = screen->grabWindow(window.winId());
                if (shot.isNull())
                    shot = window.grab();
                const bool ok = shot.save(file);
                std::fprintf(stderr, ok ? "screenshot written to %s\n" : "cannot write %s\n", qPrintable(file));
                QCoreApplication::exit(ok ? 0 : 1);
            });
        };
        // Once the notes file read at start is loaded and the marks of the
        // page (the one from the command line, if any) are applied.
        auto notesLoaded = std::make_shared<bool>(false);
        const QString target =
            parser.positionalArguments().isEmpty()
                ? QString()
                : pageKey(addressFromCommandLine(parser.positionalArguments().constFirst()));
        PageNotes* pageNotes = window.state()->pageNotes();
        auto shootWhenMarked = [shoot, &window, tab, notesLoaded, pageNotes, target]() {
            if (!*notesLoaded || !pageNotes->marksCurrent() || (!target.isEmpty() && pageNotes->pageKey() != target))
                return;
            window.homePage()->tabBar()->setCurrentIndex(tab);
            shoot();
        };
        QObject::connect(
            window.state()->notes(), &NotesSession::loadFinished, &window,
            [notesLoaded, shootWhenMarked]() {
                *notesLoaded = true;
                shootWhenMarked();
            },
            Qt::SingleShotConnection);
        QObject::connect(pageNotes, &PageNotes::marksApplied, &window, shootWhenMarked);
        QTimer::singleShot(10000, &window, [shoot, &window, tab]() {
            window.homePage()->tabBar()->setCurrentIndex(tab);
            shoot();
        });
    }

#if QT_CONFIG(sessionmanager)
    // Logging out ends the app without a question: unsaved notes are saved.
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &window,
                     [&window](QSessionManager&) { window.saveBeforeSessionEnds(); }, Qt::DirectConnection);
#endif

    window.show();
    return app.exec();
}
