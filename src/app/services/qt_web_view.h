#pragma once
// The web view on Qt WebEngine.
#include "app/services/click_catcher.h"
#include "app/services/web_view_controller.h"

#include <QObject>
#include <QList>
#include <QPointer>
#include <QWebEngineScript>
#include <QWebEngineView>

#include <optional>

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
    void reload() override;
    void goForward() override;
    void getTitle(std::function<void(std::optional<QString>)> answer) override;
    QWidget* view() override;
    void runAppScript(const QString& script, std::function<void(const QVariant&)> done = {}) override;
    QString selectedText() const override;
    QPointF scrollPosition() const override;
    qreal zoomFactor() const override;
    void setZoomFactor(qreal factor) override;
    void findText(const QString& text, bool backward, std::function<void(const FindTextResult&)> done) override;
    void setSelectionActions(const QList<QAction*>& actions) override;
    void setClickCatcher(std::function<bool(const QPointF& pos)> catches) override;

    // Ownership stays with the controller; null once the view has been deleted.
    QWebEngineView* webEngineView() const { return view_; }
    // The script world runAppScript uses: the app's own, not the page's.
    static constexpr quint32 kAppWorld = QWebEngineScript::UserWorld + 5;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWebEngineView> view_;
    DelegatingPage* page_ = nullptr;
    std::shared_ptr<NavigationDelegate> delegate_;
    std::shared_ptr<QList<QPointer<QAction>>> selectionActions_;
    // The selection when the key combination or context menu under way began.
    std::shared_ptr<std::optional<QString>> gestureSelection_;
    int heldModifiers_ = 0; // the modifier keys held down on the page, a bit each
    ClickCatcher clicks_;   // the clicks on the app's marks
};

class QtWebViewFactory : public WebViewFactory {
public:
    std::unique_ptr<WebViewController> create(const WebViewCreationParams& params) override;
};

} // namespace kestrova
