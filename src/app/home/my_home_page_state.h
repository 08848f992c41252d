#pragma once
// The state of the home screen, the root of the app's state. It holds what
// the run shares (the note and the address field's text controllers, the
// cipher service, the settings and the desktop services) and composes the
// three objects that do the work, each with its own state and signals:
//   - browser(): the browser tab (web view, address history, load, back);
//   - notes(): the notes session (the current notes file through the notes
//     store: save a note, open, save as, reload, link tap, remove,
//     passphrase);
//   - publisher(): sending an entry to the site;
//   - pageNotes(): the notes of the page shown, and their quotes marked in it.
// Widgets bind to those objects; their messages reach the message bar here.
// The read-only views below name the shared state as the home screen knows
// it. No widget code; the desktop is reached only through the services.
#include "app/browser/browser_state.h"
#include "app/browser/page_zoom.h"
#include "app/notes/notes_session.h"
#include "app/pagenotes/page_notes.h"
#include "app/notes/notes_sync_session.h"
#include "app/publish/publisher.h"
#include "app/services/platform_services.h"
#include "app/services/text_controller.h"
#include "app/services/web_view_controller.h"
#include "core/crypto/crypto_service.h"
#include "core/store/notes_store.h"
#include "core/config/settings.h"

#include <QObject>
#include <QStringList>
#include <optional>

class QNetworkAccessManager;

namespace kestrova {

// The services the state uses. Any of them may be missing when its binding
// failed at start; operations that need a missing service fail when used.
struct HomeServices {
    FileDialogs* fileDialogs = nullptr;
    DocumentsDirectory* documentsDirectory = nullptr;
    UrlLauncher* urlLauncher = nullptr;
    WebViewFactory* webViewFactory = nullptr;
    MessageBar* messageBar = nullptr;
    const Clock* clock = nullptr;
    QNetworkAccessManager* network = nullptr;
    PassphrasePrompt* passphrasePrompt = nullptr;
    UnsavedChangesPrompt* unsavedChangesPrompt = nullptr;
    RecentFiles* recentFiles = nullptr;   // the notes files opened or saved last; null: none kept
    SiteZoom* siteZoom = nullptr;         // the page zoom per site; null: kept for the run only
};

class MyHomePageState : public QObject {
    Q_OBJECT
public:
    MyHomePageState(const Settings& settings, const HomeServices& services, QObject* parent = nullptr);
    ~MyHomePageState() override;

    // The initialisation: starts the start-up load of the notes file, sets
    // up the browser and starts watching the notes file. Runs once.
    void initState();

    // --- shared fields --------------------------------------------------------
    TextController noteTextController;
    TextController addressController;
    CryptoService cryptoService;

    // --- the three parts --------------------------------------------------------
    BrowserState* browser() const { return browser_; }
    NotesSession* notes() const { return notes_; }
    Publisher* publisher() const { return publisher_; }
    PageNotes* pageNotes() const { return pageNotes_; }
    // The browser tab's zoom, kept per site.
    PageZoom* pageZoom() const { return pageZoom_; }
    // The sync of the notes file with its WebDAV folder, when it is linked.
    NotesSyncSession* notesSync() const { return notesSync_; }

    // --- views of the state the parts own ----------------------------------------
    // The document as last saved or loaded.
    QString fileContent() const { return notes_->store()->savedDocument(); }
    // The working document.
    QString notesContent() const { return notes_->store()->document(); }
    // The listed entries: those of the working document.
    const NoteEntryList& noteElements() const { return notes_->store()->entries(); }
    NotesStore* notesStore() const { return notes_->store(); }
    const std::optional<QString>& currentFilePath() const { return notes_->currentFilePath(); }
    const std::optional<QByteArray>& encryptionKey() const { return notes_->encryptionKey(); }
    WebViewController* webViewController() const { return browser_->webViewController(); }
    const QStringList& addressHistory() const { return browser_->addressHistory(); }
    int historyIndex() const { return browser_->historyIndex(); }

    const Settings& settings() const { return settings_; }
    const HomeServices& services() const { return services_; }

    // Settings saved in the settings dialog: publishing, the browser, the
    // posts tab and the list tab use them from now on.
    void applySettings(const Settings& settings);

    // The message bar can only be made once the window exists.
    void setMessageBar(MessageBar* bar) { services_.messageBar = bar; }

    // --- operations of the home screen --------------------------------------------
    // Loads an address from outside (a post, the command line) in the browser
    // tab; see BrowserState::onOpenInBrowser.
    bool onOpenInBrowser(const QString& address) { return browser_->onOpenInBrowser(address); }
    // The home menu's commands by value: "save", "save_as", "open_file",
    // "update_display", "set_passphrase", "remove_passphrase", "sync_now"; any other
    // value does nothing.
    void onHomeMenuSelected(const QString& value);
    // A message for the message bar (when the window has one).
    void showMessage(const QString& text, int seconds);

Q_SIGNALS:
    // The browser tab is to be shown (a message's action loaded an address there).
    void browserTabRequested();

private:
    void showMessageWithLink(const QString& text, int seconds, const QString& actionText, const QString& link);

    Settings settings_;
    HomeServices services_;
    bool initialised_ = false;
    BrowserState* browser_ = nullptr;
    PageZoom* pageZoom_ = nullptr;
    NotesSession* notes_ = nullptr;
    Publisher* publisher_ = nullptr;
    PageNotes* pageNotes_ = nullptr;
    NotesSyncSession* notesSync_ = nullptr;
};

} // namespace kestrova
