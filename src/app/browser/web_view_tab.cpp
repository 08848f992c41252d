/*
 * Shows one address in a web view made for this tab, requesting the load in the constructor and
 * keeping the controller until the tab is destroyed.
 */
#include "app/browser/web_view_tab.h"

#include "app/async/uncaught_error.h"

#include <QUrl>
#include <QVBoxLayout>

namespace kestrova {

WebViewTab::WebViewTab(const QString& url, WebViewFactory* factory, QWidget* parent)
    : QWidget(parent)
    , url_(url)
{
    setObjectName(QStringLiteral("webViewTab"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Without a factory the tab stays empty and controller() returns null.
    if (!factory) {
        reportUncaught(QStringLiteral("WebViewTab"), QStringLiteral("no web view component is available"));
        return;
    }
    controller_ = factory->create(WebViewCreationParams{});
    const QUrl parsed(url_, QUrl::StrictMode);
    if (parsed.isValid())
        controller_->loadRequest(parsed);
    else
        reportUncaught(QStringLiteral("WebViewTab"), QStringLiteral("invalid URL \"%1\"").arg(url_));
    // Runs after an invalid address too, so the view is then added with nothing requested.
    if (QWidget* view = controller_->view())
        layout->addWidget(view);
}

WebViewTab::~WebViewTab() = default;

} // namespace kestrova
