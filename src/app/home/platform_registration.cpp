/*
 * Runs the service bindings one after the other and turns an exception from one into a log line
 * and an entry in the list of failures. QtPlatform::bind fills its own members this way, so a
 * failed service shows up as an empty member.
 */
#include "app/home/platform_registration.h"

#include "core/config/debug_log.h"

#include <QWebEngineProfile>
#include <exception>
#include <stdexcept>

namespace kestrova {

QString bindingFailureLine(const QString& componentName, const QString& error)
{
    // untranslated: log text
    return QStringLiteral("`%1` threw an error: %2. The app may not function as expected until you remove this "
                          "component from the build.")
        .arg(componentName, error);
}

QStringList registerPlatformBindings(const std::vector<PlatformBinding>& bindings)
{
    QStringList failed;
    for (const PlatformBinding& b : bindings) {
        // The guard sits inside the loop, so after a failure the next binding still runs.
        try {
            b.bind();
        } catch (const std::exception& e) {
            debugLog(bindingFailureLine(b.componentName, QString::fromUtf8(e.what())));
            failed << b.componentName;
        } catch (...) {
            // Catches thrown values that do not derive from std::exception, which carry no text to
            // log.
            debugLog(bindingFailureLine(b.componentName, QStringLiteral("unknown error")));
            failed << b.componentName;
        }
    }
    return failed;
}

std::unique_ptr<QtPlatform> QtPlatform::bind(const std::function<void(const QString& component)>& beforeEach)
{
    auto platform = std::make_unique<QtPlatform>();
    QtPlatform* p = platform.get();
    auto guarded = [&beforeEach](const QString& name, std::function<void()> bind) {
        // If beforeEach throws, bind is skipped and the component counts as failed. Capturing
        // beforeEach by reference works because the bindings have all run before QtPlatform::bind
        // returns.
        return PlatformBinding{name, [name, bind, &beforeEach]() {
                                   if (beforeEach)
                                       beforeEach(name);
                                   bind();
                               }};
    };
    registerPlatformBindings({
        guarded(QStringLiteral("file_dialogs"), [p]() { p->fileDialogs = std::make_unique<QtFileDialogs>(); }),
        guarded(QStringLiteral("inapp_webview_engine"),
                [p]() {
                    // A missing profile is no exception by itself; throwing here sends it down the
                    // same path as other failures and leaves the flag false.
                    if (!QWebEngineProfile::defaultProfile())
                        throw std::runtime_error("no web engine profile");
                    p->inAppWebViewEngine = true;
                }),
        guarded(QStringLiteral("standard_directories"),
                [p]() { p->documentsDirectory = std::make_unique<QtDocumentsDirectory>(); }),
        guarded(QStringLiteral("url_launcher"), [p]() { p->urlLauncher = std::make_unique<QtUrlLauncher>(); }),
        guarded(QStringLiteral("webview"), [p]() { p->webViewFactory = std::make_unique<QtWebViewFactory>(); }),
    });
    return platform;
}

} // namespace kestrova
