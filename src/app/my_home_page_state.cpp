/*
 * Wires the home screen's state to its notes store and carries the operations that belong to no
 * single tab. The constructor only connects signals; initState has to follow once to start the
 * first load and the browser. Menu choices arrive as keys and lead to the save, load and
 * passphrase operations. Changes are made known through stateUpdated, while problems go to the
 * debug log or the message bar.
 */
#include "app/my_home_page_state.h"

#include "core/debug_log.h"

#include <QUrl>

namespace kestrova {

MyHomePageState::MyHomePageState(const Settings& settings, const HomeServices& services, QObject* parent)
    : QObject(parent)
    , settings_(settings)
    , services_(services)
    , store_(new NotesStore(settings, this))
{
    connect(store_, &NotesStore::keyDerived, this, [this](const QByteArray& key) { encryptionKey = key; });
    connect(store_, &NotesStore::merged, this, &MyHomePageState::takeOverFromFile);
}

MyHomePageState::~MyHomePageState() = default;

void MyHomePageState::initState()
{
    Q_ASSERT(!initialised_);
    initialised_ = true;
    // The start-up load returns at its first wait (the documents folder), so
    // the parse and the browser set-up always run before any file is read.
    loadInitialFileContent();
    setUpBrowser();
    store_->setWatching(true);
}

// The change runs before the signal, so receivers read the new values. An empty change is a plain
// request to rebuild.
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
    // Without a bar the text is dropped, and the operation that sent it goes on.
    if (services_.messageBar)
        services_.messageBar->show(text, seconds);
}

bool MyHomePageState::onOpenInBrowser(const QString& address)
{
    const QString operation = QStringLiteral("onOpenInBrowser");
    // Strict mode rejects malformed text that the tolerant parser would repair.
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid()) {
        reportUncaught(operation, QStringLiteral("invalid URL \"%1\": %2").arg(address, url.errorString()));
        return false;
    }
    // QUrl returns the scheme in lower case, so an address typed with an upper-case HTTP passes
    // the comparison below.
    const QString scheme = url.scheme();
    if (scheme.isEmpty()) {
        reportUncaught(operation, QStringLiteral("URL \"%1\" has no scheme").arg(address));
        return false;
    }
    // An address from outside must not run script in the page on show
    // (javascript:) or hand the view to another handler.
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https") && scheme != QLatin1String("file")) {
        reportUncaught(operation, QStringLiteral("URL \"%1\" has the unsupported scheme \"%2\"").arg(address, scheme));
        return false;
    }
    if (!requireWebView(operation))
        return false;
    webViewController_->loadRequest(url);
    return true;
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
    else if (value == QLatin1String("set_passphrase"))
        setPassphrase();
    else if (value == QLatin1String("remove_passphrase"))
        removePassphrase();
}

} // namespace kestrova
