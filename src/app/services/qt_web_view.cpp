/*
 * Drives one Qt WebEngine page and turns what the engine and the reader do into delegate calls and
 * signals. A navigation is put to the delegate first; the load reports then come back through one
 * handler, which drops those of a refused main-frame navigation. Mouse and key events are seen by
 * an event filter on the view and its child widgets, before the page gets them. The delegate, the
 * selection actions and the remembered selection are shared objects that are changed in place, so
 * page and view see a change without being told. The view owns the page, and the controller
 * deletes the view.
 */
#include "app/services/qt_web_view.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMetaEnum>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWebEngineFindTextResult>
#include <QWebEngineHistory>
#include <QWebEngineView>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace kestrova {

namespace {

// The event types that arrive as a QMouseEvent: eventFilter casts to that class on the strength of
// this test, so a type with another event class must not be added.
bool isPointerEvent(QEvent::Type type)
{
    return type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease || type == QEvent::MouseButtonDblClick
        || type == QEvent::MouseMove;
}

} // namespace

// Asks the delegate about every navigation, in the main frame and in frames.
class DelegatingPage : public QWebEnginePage {
public:
    DelegatingPage(std::shared_ptr<NavigationDelegate> delegate, QObject* parent)
        : QWebEnginePage(parent)
        , delegate_(std::move(delegate))
    {
    }

protected:
    // The answer is needed before the engine goes on, so the handler decides synchronously.
    // Without a handler every navigation is let through.
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) override
    {
        if (!delegate_ || !delegate_->onNavigationRequest)
            return true;
        const bool navigate =
            delegate_->onNavigationRequest(url.toString(QUrl::FullyEncoded)) == NavigationDecision::navigate;
        // Kept for the loadingChanged handler, which knows the refused navigation by its URL. A
        // refusal inside a frame is not noted, so the reports of the page around it still go out.
        if (!navigate && isMainFrame)
            refused = url;
        return navigate;
    }

public:
    // The engine still reports a start (and an abort) for a main-frame
    // navigation that was refused; those reports are not the page's.
    QUrl refused;
    // True from the start report of a refused navigation up to its next report that is not a
    // start. The controller's load handlers set and read it.
    bool suppressing = false;

private:
    std::shared_ptr<NavigationDelegate> delegate_;
};

// The engine's context menu, with the app's actions for a selection on top.
class AppWebEngineView : public QWebEngineView {
public:
    AppWebEngineView(std::shared_ptr<QList<QPointer<QAction>>> selectionActions,
                     std::shared_ptr<std::optional<QString>> gestureSelection)
        : selectionActions_(std::move(selectionActions))
        , gestureSelection_(std::move(gestureSelection))
    {
    }

protected:
    void contextMenuEvent(QContextMenuEvent* event) override
    {
        QMenu* menu = createStandardContextMenu();
        // popup() returns at once, so the menu has to outlive this call and delete itself when it
        // closes.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        // A selection remembered at the right click decides, even an empty one; the page's present
        // selection counts when none was remembered.
        if (!gestureSelection_->value_or(page()->selectedText()).isEmpty()) {
            // Each action goes in before the first standard entry, which keeps their order: A and
            // B above Back give A, B, separator, Back. In an empty menu this is null, the actions
            // are simply appended and no separator is needed.
            QAction* before = menu->actions().value(0);
            bool any = false;
            for (const QPointer<QAction>& action : *selectionActions_) {
                // The actions belong to someone else and may be gone by now; QPointer turns those
                // into null. The menu does not take ownership of the others either.
                if (action) {
                    menu->insertAction(before, action);
                    any = true;
                }
            }
            if (any && before)
                menu->insertSeparator(before);
        }
        menu->popup(event->globalPos());
    }

private:
    std::shared_ptr<QList<QPointer<QAction>>> selectionActions_;
    std::shared_ptr<std::optional<QString>> gestureSelection_;
};

QtWebViewController::QtWebViewController(const WebViewCreationParams& params, QObject* parent)
    : WebViewController(parent)
    , delegate_(std::make_shared<NavigationDelegate>())
    , selectionActions_(std::make_shared<QList<QPointer<QAction>>>())
    , gestureSelection_(std::make_shared<std::optional<QString>>())
{
    // The view gets the same shared list and selection that this controller changes later, so the
    // menu needs no call to be kept up to date.
    view_ = new AppWebEngineView(selectionActions_, gestureSelection_);
    // The pointer over the page: the engine draws into a child of the view.
    view_->installEventFilter(this);
    // The view is the page's parent: page_ is a plain pointer that is valid just as long as the
    // view lives.
    page_ = new DelegatingPage(delegate_, view_);
    view_->setPage(page_);
    clicks_.setClicked([this](const QPointF& pos) { Q_EMIT pointerClicked(pos); });
    // Children that exist already send no further ChildAdded event; later ones are picked up in
    // eventFilter. Installing the filter twice on one object does no harm, as Qt keeps a single
    // entry.
    for (QObject* child : view_->children()) {
        if (child->isWidgetType())
            child->installEventFilter(this);
    }
    // Inline playback is what an embedded view does anyway; the gesture rule is a setting.
    page_->settings()->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture,
                                    params.mediaPlaybackRequiresUserGesture);

    connect(page_, &QWebEnginePage::scrollPositionChanged, this, &WebViewController::viewportMoved);
    connect(page_, &QWebEnginePage::contentsSizeChanged, this, &WebViewController::layoutChanged);
    connect(page_, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo& info) {
        const QString url = info.url().toString(QUrl::FullyEncoded);
        const NavigationDelegate& d = *delegate_;
        // The start report with the refused URL opens the suppressed stretch. The URL is cleared
        // here so that a later, permitted load of the same address is reported as usual.
        if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus && !page_->refused.isEmpty()
            && info.url() == page_->refused) {
            page_->refused.clear();
            page_->suppressing = true;
            return;
        }
        if (page_->suppressing) {
            // The report that ends the refused navigation is dropped too, but it lifts the
            // suppression for the next load.
            if (info.status() != QWebEngineLoadingInfo::LoadStartedStatus)
                page_->suppressing = false;
            return;
        }
        switch (info.status()) {
        case QWebEngineLoadingInfo::LoadStartedStatus:
            if (d.onPageStarted)
                d.onPageStarted(url);
            break;
        case QWebEngineLoadingInfo::LoadSucceededStatus:
            // An error status can still come with a page to show, so it is told before the finish:
            // a 404 gives onHttpError(404), then onPageFinished.
            if (info.errorDomain() == QWebEngineLoadingInfo::HttpStatusCodeDomain && info.errorCode() >= 400
                && d.onHttpError)
                d.onHttpError(info.errorCode());
            if (d.onPageFinished)
                d.onPageFinished(url);
            break;
        case QWebEngineLoadingInfo::LoadFailedStatus: {
            // A failure in the HTTP domain means that the server did answer. It is reported like a
            // finished page and not as a resource error.
            if (info.errorDomain() == QWebEngineLoadingInfo::HttpStatusCodeDomain) {
                if (info.errorCode() >= 400 && d.onHttpError)
                    d.onHttpError(info.errorCode());
                if (d.onPageFinished)
                    d.onPageFinished(url);
                break;
            }
            // Failures outside HTTP, such as a host name that cannot be resolved, give
            // onWebResourceError and no onPageFinished.
            if (d.onWebResourceError) {
                WebResourceError e;
                e.errorCode = info.errorCode();
                e.description = info.errorString();
                const QMetaEnum domains = QMetaEnum::fromType<QWebEngineLoadingInfo::ErrorDomain>();
                // valueToKey returns null for a value the enum does not name; errorType then stays
                // unset.
                if (const char* name = domains.valueToKey(info.errorDomain()))
                    e.errorType = QString::fromLatin1(name);
                e.isForMainFrame = true;
                d.onWebResourceError(e);
            }
            break;
        }
        case QWebEngineLoadingInfo::LoadStoppedStatus:
            break;
        }
    });
    connect(page_, &QWebEnginePage::loadProgress, this, [this](int percent) {
        // Progress of a refused navigation would otherwise move the app's display although the
        // page stays as it is.
        if (page_->suppressing)
            return;
        if (delegate_->onProgress)
            delegate_->onProgress(percent);
        Q_EMIT loadProgress(percent);
    });
    connect(page_, &QWebEnginePage::titleChanged, this, &QtWebViewController::titleChanged);
}

// Deleting the view takes the page along. If the widget that held the view was destroyed first,
// the QPointer is null and the delete does nothing.
QtWebViewController::~QtWebViewController()
{
    delete view_;
}

void QtWebViewController::setJavaScriptMode(JavaScriptMode mode)
{
    page_->settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, mode == JavaScriptMode::unrestricted);
}

// Assigns into the shared object instead of replacing it: the page holds the same pointer and uses
// the new handlers from its next request on.
void QtWebViewController::setNavigationDelegate(NavigationDelegate delegate)
{
    *delegate_ = std::move(delegate);
}

void QtWebViewController::loadRequest(const QUrl& url)
{
    page_->load(url);
}

// The history is at hand, so the answer comes before this call returns.
void QtWebViewController::canGoBack(std::function<void(bool)> answer)
{
    answer(page_->history()->canGoBack());
}

// `accepted` runs as soon as the history has been asked, not when the earlier page has loaded.
void QtWebViewController::goBack(std::function<void()> accepted)
{
    page_->history()->back();
    accepted();
}

void QtWebViewController::reload()
{
    page_->triggerAction(QWebEnginePage::Reload);
}

void QtWebViewController::goForward()
{
    page_->triggerAction(QWebEnginePage::Forward);
}

void QtWebViewController::getTitle(std::function<void(std::optional<QString>)> answer)
{
    // document.title: the empty text for a page without a title, nothing when
    // there is no document at all.
    QPointer<QtWebViewController> self(this);
    // The result arrives later, perhaps after the controller is gone; the answer is then not given
    // at all. The script runs outside the page's main world, so a page's own variables cannot
    // stand in for `document`.
    page_->runJavaScript(QStringLiteral("document.title"), QWebEngineScript::ApplicationWorld,
                         [self, answer](const QVariant& result) {
                             if (!self)
                                 return;
                             if (result.typeId() == QMetaType::QString)
                                 answer(result.toString());
                             else
                                 answer(std::nullopt);
                         });
}

QWidget* QtWebViewController::view()
{
    return view_;
}

void QtWebViewController::runAppScript(const QString& script, std::function<void(const QVariant&)> done)
{
    QPointer<QtWebViewController> self(this);
    // `done` may be empty, and it is not called once the controller has been destroyed, so callers
    // must not wait for it.
    page_->runJavaScript(script, kAppWorld, [self, done](const QVariant& result) {
        if (self && done)
            done(result);
    });
}

// A remembered selection wins even when it is empty: if nothing was selected as Ctrl went down,
// this stays empty until the modifiers are up, whatever the page selects meanwhile.
QString QtWebViewController::selectedText() const
{
    return gestureSelection_->value_or(page_->selectedText());
}

QPointF QtWebViewController::scrollPosition() const
{
    return page_->scrollPosition();
}

// Always positive, because eventFilter divides pointer positions by it.
qreal QtWebViewController::zoomFactor() const
{
    return page_->zoomFactor() > 0 ? page_->zoomFactor() : 1.0;
}

// Zooming moves every point of the page on the screen and can wrap its lines anew, so marks placed
// over it need both signals.
void QtWebViewController::setZoomFactor(qreal factor)
{
    page_->setZoomFactor(factor);
    Q_EMIT viewportMoved();
    Q_EMIT layoutChanged();
}

// No flags mean a forward search without regard to case. The result comes later and is dropped if
// the controller is gone by then.
void QtWebViewController::findText(const QString& text, bool backward,
                                   std::function<void(const FindTextResult&)> done)
{
    QPointer<QtWebViewController> self(this);
    page_->findText(text, backward ? QWebEnginePage::FindBackward : QWebEnginePage::FindFlags(),
                    [self, done](const QWebEngineFindTextResult& result) {
                        if (self && done)
                            done(FindTextResult{result.activeMatch(), result.numberOfMatches()});
                    });
}

// Replaces the whole list in place. The actions stay with the caller and may be destroyed at any
// time, since the list holds QPointers.
void QtWebViewController::setSelectionActions(const QList<QAction*>& actions)
{
    selectionActions_->clear();
    for (QAction* action : actions)
        selectionActions_->append(action);
}

void QtWebViewController::setClickCatcher(std::function<bool(const QPointF& pos)> catches)
{
    clicks_.setTest(std::move(catches));
}

// Events of the view itself tell of new children and of its size; wheel, key and mouse events are
// taken from the children. Apart from what the click catcher takes, everything is passed on, so
// the page still reacts to it.
bool QtWebViewController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == view_.data() && event->type() == QEvent::ChildAdded) {
        if (QObject* child = static_cast<QChildEvent*>(event)->child(); child && child->isWidgetType())
            child->installEventFilter(this);
    } else if (watched == view_.data() && event->type() == QEvent::Resize) {
        Q_EMIT layoutChanged();
    } else if (watched != view_.data() && event->type() == QEvent::Wheel) {
        Q_EMIT viewportMoved();
    } else if (watched != view_.data() && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
        if (event->type() == QEvent::KeyRelease)
            Q_EMIT viewportMoved(); // the keys scroll too
        // A key combination begins with its first modifier, before the page
        // sees any of its keys: the selection is read there, and forgotten
        // once every modifier is up again.
        auto* key = static_cast<QKeyEvent*>(event);
        int bit = 0;
        switch (key->key()) {
        case Qt::Key_Control: bit = 1; break;
        case Qt::Key_Shift: bit = 2; break;
        case Qt::Key_Alt: bit = 4; break;
        case Qt::Key_Meta: bit = 8; break;
        default: break;
        }
        // Auto-repeat sends further presses for a key that is already down; they must not count as
        // a new combination.
        if (bit && !key->isAutoRepeat()) {
            if (event->type() == QEvent::KeyPress) {
                // Taken at the first modifier alone. Ctrl, then Shift: 0 becomes 1 and the
                // selection is read, 1 becomes 3 and it is kept. Releasing Shift gives 1,
                // releasing Ctrl gives 0, and it is forgotten.
                if (heldModifiers_ == 0)
                    *gestureSelection_ = page_->selectedText();
                heldModifiers_ |= bit;
            } else {
                heldModifiers_ &= ~bit;
                if (heldModifiers_ == 0)
                    gestureSelection_->reset();
            }
        }
    } else if (watched != view_.data() && isPointerEvent(event->type())
               && clicks_.filter(watched, static_cast<QMouseEvent*>(event),
                                 static_cast<QMouseEvent*>(event)->position() / zoomFactor())) {
        // The event ends here: the page does not get it, and the branches below neither change the
        // remembered selection nor signal for it.
        return true;
    } else if (watched != view_.data() && event->type() == QEvent::MouseButtonPress) {
        // A context menu begins with the right button: the selection as it
        // was before the page saw the click. Any other click ends it.
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::RightButton)
            *gestureSelection_ = page_->selectedText();
        else
            gestureSelection_->reset();
        Q_EMIT viewportMoved(); // the scroll bar, a link to an anchor
    } else if (watched != view_.data() && (event->type() == QEvent::MouseMove || event->type() == QEvent::MouseButtonRelease)) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const qreal zoom = page_->zoomFactor() > 0 ? page_->zoomFactor() : 1.0;
        // Widget pixels to CSS pixels: at zoom 2.0 the widget point (300, 100) is (150, 50) in the
        // page.
        const QPointF pos = mouse->position() / zoom;
        if (event->type() == QEvent::MouseMove)
            Q_EMIT pointerMoved(pos);
        else if (mouse->button() == Qt::LeftButton)
            Q_EMIT pointerClicked(pos);
    }
    return WebViewController::eventFilter(watched, event);
}

// The controller has no QObject parent, so the returned pointer is its one owner.
std::unique_ptr<WebViewController> QtWebViewFactory::create(const WebViewCreationParams& params)
{
    return std::make_unique<QtWebViewController>(params);
}

} // namespace kestrova
