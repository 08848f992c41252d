#pragma once
// The state of the home screen: everything the run shares (the two text
// fields, the notes documents, the current notes file, the browser tab's web
// view with its address history, the cipher service and the last key) and
// every operation on it. Widgets bind to it and call its operations; it reaches
// the desktop only through the service interfaces.
#include "app/services/platform_services.h"
#include "app/services/text_controller.h"
#include "app/services/web_view_controller.h"
#include "core/crypto_service.h"
#include "core/notes_document.h"
#include "core/notes_store.h"
#include "core/settings.h"

#include <QObject>
#include <QMap>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace kestrova {

namespace test {
struct StateProbe;
}
class MyHomePage;
class NotesTab;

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
};

class MyHomePageState : public QObject {
    Q_OBJECT
public:
    using Done = std::function<void()>;

    MyHomePageState(const Settings& settings, const HomeServices& services, QObject* parent = nullptr);
    ~MyHomePageState() override;

    // The initialisation: starts the start-up load, parses the (still empty)
    // notes document and sets up the browser. Runs once.
    void initState();

    // --- fields -----------------------------------------------------------
    TextController noteTextController;
    TextController addressController;
    std::optional<QString> currentFilePath;         // the file a plain save writes
    CryptoService cryptoService;
    std::optional<QByteArray> encryptionKey;        // the key derived last

    // The notes list, owned by the notes store; these are views of it.
    // The document as last saved or loaded.
    QString fileContent() const { return store_->savedDocument(); }
    // The working document.
    QString notesContent() const { return store_->document(); }
    // The listed entries: those of the working document.
    const NoteEntryList& noteElements() const { return store_->entries(); }
    NotesStore* notesStore() const { return store_; }

    const Settings& settings() const { return settings_; }
    const HomeServices& services() const { return services_; }
    WebViewController* webViewController() const { return webViewController_.get(); }
    const QStringList& addressHistory() const { return addressHistory_; }
    int historyIndex() const { return historyIndex_; }

    // Settings saved in the settings dialog: publishing, the posts tab and
    // the list tab use them from now on.
    void applySettings(const Settings& settings) { settings_ = settings; }

    // The message bar can only be made once the window exists.
    void setMessageBar(MessageBar* bar) { services_.messageBar = bar; }

    // --- operations called by the screen -----------------------------------
    // Loads `address` as it stands (no scheme is added, the note field stays)
    // in the browser tab's web view. Returns false, after logging an uncaught
    // error, when the load is refused: the address is not a valid URL, has no
    // scheme, or has one the browser tab does not load from outside (only
    // http, https and file are loaded).
    bool onOpenInBrowser(const QString& address);
    void onHomeMenuSelected(const QString& value);

    // Whether the current notes file failed to load: a plain save then asks
    // for a path instead of writing over it.
    bool currentFileUnreadable() const { return currentFilePath && unreadableFile_ == *currentFilePath; }

    // Whether the notes are saved with a passphrase (the current file has
    // one, or one was set for it); the notes store carries it.
    bool hasPassphrase() const { return store_->passphrase().has_value(); }

    // The allowed extensions of the file dialogs and the proposed file name.
    static QStringList notesFileExtensions() { return {QStringLiteral("ksvn"), QStringLiteral("txt")}; }
    static QString proposedFileName() { return kDefaultNotesFileName; }

Q_SIGNALS:
    // A state update: the screen rebuilds what depends on the state.
    void stateUpdated();

private:
    friend class MyHomePage;
    friend class NotesTab;
    friend struct test::StateProbe;

    // Browser tab
    void setUpBrowser();
    void onPageStarted(const QString& url);
    void loadUrl();
    void loadUrlInternal(const QString& address, Done done = {});
    void goBack(Done done = {});
    bool requireWebView(const QString& operation);

    // Notes files (save, open, refresh)
    void saveTextToFile(bool saveAs = false, Done done = {});
    void loadInitialFileContent(bool open = false, Done done = {});
    void updateFileContentDisplay(Done done = {});
    void getLocalFile(std::function<void(QString)> answer);
    void loadFromPath(const QString& path, Done done);
    void takeOverFromFile(int newEntries);

    // Encrypted notes file. The password is the path's base name; a path
    // without one is skipped.
    struct StorageOutcome {
        bool ok = false;
        QString error;
        bool unreadable = false; // the file on disk could not be read and was left alone
    };
    using StorageDone = std::function<void(const StorageOutcome&)>;
    // Writes the working document to path: merged with the file when path is
    // the store's file (unless `replace`), otherwise replacing what is there.
    void saveNotes(const QString& path, bool replace, StorageDone done = {});
    enum class LoadStatus { loaded, missing, failed, skipped };
    using LoadDone = std::function<void(LoadStatus, const QString& error)>;
    void loadNotes(const QString& path, LoadDone done = {});
    // asked: the store's passphrase was just entered by the user (a wrong one
    // is not asked again).
    void loadNotesWith(const QString& path, bool asked, LoadDone done);

    // Passphrase of the current notes file: set (asked twice) or removed
    // (after a confirmation); the file is written again at once.
    void setPassphrase(Done done = {});
    void removePassphrase(Done done = {});
    void rewriteWithPassphrase(const std::optional<QString>& passphrase, const QString& doneMessage, Done done);

    // Notes tab
    void handleLinkTap(const std::optional<QString>& href, const QMap<QString, QString>& attributes,
                       const std::optional<HtmlElement>& element, Done done = {});
    void removeDiv(const QString& id);
    // Removes the one entry at index (also when another entry shares its id).
    void removeEntryAt(int index);

    // Publishing
    void sendePost(const QString& id, const QString& status, Done done = {});

    void setState(const std::function<void()>& change);
    void reportUncaught(const QString& operation, const QString& error);
    void showMessage(const QString& text, int seconds);

    Settings settings_;
    HomeServices services_;
    std::unique_ptr<WebViewController> webViewController_;
    QStringList addressHistory_;
    int historyIndex_ = -1;
    bool initialised_ = false;
    std::optional<QString> unreadableFile_;   // the file whose last load failed
    NotesStore* store_ = nullptr;
};

} // namespace kestrova
