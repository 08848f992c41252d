/*
 * Loads one address into a web view that it creates and owns, and swaps to a second address if the
 * first load answers 404. Everything happens in the constructor; afterwards only the delegate's
 * callbacks act, steered by firstLoad_. Without a factory the tab stays empty and controller() is
 * null.
 */
#include "app/browser/web_view_tab.h"

#include "app/async/uncaught_error.h"
#include "core/config/debug_log.h"

#include <QUrl>
#include <QVBoxLayout>

namespace kestrova {

WebViewTab::WebViewTab(const QString& url, WebViewFactory* factory, QWidget* parent)
    : WebViewTab(url, QString(), factory, parent)
{
}

WebViewTab::WebViewTab(const QString& url, const QString& fallbackUrl, WebViewFactory* factory, QWidget* parent)
    : QWidget(parent)
    , url_(url)
    , fallbackUrl_(fallbackUrl)
{
    setObjectName(QStringLiteral("webViewTab"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (!factory) {
        reportUncaught(QStringLiteral("WebViewTab"), QStringLiteral("no web view component is available"));
        return;
    }
    controller_ = factory->create(WebViewCreationParams{});
    // A fallback equal to the address would only bring the same 404 again.
    if (!fallbackUrl_.isEmpty() && fallbackUrl_ != url_) {
        // Only the first page's answer matters: a 404 the reader follows
        // to later is the site's to show.
        NavigationDelegate delegate;
        delegate.onHttpError = [this](int status) {
            if (!firstLoad_ || status != 404)
                return;
            // Cleared before the fallback loads, so a 404 from the fallback itself is left as it
            // is and cannot start another round.
            firstLoad_ = false;
            debugLog(QStringLiteral("The list page %1 answered 404; showing the site's post index %2 instead.")
                         .arg(url_, fallbackUrl_));
            controller_->loadRequest(QUrl(fallbackUrl_));
        };
        delegate.onPageFinished = [this](const QString&) { firstLoad_ = false; };
        // Installed before the load below, so the first answer cannot be missed.
        controller_->setNavigationDelegate(std::move(delegate));
    }
    const QUrl parsed(url_, QUrl::StrictMode);
    if (parsed.isValid())
        controller_->loadRequest(parsed);
    else
        reportUncaught(QStringLiteral("WebViewTab"), QStringLiteral("invalid URL \"%1\"").arg(url_));
    if (QWidget* view = controller_->view())
        layout->addWidget(view);
}

WebViewTab::~WebViewTab() = default;

} // namespace kestrova
