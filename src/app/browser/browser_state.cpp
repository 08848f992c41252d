/*
 * Steers one web view and keeps the address field, the note text, the start page flag and a list
 * of visited addresses in step with it. setUp must run first: it creates the view and installs the
 * callbacks that report page starts, page ends and errors. Load requests from outside, from the
 * address field or from settings are checked and handed to the view. The address list grows only
 * when the view reports that a page has started, not when a load is requested. Without a view, the
 * navigation methods log the reason and do nothing else, except that going back still reports a
 * result.
 */
#include "app/browser/browser_state.h"

#include "app/async/answer_future.h"
#include "app/async/uncaught_error.h"
#include "core/config/debug_log.h"

#include <QUrl>

namespace kestrova {

namespace {

// The optional members print as "null" when unset, so an unknown main-frame state stays distinct
// from "false".
QString resourceErrorText(const WebResourceError& e)
{
    const QString type = e.errorType ? *e.errorType : QStringLiteral("null");
    const QString mainFrame = e.isForMainFrame ? (*e.isForMainFrame ? QStringLiteral("true") : QStringLiteral("false"))
                                               : QStringLiteral("null");
    return QString(14, QLatin1Char(' ')) + QStringLiteral("Page resource error:\n") // untranslated: log text
        + QString(16, QLatin1Char(' ')) + QStringLiteral("code: ") + QString::number(e.errorCode) + QLatin1Char('\n')
        + QString(16, QLatin1Char(' ')) + QStringLiteral("description: ") + e.description + QLatin1Char('\n')
        + QString(16, QLatin1Char(' ')) + QStringLiteral("errorType: ") + type + QLatin1Char('\n')
        + QString(16, QLatin1Char(' ')) + QStringLiteral("isForMainFrame: ") + mainFrame + QLatin1Char('\n')
        + QString(12, QLatin1Char(' '));
}

// The strict parse: fails on text that is not a valid URL.
std::optional<QUrl> parseUrl(const QString& text)
{
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

// Whether a typed address without a scheme names this machine.
bool namesThisMachine(const QString& typed)
{
    QString host = typed.section(QLatin1Char('/'), 0, 0);
    if (host.startsWith(QLatin1Char('['))) {
        host = host.section(QLatin1Char(']'), 0, 0).mid(1);
    } else {
        host = host.section(QLatin1Char(':'), 0, 0);
    }
    host = host.toLower();
    if (host == QLatin1String("localhost") || host.endsWith(QLatin1String(".localhost")) || host == QLatin1String("::1"))
        return true;
    const QStringList parts = host.split(QLatin1Char('.'));
    if (parts.size() != 4 || parts[0] != QLatin1String("127"))
        return false;
    for (const QString& part : parts) {
        bool number = false;
        const int value = part.toInt(&number);
        if (!number || value < 0 || value > 255)
            return false;
    }
    return true;
}

bool isLoadableScheme(const QString& scheme)
{
    return scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("file");
}

} // namespace

// Creates no view yet. The web view factory may be null, but both text controllers are used
// without a null check and must stay alive as long as this object does.
BrowserState::BrowserState(const Settings& settings, WebViewFactory* webViewFactory,
                           TextController* addressController, TextController* noteTextController, QObject* parent)
    : QObject(parent)
    , settings_(settings)
    , webViewFactory_(webViewFactory)
    , addressController_(addressController)
    , noteTextController_(noteTextController)
{
}

BrowserState::~BrowserState() = default;

void BrowserState::setSettings(const Settings& settings)
{
    settings_ = settings;
    // Reloads only while the start page is on show, so a settings change does not pull the user
    // away from a page being read. The start page flag itself falls later, in onPageStarted.
    if (startPage_ && settings_.hasSite() && webViewController_)
        loadWelcomePage();
}

void BrowserState::setStartPage(bool shown)
{
    if (startPage_ == shown)
        return;
    startPage_ = shown;
    Q_EMIT startPageShownChanged(shown);
}

// Needs an existing view; both callers make sure of that.
void BrowserState::loadWelcomePage()
{
    addressController_->setText(settings_.welcomeUrl());
    if (const auto url = parseUrl(addressController_->text())) {
        // Set before the request, so that a 404 reported for this load is recognised by
        // welcomeAnswered.
        welcomePending_ = true;
        webViewController_->loadRequest(*url);
    }
    else
        reportUncaught(QStringLiteral("browser set-up"),
                       QStringLiteral("invalid URL \"%1\"").arg(addressController_->text()));
}

void BrowserState::setUp()
{
    Q_ASSERT(!webViewController_);
    // Without a site the start page shows; the placeholder is never loaded.
    startPage_ = !settings_.hasSite();
    if (!startPage_)
        addressController_->setText(settings_.welcomeUrl());

    WebViewCreationParams params;
    params.allowsInlineMediaPlayback = true;
    params.mediaPlaybackRequiresUserGesture = false;
    // The address field is already filled at this point; the missing view is caught later by
    // requireWebView.
    if (!webViewFactory_) {
        reportUncaught(QStringLiteral("browser set-up"), QStringLiteral("no web view component is available"));
        return;
    }
    webViewController_ = webViewFactory_->create(params);
    webViewController_->setJavaScriptMode(JavaScriptMode::unrestricted);
    connect(webViewController_.get(), &WebViewController::titleChanged, this, &BrowserState::titleChanged);
    connect(webViewController_.get(), &WebViewController::loadProgress, this, &BrowserState::loadProgress);

    NavigationDelegate delegate;
    delegate.onNavigationRequest = [this](const QString& url) { return navigationDecision(url); };
    delegate.onPageStarted = [this](const QString& url) { onPageStarted(url); };
    delegate.onPageFinished = [this](const QString& url) {
        debugLog(QStringLiteral("Page finished loading: ") + url);
        // Once a page has finished, a late 404 no longer triggers the switch to the home page.
        welcomePending_ = false;
        Q_EMIT pageFinished(url);
    };
    delegate.onProgress = [](int percent) {
        debugLog(QStringLiteral("Webview is loading (progress: ") + QString::number(percent) + QStringLiteral("%)"));
    };
    delegate.onWebResourceError = [](const WebResourceError& e) { debugLog(resourceErrorText(e)); };
    delegate.onHttpError = [this](int status) {
        debugLog(QStringLiteral("HTTP error: ") + QString::number(status));
        welcomeAnswered(status);
    };
    // Installed before the first load, otherwise its start and its HTTP status would go unnoticed.
    webViewController_->setNavigationDelegate(std::move(delegate));

    if (!startPage_)
        loadWelcomePage();
}

void BrowserState::welcomeAnswered(int status)
{
    if (!welcomePending_ || status != 404)
        return;
    // Cleared before the home page is requested, so a 404 from the home page cannot start a second
    // fallback.
    welcomePending_ = false;
    const QString home = settings_.homeUrl();
    // If both settings name the same page, loading it again would only repeat the 404. The
    // trailing slash is ignored, so paths /blog and /blog/ count as equal.
    if (QUrl(home).adjusted(QUrl::StripTrailingSlash) == QUrl(settings_.welcomeUrl()).adjusted(QUrl::StripTrailingSlash))
        return;
    debugLog(QStringLiteral("The welcome page %1 answered 404; showing the site's home page %2 instead.")
                 .arg(settings_.welcomeUrl(), home));
    addressController_->setText(home);
    if (const auto url = parseUrl(home))
        webViewController_->loadRequest(*url);
}

NavigationDecision BrowserState::navigationDecision(const QString& url) const
{
    // Compares plain text from the start of the URL and reads the settings on each request, so a
    // changed prefix applies from the next navigation.
    if (url.startsWith(settings_.blockedPrefix)) {
        debugLog(QStringLiteral("blocking navigation to ") + url);
        return NavigationDecision::prevent;
    }
    return NavigationDecision::navigate;
}

void BrowserState::onPageStarted(const QString& url)
{
    debugLog(QStringLiteral("Page started loading: ") + url);
    setStartPage(false);
    shownPage_ = url;
    addressController_->setText(url);
    Q_EMIT pageStarted(url);
    // A URL equal to the newest entry adds no duplicate; the address field and the signal above
    // are still updated.
    if (!addressHistory_.isEmpty() && addressHistory_.last() == url)
        return;
    // A new page replaces everything after the current position: with A, B, C and index 1, opening
    // D leaves A, B, D and index 2.
    if (historyIndex_ < addressHistory_.size() - 1)
        addressHistory_.erase(addressHistory_.begin() + (historyIndex_ + 1), addressHistory_.end());
    addressHistory_.append(url);
    historyIndex_ = int(addressHistory_.size()) - 1;
    Q_EMIT historyChanged();
}

bool BrowserState::requireWebView(const QString& operation)
{
    if (webViewController_)
        return true;
    reportUncaught(operation, QStringLiteral("no web view component is available"));
    return false;
}

// True means the request was handed to the view, not that the page loaded. Unlike loadUrl, an
// address without a scheme is refused, not completed.
bool BrowserState::onOpenInBrowser(const QString& address)
{
    const QString operation = QStringLiteral("onOpenInBrowser");
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid()) {
        reportUncaught(operation, QStringLiteral("invalid URL \"%1\": %2").arg(address, url.errorString()));
        return false;
    }
    const QString scheme = url.scheme();
    if (scheme.isEmpty()) {
        reportUncaught(operation, QStringLiteral("URL \"%1\" has no scheme").arg(address));
        return false;
    }
    // An address from outside must not run script in the page on show
    // (javascript:) or hand the view to another handler.
    if (!isLoadableScheme(scheme)) {
        reportUncaught(operation, QStringLiteral("URL \"%1\" has the unsupported scheme \"%2\"").arg(address, scheme));
        return false;
    }
    if (!requireWebView(operation))
        return false;
    welcomePending_ = false;
    webViewController_->loadRequest(url);
    return true;
}

void BrowserState::loadUrl()
{
    if (!requireWebView(QStringLiteral("loadUrl")))
        return;
    QString text = addressController_->text().trimmed();
    // "localhost:8080" becomes an http address and other hosts get https. The completed text goes
    // back into the field even if the parse below then fails.
    if (!(text.startsWith(QLatin1String("http://")) || text.startsWith(QLatin1String("https://"))
          || text.startsWith(QLatin1String("file:///")))) {
        text = (namesThisMachine(text) ? QStringLiteral("http://") : QStringLiteral("https://")) + text;
        addressController_->setText(text);
    }
    const auto url = parseUrl(text);
    if (!url) {
        reportUncaught(QStringLiteral("loadUrl"),
                       QStringLiteral("invalid URL \"%1\": %2").arg(text, QUrl(text, QUrl::StrictMode).errorString()));
        return;
    }
    // An empty address leaves a web address without a host: nothing to load.
    if (url->scheme() != QLatin1String("file") && url->host().isEmpty()) {
        reportUncaught(QStringLiteral("loadUrl"), QStringLiteral("invalid URL \"%1\": the address has no host").arg(text));
        return;
    }
    welcomePending_ = false;
    webViewController_->loadRequest(*url);
    // Reached only after a request went out, so a rejected address leaves the note text untouched.
    noteTextController_->clear();
}

bool BrowserState::loadUrlInternal(const QString& address)
{
    if (!requireWebView(QStringLiteral("loadUrlInternal")) || address.isEmpty())
        return false;
    std::optional<QUrl> url = parseUrl(address);
    // "localhost:8080" parses with "localhost" as its scheme, and a bare host name parses with
    // none. Both are dropped here and tried again below with https in front; there is no http case
    // for local hosts as in loadUrl.
    if (url && !isLoadableScheme(url->scheme().toLower()))
        url.reset();
    if (!url)
        url = parseUrl(QStringLiteral("https://") + address);
    if (!url) {
        Q_EMIT message(tr("Ungültige URL!"), 4);
        return false;
    }
    welcomePending_ = false;
    webViewController_->loadRequest(*url);
    return true;
}

// Asks the view whether it can go back, then goes back, then updates the address list; each step
// waits for the previous answer. The continuations bound to this object do not run after its
// destruction, which keeps the captured view pointer from being used too late.
void BrowserState::goBack()
{
    if (!requireWebView(QStringLiteral("goBack"))) {
        Q_EMIT backFinished(false);
        return;
    }
    WebViewController* view = webViewController_.get();
    answerOf<bool>([view](auto answer) { view->canGoBack(answer); })
        .then(this,
              [view](bool can) {
                  // Both branches must give a future of bool, which unwrap flattens, so refusal
                  // and success meet in the last step.
                  if (!can)
                      return QtFuture::makeReadyFuture(false);
                  return answerOf<void>([view](auto accepted) { view->goBack(accepted); }).then([]() { return true; });
              })
        .unwrap()
        .then(this, [this](bool accepted) {
            if (accepted)
                wentBack();
            else
                Q_EMIT message(tr("Keine weitere Seite in der Historie zurück."), 4);
            Q_EMIT backFinished(accepted);
        });
}

void BrowserState::goForward()
{
    if (requireWebView(QStringLiteral("goForward")))
        webViewController_->goForward();
}

void BrowserState::reload()
{
    if (requireWebView(QStringLiteral("reload")))
        webViewController_->reload();
}

// Moves the position without shortening the list: with A, B, C and index 2, the index becomes 1
// and the field shows B. At index 0 or below nothing changes, and the note text is kept.
void BrowserState::wentBack()
{
    if (historyIndex_ <= 0)
        return;
    --historyIndex_;
    addressController_->setText(addressHistory_.at(historyIndex_));
    noteTextController_->clear();
    Q_EMIT historyChanged();
}

} // namespace kestrova
