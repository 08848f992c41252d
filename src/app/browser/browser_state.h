#pragma once
// The browser tab's state: its web view, the navigation rule, the debug log
// of navigation events, the address history, and loading and going back.
//
// Depends on (given in the constructor, never owned): the settings (the
// welcome page and the blocked address prefix), the web view factory (may be
// null: then every operation that needs the view logs an uncaught error and
// does nothing), and the two text controllers of the home screen.
//
// Contract:
//   - setUp() runs once: it puts the welcome page into the address field,
//     makes the web view (inline media, no user gesture needed, JavaScript
//     on), installs the navigation rule and the event log, and loads the
//     welcome page. Without a site (Settings::hasSite) it loads nothing and
//     the start page shows instead (startPageShown) until a page starts
//     loading or settings with a site arrive (then their welcome page loads).
//   - Navigation rule: an address that starts with the blocked prefix is
//     refused, with the log line "blocking navigation to " + address.
//   - A page start writes "Page started loading: " + address, puts the
//     address into the address field and appends it to the history, unless
//     it equals the last entry; a start after going back first drops the
//     entries after the current position.
//   - Going back asks the view whether it can; if not, the message "Keine
//     weitere Seite in der Historie zurück." (4 s). Once the view has
//     accepted, the position moves one back (not below 0), the address field
//     shows that entry and the note field is cleared.
//   - When the site answers the welcome page with 404 (a site without
//     /welcome, such as any WordPress), the site's home page loads instead,
//     with one debug log line; only for that first load, not once the user
//     loaded another address.
//   - Messages for the user leave as message(); the history changes as
//     historyChanged(); the view's title and load progress are relayed.
#include "app/services/page_browser.h"
#include "app/services/text_controller.h"
#include "app/services/web_view_controller.h"
#include "core/config/settings.h"

#include <QObject>
#include <QStringList>
#include <memory>

namespace kestrova {

class BrowserState : public QObject, public PageBrowser {
    Q_OBJECT
public:
    BrowserState(const Settings& settings, WebViewFactory* webViewFactory, TextController* addressController,
                 TextController* noteTextController, QObject* parent = nullptr);
    ~BrowserState() override;

    // Makes the web view and loads the welcome page. Runs once.
    void setUp();
    // The settings saved in the settings dialog (the blocked prefix counts
    // from the next navigation on).
    void setSettings(const Settings& settings);
    // Whether the tab shows the app's own start page instead of the view.
    bool startPageShown() const { return startPage_; }

    // The page the view shows: the address of the last page start. Text
    // typed into the address field and not loaded does not count.
    std::optional<QString> shownPageAddress() const override { return shownPage_; }
    // The view (null before setUp() and when no web view is available).
    WebViewController* webViewController() const override { return webViewController_.get(); }
    const QStringList& addressHistory() const { return addressHistory_; }
    // The position in addressHistory(); -1 while it is empty.
    int historyIndex() const { return historyIndex_; }

    // The navigation rule: prevent for an address under the blocked prefix.
    NavigationDecision navigationDecision(const QString& url) const;

public Q_SLOTS:
    // Loads `address` as it stands (no scheme is added, the note field stays).
    // Returns false, after logging an uncaught error, when the load is
    // refused: the address is not a valid URL, has no scheme, or has one the
    // browser tab does not load from outside (only http, https and file).
    bool onOpenInBrowser(const QString& address);
    // Loads the address field's text, adding a scheme in front (and to the
    // field) unless it starts with "http://", "https://" or "file:///" —
    // "http://" for this machine (localhost, 127.x.x.x, [::1]), where local
    // servers seldom speak TLS, "https://" otherwise — and clears the note
    // field. An address that does not parse, or a web
    // address without a host, logs an uncaught error and loads nothing.
    void loadUrl();
    // Loads an address for the notes tab: as it stands when it parses with
    // the scheme http, https or file, otherwise with "https://" in front;
    // when that does not parse either, the message "Ungültige URL!" (4 s).
    // An empty address does nothing. Returns once the view has accepted the
    // request: true when a load was requested.
    bool loadUrlInternal(const QString& address) override;
    // Goes back in the view's history; ends with backFinished().
    void goBack();
    // Goes forward in the view's history; loads the page shown again.
    void goForward();
    void reload();

Q_SIGNALS:
    // A text for the message bar, shown for `seconds`.
    void message(const QString& text, int seconds);
    // The address history or the position in it changed.
    void historyChanged();
    // A goBack() ended: the view went back, or there was no page to go to.
    void backFinished(bool wentBack);
    // The view reported the start and the end of a page load.
    void pageStarted(const QString& url);
    void pageFinished(const QString& url);
    // Relayed from the view.
    void titleChanged(const QString& title);
    void loadProgress(int percent);
    void startPageShownChanged(bool shown);

private:
    void loadWelcomePage();
    void welcomeAnswered(int status);
    void setStartPage(bool shown);
    void onPageStarted(const QString& url);
    void wentBack();
    bool requireWebView(const QString& operation);

    Settings settings_;
    WebViewFactory* webViewFactory_;
    TextController* addressController_;
    TextController* noteTextController_;
    std::unique_ptr<WebViewController> webViewController_;
    QStringList addressHistory_;
    int historyIndex_ = -1;
    bool startPage_ = false;
    std::optional<QString> shownPage_;
    // The welcome page is loading: a 404 for it brings the site's home page.
    bool welcomePending_ = false;
};

} // namespace kestrova
