#pragma once
// Binds the desktop services at start, in a fixed order, each in a guard of
// its own: a binding that throws writes one debug log line and start-up goes on
// without that service.
#include "app/home/my_home_page_state.h"
#include "app/services/qt_services.h"
#include "app/services/qt_web_view.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

class QNetworkAccessManager;

namespace kestrova {

struct PlatformBinding {
    QString componentName;
    std::function<void()> bind;
};

// Runs each binding in order; returns the names of those that failed.
QStringList registerPlatformBindings(const std::vector<PlatformBinding>& bindings);

// The debug log line for a binding that threw.
QString bindingFailureLine(const QString& componentName, const QString& error);

// The Qt services of the app. A member stays empty when its binding failed.
struct QtPlatform {
    std::unique_ptr<QtFileDialogs> fileDialogs;
    bool inAppWebViewEngine = false;     // registered for completeness; no operation uses it
    std::unique_ptr<QtDocumentsDirectory> documentsDirectory;
    std::unique_ptr<QtUrlLauncher> urlLauncher;
    std::unique_ptr<WebViewFactory> webViewFactory;

    // Binds file dialogs, the in-app web view engine, standard directories,
    // the URL launcher and the embedded web view, in this order.
    // `beforeEach` runs inside each guard first (tests use it to make one fail).
    static std::unique_ptr<QtPlatform> bind(const std::function<void(const QString& component)>& beforeEach = {});
};

} // namespace kestrova
