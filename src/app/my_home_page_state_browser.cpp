// The browser tab: set-up of its web view, the navigation rule, the debug log
// of navigation events, the address history, and the load and back operations.
#include "app/my_home_page_state.h"

#include "core/debug_log.h"

#include <QUrl>

namespace kestrova {

namespace {

// Renders one resource error as an indented block for the debug log. The two optional fields print
// as null when not set, which keeps an unknown main-frame status apart from false.
QString resourceErrorText(const WebResourceError& e)
{
    const QString type = e.errorType ? *e.errorType : QStringLiteral("null");
    const QString mainFrame = e.isForMainFrame ? (*e.isForMainFrame ? QStringLiteral("true") : QStringLiteral("false"))
                                               : QStringLiteral("null");
    return QString(14, QLatin1Char(' ')) + QStringLiteral("Page resource error:\n")
        + QString(16, QLatin1Char(' ')) + QStringLiteral("code: ") + QString::number(e.errorCode) + QLatin1Char('\n')
        + QString(16, QLatin1Char(' ')) + QStringLiteral("description: ") + e.description + QLatin1Char('\n')
        + QString(16, QLatin1Char(' ')) + QStringLiteral("errorType: ") + type + QLatin1Char('\n')
        + QString(16, QLatin1Char(' ')) + QStringLiteral("isForMainFrame: ") + mainFrame + QLatin1Char('\n')
        + QString(12, QLatin1Char(' '));
}

// The strict parse: fails on text that is not a valid URL.
std::optional<QUrl> parseUrl(const QString& text)
{
    // Empty text counts as invalid too, so callers get no value for it.
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

} // namespace

// Leaves webViewController_ null when there is no factory; the load and back operations then stop
// at requireWebView instead of using it.
void MyHomePageState::setUpBrowser()
{
    Q_ASSERT(!webViewController_);
    // Set before the factory check, so the address field shows the welcome address even without a
    // web view. The first load below takes its address from here.
    addressController.setText(settings_.welcomeUrl());

    WebViewCreationParams params;
    params.allowsInlineMediaPlayback = true;
    params.mediaPlaybackRequiresUserGesture = false;
    if (!services_.webViewFactory) {
        reportUncaught(QStringLiteral("browser set-up"), QStringLiteral("no web view component is available"));
        return;
    }
    webViewController_ = services_.webViewFactory->create(params);
    webViewController_->setJavaScriptMode(JavaScriptMode::unrestricted);

    NavigationDelegate delegate;
    delegate.onNavigationRequest = [this](const QString& url) {
        // The prefix is read from the settings at each request, so a changed one applies from the
        // next navigation. A blocked address leaves nothing but a log line.
        if (url.startsWith(settings_.blockedPrefix)) {
            debugLog(QStringLiteral("blocking navigation to ") + url);
            return NavigationDecision::prevent;
        }
        return NavigationDecision::navigate;
    };
    delegate.onPageStarted = [this](const QString& url) { onPageStarted(url); };
    delegate.onPageFinished = [](const QString& url) { debugLog(QStringLiteral("Page finished loading: ") + url); };
    delegate.onProgress = [](int percent) {
        debugLog(QStringLiteral("Webview is loading (progress: ") + QString::number(percent) + QStringLiteral("%)"));
    };
    delegate.onWebResourceError = [](const WebResourceError& e) { debugLog(resourceErrorText(e)); };
    delegate.onHttpError = [](int status) { debugLog(QStringLiteral("HTTP error: ") + QString::number(status)); };
    // Installed before the first load, so that the welcome page already passes the blocking rule
    // and enters the history through onPageStarted.
    webViewController_->setNavigationDelegate(std::move(delegate));

    if (const auto url = parseUrl(addressController.text()))
        webViewController_->loadRequest(*url);
    else
        reportUncaught(QStringLiteral("browser set-up"),
                       QStringLiteral("invalid URL \"%1\"").arg(addressController.text()));
}

// Driven by the view's own page starts, so the address field and the history follow what the view
// loads and not just what was typed.
void MyHomePageState::onPageStarted(const QString& url)
{
    debugLog(QStringLiteral("Page started loading: ") + url);
    addressController.setText(url);
    // A repeated start of the newest address, such as a reload, adds no second entry.
    if (!addressHistory_.isEmpty() && addressHistory_.last() == url)
        return;
    // A new page cuts off what lay ahead of the current position: with A, B, C and index 0,
    // starting D gives A, D and index 1.
    if (historyIndex_ < addressHistory_.size() - 1)
        addressHistory_.erase(addressHistory_.begin() + (historyIndex_ + 1), addressHistory_.end());
    addressHistory_.append(url);
    historyIndex_ = int(addressHistory_.size()) - 1;
}

bool MyHomePageState::requireWebView(const QString& operation)
{
    if (webViewController_)
        return true;
    reportUncaught(operation, QStringLiteral("no web view component is available"));
    return false;
}

void MyHomePageState::loadUrl()
{
    if (!requireWebView(QStringLiteral("loadUrl")))
        return;
    QString text = addressController.text().trimmed();
    if (!(text.startsWith(QLatin1String("http://")) || text.startsWith(QLatin1String("https://"))
          || text.startsWith(QLatin1String("file:///")))) {
        text = QStringLiteral("https://") + text;
        addressController.setText(text);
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
    webViewController_->loadRequest(*url);
    // Cleared only once the load has been handed over; a refused address above leaves the note as
    // it was.
    noteTextController.clear();
}

// Unlike loadUrl, it tells the user about a bad address and leaves both text fields alone. An
// empty address ends quietly with done.
void MyHomePageState::loadUrlInternal(const QString& address, Done done)
{
    if (!requireWebView(QStringLiteral("loadUrlInternal")))
        return;
    if (address.isEmpty()) {
        if (done)
            done();
        return;
    }
    std::optional<QUrl> url = parseUrl(address);
    if (url) {
        const QString scheme = url->scheme().toLower();
        if (scheme != QLatin1String("http") && scheme != QLatin1String("https") && scheme != QLatin1String("file"))
            url.reset();
    }
    if (!url)
        url = parseUrl(QStringLiteral("https://") + address);
    if (!url) {
        showMessage(QStringLiteral("Ungültige URL!"), 4);
        if (done)
            done();
        return;
    }
    webViewController_->loadRequest(*url);
    if (done)
        done();
}

void MyHomePageState::goBack(Done done)
{
    if (!requireWebView(QStringLiteral("goBack")))
        return;
    webViewController_->canGoBack([this, done](bool can) {
        if (!can) {
            showMessage(QStringLiteral("Keine weitere Seite in der Historie zurück."), 4);
            if (done)
                done();
            return;
        }
        webViewController_->goBack([this, done]() {
            // At index 0 there is no earlier entry to show, so field and note stay. From index 2
            // it steps to 1 and shows the entry at 1.
            if (historyIndex_ > 0) {
                --historyIndex_;
                addressController.setText(addressHistory_.at(historyIndex_));
                noteTextController.clear();
            }
            if (done)
                done();
        });
    });
}

} // namespace kestrova
