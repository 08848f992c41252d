#pragma once
// The site list tab: the site's list page in a web view of its own, with the
// engine's defaults. Made when the tab is shown, dropped when it is left.
// When the site answers the list page with 404 and a fallback is given (the
// site's post index), that loads instead, with one debug log line.
#include "app/services/web_view_controller.h"

#include <QWidget>
#include <memory>

namespace kestrova {

class WebViewTab : public QWidget {
    Q_OBJECT
public:
    WebViewTab(const QString& url, WebViewFactory* factory, QWidget* parent = nullptr);
    WebViewTab(const QString& url, const QString& fallbackUrl, WebViewFactory* factory, QWidget* parent = nullptr);
    ~WebViewTab() override;

    const QString& url() const { return url_; }
    WebViewController* controller() const { return controller_.get(); }

private:
    QString url_;
    QString fallbackUrl_;
    bool firstLoad_ = true;
    std::unique_ptr<WebViewController> controller_;
};

} // namespace kestrova
