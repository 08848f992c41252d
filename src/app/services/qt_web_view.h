#pragma once
// The web view on Qt WebEngine.
#include "app/services/web_view_controller.h"

#include <QObject>
#include <QPointer>
#include <QWebEngineView>

class QWebEngineView;
class QWebEngineProfile;

namespace kestrova {

class DelegatingPage;

class QtWebViewController : public WebViewController {
    Q_OBJECT
public:
    explicit QtWebViewController(const WebViewCreationParams& params, QObject* parent = nullptr);
    ~QtWebViewController() override;

    void setJavaScriptMode(JavaScriptMode mode) override;
    void setNavigationDelegate(NavigationDelegate delegate) override;
    void loadRequest(const QUrl& url) override;
    void canGoBack(std::function<void(bool)> answer) override;
    void goBack(std::function<void()> accepted) override;
    void getTitle(std::function<void(std::optional<QString>)> answer) override;
    QWidget* view() override;

    QWebEngineView* webEngineView() const { return view_; }

private:
    QPointer<QWebEngineView> view_;
    DelegatingPage* page_ = nullptr;
    std::shared_ptr<NavigationDelegate> delegate_;
};

class QtWebViewFactory : public WebViewFactory {
public:
    std::unique_ptr<WebViewController> create(const WebViewCreationParams& params) override;
};

} // namespace kestrova
