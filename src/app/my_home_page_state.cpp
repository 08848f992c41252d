#include "app/my_home_page_state.h"

#include "core/debug_log.h"

#include <QUrl>

namespace kestrova {

MyHomePageState::MyHomePageState(const Settings& settings, const HomeServices& services, QObject* parent)
    : QObject(parent)
    , settings_(settings)
    , services_(services)
{
}

MyHomePageState::~MyHomePageState() = default;

void MyHomePageState::initState()
{
    Q_ASSERT(!initialised_);
    initialised_ = true;
    // The start-up load returns at its first wait (the documents folder), so
    // the parse and the browser set-up always run before any file is read.
    loadInitialFileContent();
    parseHtmlContent();
    setUpBrowser();
}

void MyHomePageState::setState(const std::function<void()>& change)
{
    change();
    Q_EMIT stateUpdated();
}

void MyHomePageState::reportUncaught(const QString& operation, const QString& error)
{
    debugLog(QStringLiteral("Uncaught error in %1: %2").arg(operation, error));
}

void MyHomePageState::showMessage(const QString& text, int seconds)
{
    if (services_.messageBar)
        services_.messageBar->show(text, seconds);
}

void MyHomePageState::onOpenInBrowser(const QString& address)
{
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid()) {
        reportUncaught(QStringLiteral("onOpenInBrowser"),
                       QStringLiteral("invalid URL \"%1\": %2").arg(address, url.errorString()));
        return;
    }
    if (requireWebView(QStringLiteral("onOpenInBrowser")))
        webViewController_->loadRequest(url);
}

void MyHomePageState::onHomeMenuSelected(const QString& value)
{
    if (value == QLatin1String("save"))
        saveTextToFile();
    else if (value == QLatin1String("save_as"))
        saveTextToFile(true);
    else if (value == QLatin1String("open_file"))
        loadInitialFileContent(true);
    else if (value == QLatin1String("update_display"))
        updateFileContentDisplay();
}

} // namespace kestrova
