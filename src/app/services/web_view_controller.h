#pragma once
// The embedded web view as the state sees it: a controller that loads pages,
// answers about its back list and its title, and reports navigation events to
// a delegate. The Qt implementation wraps QWebEnginePage; tests use a fake.
#include <QObject>
#include <QString>
#include <QUrl>
#include <QPointF>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

class QAction;
class QWidget;

namespace kestrova {

enum class NavigationDecision { navigate, prevent };
enum class JavaScriptMode { disabled, unrestricted };

struct WebResourceError {
    int errorCode = 0;
    QString description;
    std::optional<QString> errorType;     // the engine's name for the kind of error
    std::optional<bool> isForMainFrame;
};

// The six reports of the web view. Unset handlers are simply not called.
struct NavigationDelegate {
    std::function<NavigationDecision(const QString& url)> onNavigationRequest;
    std::function<void(const QString& url)> onPageStarted;
    std::function<void(const QString& url)> onPageFinished;
    std::function<void(int percent)> onProgress;
    std::function<void(const WebResourceError&)> onWebResourceError;
    std::function<void(int statusCode)> onHttpError;
};

// What a search in the page found: the match shown (1-based, 0 for none)
// and how many there are.
struct FindTextResult {
    int activeMatch = 0;
    int matches = 0;
};

struct WebViewCreationParams {
    bool allowsInlineMediaPlayback = false;
    bool mediaPlaybackRequiresUserGesture = true;
};

// Besides the delegate's reports the controller signals what the screen
// shows about the page: its load progress and its title.
class WebViewController : public QObject {
    Q_OBJECT
public:
    explicit WebViewController(QObject* parent = nullptr)
        : QObject(parent)
    {
    }
    ~WebViewController() override = default;

    virtual void setJavaScriptMode(JavaScriptMode mode) = 0;
    virtual void setNavigationDelegate(NavigationDelegate delegate) = 0;
    // GET request for the URL; returns once the view has accepted the request.
    virtual void loadRequest(const QUrl& url) = 0;
    virtual void canGoBack(std::function<void(bool)> answer) = 0;
    // Calls `accepted` once the view has accepted the back request.
    virtual void goBack(std::function<void()> accepted) = 0;
    // Loads the current page again.
    virtual void reload() {}
    // Goes forward in the view's own history, where it can.
    virtual void goForward() {}
    // The title of the current page; nullopt when the view reports none.
    virtual void getTitle(std::function<void(std::optional<QString>)> answer) = 0;
    // The widget that shows the page (nullptr for views without one).
    virtual QWidget* view() = 0;

    // ---- the app's own work in the page --------------------------------------
    // Runs `script` in a script world of the app's own, never in the page's
    // main world: the page's scripts see neither the script nor its data.
    // `done` gets the script's result (an invalid QVariant when there is no
    // page). Whatever comes back was computed from the page: untrusted.
    virtual void runAppScript(const QString& script, std::function<void(const QVariant&)> done = {})
    {
        Q_UNUSED(script);
        if (done)
            done(QVariant());
    }
    // The text selected in the page, as the engine held it when the reader
    // began the key combination or the context menu now under way (before
    // the page saw that key or click, so it cannot swap the selection in
    // reply), else as it holds it now. Untrusted; empty when nothing is
    // selected.
    virtual QString selectedText() const { return QString(); }
    // Where the page is scrolled to, in CSS pixels, and its zoom factor.
    virtual QPointF scrollPosition() const { return QPointF(); }
    virtual qreal zoomFactor() const { return 1.0; }
    // Zooms the page (1.0: as the page is made); later pages keep the factor
    // until it is set again.
    virtual void setZoomFactor(qreal factor) { Q_UNUSED(factor); }
    // Marks the matches of `text` in the page (case does not count) and moves
    // to the next one, or the previous one with `backward`; the same text
    // again moves on. An empty text clears the marks. `done` gets what was
    // found (nothing found, without a page).
    virtual void findText(const QString& text, bool backward, std::function<void(const FindTextResult&)> done)
    {
        Q_UNUSED(text);
        Q_UNUSED(backward);
        if (done)
            done(FindTextResult{});
    }
    // Actions put at the top of the view's context menu while text is selected.
    virtual void setSelectionActions(const QList<QAction*>& actions) { Q_UNUSED(actions); }
    // Left clicks at points where `catches` answers true (CSS pixels in the
    // viewport) are the app's: the page never sees them, so a link there is
    // not followed; pointerClicked still tells them. A drag that starts
    // there still selects the page's text (click_catcher.h).
    virtual void setClickCatcher(std::function<bool(const QPointF& pos)> catches) { Q_UNUSED(catches); }

Q_SIGNALS:
    // The title of the current page changed.
    void titleChanged(const QString& title);
    // The load of the current page is `percent` (0..100) done.
    void loadProgress(int percent);
    // The pointer moved over the page, or clicked it, at `pos` in the page's
    // CSS pixels (relative to the viewport).
    void pointerMoved(const QPointF& pos);
    void pointerClicked(const QPointF& pos);
    // The page was, or may have been, scrolled or zoomed (scrollPosition(),
    // zoomFactor()): the engine told so, or the reader turned the wheel,
    // pressed a key or clicked in it.
    void viewportMoved();
    // The page's layout may have changed: its size did, or the view's.
    void layoutChanged();
};

class WebViewFactory {
public:
    virtual ~WebViewFactory() = default;
    virtual std::unique_ptr<WebViewController> create(const WebViewCreationParams& params) = 0;
};

} // namespace kestrova
