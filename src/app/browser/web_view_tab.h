#pragma once
// The site list tab: the site's list page in a web view of its own, with the
// engine's defaults. Made when the tab is shown, dropped when it is left.
#include "app/services/web_view_controller.h"

#include <QWidget>
#include <memory>

namespace kestrova {

class WebViewTab : public QWidget {
    Q_OBJECT
public:
    WebViewTab(const QString& url, WebViewFactory* factory, QWidget* parent = nullptr);
    ~WebViewTab() override;

    const QString& url() const { return url_; }
    WebViewController* controller() const { return controller_.get(); }

private:
    QString url_;
    std::unique_ptr<WebViewController> controller_;
};

} // namespace kestrova
