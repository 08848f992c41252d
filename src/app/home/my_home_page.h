#pragma once
#include <memory>
// The home screen: app bar (logo, home menu, tab bar) over the four tabs.
#include <QPointer>
#include <QWidget>
#include <functional>

class QAction;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QStackedWidget;
class QTabBar;
class QToolButton;

namespace kestrova {

class DemoSiteLauncher;
class FindBar;
class ZoomButton;
class MyHomePageState;
class NotesTab;
class NotesExchange;
class QtExportQuestion;
class PageNotesArea;
class StartPage;

class MyHomePage : public QWidget {
    Q_OBJECT
public:
    // Builds the pages that are made anew each time their tab is shown.
    using PageFactory = std::function<QWidget*(MyHomePage* page)>;

    explicit MyHomePage(MyHomePageState* state, QWidget* parent = nullptr);
    ~MyHomePage() override;

    static QStringList tabCaptions();

    // The commands of the screen as actions, each with its shortcut (shown
    // in the home menu). The home menu lists `homeMenuActions()` in order;
    // an action's objectName names its command.
    QAction* openAction() const { return openAction_; }               // Ctrl+O
    QAction* saveAction() const { return saveAction_; }               // Ctrl+S
    QAction* saveAsAction() const { return saveAsAction_; }           // Ctrl+Shift+S
    QAction* updateDisplayAction() const { return updateAction_; }    // Ctrl+R
    QAction* settingsAction() const { return settingsAction_; }       // Ctrl+,
    QAction* syncAction() const { return syncAction_; }               // Ctrl+Shift+Y
    QAction* loadAction() const { return loadAction_; }               // the send button; Return in the address field
    QAction* backAction() const { return backAction_; }               // Alt+Left
    QAction* forwardAction() const { return forwardAction_; }         // Alt+Right
    QAction* reloadAction() const { return reloadAction_; }           // F5 in the browser tab
    QAction* focusNoteAction() const { return focusNoteAction_; }     // Ctrl+Shift+N
    QAction* cycleFocusAction() const { return cycleFocusAction_; }   // F6: address field, page, note field
    QAction* focusAddressAction() const { return focusAddressAction_; } // Ctrl+L
    QAction* saveNoteAction() const { return saveNoteAction_; }       // Ctrl+Return in the note field
    QAction* exportAction() const { return exportAction_; }           // Exportieren …
    QAction* importAction() const { return importAction_; }           // Importieren …
    QAction* trashAction() const { return trashAction_; }             // Papierkorb …
    QAction* undoAction() const { return undoAction_; }               // Ctrl+Z: "Rückgängig: <step>"
    QAction* redoAction() const { return redoAction_; }               // Ctrl+Shift+Z: "Wiederholen: <step>"
    QList<QAction*> homeMenuActions() const;

    MyHomePageState* state() const { return state_; }
    QTabBar* tabBar() const { return tabBar_; }
    int currentTab() const;
    // Moves the tab controller (the posts tab uses it after opening a post).
    void animateToTab(int index);
    QLineEdit* addressField() const { return addressField_; }
    QPlainTextEdit* noteField() const { return noteField_; }
    QToolButton* sendButton() const { return sendButton_; }
    QToolButton* backButton() const { return backButton_; }
    QToolButton* forwardButton() const { return forwardButton_; }
    // "Zoom 120 %" beside the address (hidden at 100 %) with the zoom keys.
    ZoomButton* zoomButton() const { return zoomButton_; }
    // Find in the page (Ctrl+F in the browser tab).
    FindBar* findBar() const { return findBar_; }
    QToolButton* saveButton() const { return saveButton_; }
    QToolButton* menuButton() const { return menuButton_; }
    QMenu* homeMenu() const { return homeMenu_; }
    // "Zuletzt geöffnet" in the home menu (null without a recent-files list).
    QMenu* recentFilesMenu() const { return recentMenu_; }
    // Opens the home menu below its button, inside the window.
    void showHomeMenu();
    QProgressBar* progressBar() const { return progress_; }
    NotesTab* notesTab() const { return notesTab_; }
    // The web view with the side panel of its page's notes, the count
    // control and the quote action.
    PageNotesArea* pageNotes() const { return pageNotes_; }
    // The page of a tab that is made on demand (posts, site list); null when not shown.
    QWidget* transientPage() const { return transientPage_; }
    // The browser tab's start page (shown while no site is set).
    StartPage* startPage() const { return startPage_; }

Q_SIGNALS:
    void currentTabChanged(int index);
    void pageTitleChanged(const QString& title);

private:
    void createActions();
    void createBrowserKeys();
    void cycleFocus();
    void addRecentFilesMenu();
    void openSettings();
    QWidget* buildAppBar();
    QWidget* buildBrowserTab();
    void buildStartPage();
    void connectStartPage(StartPage* startPage);
    void showTab(int index);

    MyHomePageState* state_;
    QTabBar* tabBar_ = nullptr;
    QStackedWidget* pages_ = nullptr;
    QLineEdit* addressField_ = nullptr;
    QPlainTextEdit* noteField_ = nullptr;
    QToolButton* sendButton_ = nullptr;
    QToolButton* backButton_ = nullptr;
    QToolButton* forwardButton_ = nullptr;
    ZoomButton* zoomButton_ = nullptr;
    FindBar* findBar_ = nullptr;
    QToolButton* saveButton_ = nullptr;
    QToolButton* menuButton_ = nullptr;
    QMenu* homeMenu_ = nullptr;
    QMenu* recentMenu_ = nullptr;
    QAction* openAction_ = nullptr;
    QAction* saveAction_ = nullptr;
    QAction* saveAsAction_ = nullptr;
    QAction* updateAction_ = nullptr;
    QAction* setPassphraseAction_ = nullptr;
    QAction* removePassphraseAction_ = nullptr;
    QAction* settingsAction_ = nullptr;
    QAction* syncAction_ = nullptr;
    QAction* loadAction_ = nullptr;
    QAction* backAction_ = nullptr;
    QAction* forwardAction_ = nullptr;
    QAction* reloadAction_ = nullptr;
    QAction* focusNoteAction_ = nullptr;
    QAction* cycleFocusAction_ = nullptr;
    QAction* focusAddressAction_ = nullptr;
    QAction* saveNoteAction_ = nullptr;
    QAction* exportAction_ = nullptr;
    QAction* importAction_ = nullptr;
    QAction* trashAction_ = nullptr;
    QAction* undoAction_ = nullptr;
    QAction* redoAction_ = nullptr;
    std::unique_ptr<QtExportQuestion> exportQuestion_;
    NotesExchange* exchange_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QWidget* viewWidget_ = nullptr;
    QStackedWidget* viewStack_ = nullptr;
    StartPage* startPage_ = nullptr;
    DemoSiteLauncher* demoSite_ = nullptr;
    NotesTab* notesTab_ = nullptr;
    PageNotesArea* pageNotes_ = nullptr;
    QWidget* postsHolder_ = nullptr;
    QWidget* listHolder_ = nullptr;
    QPointer<QWidget> transientPage_;
};

} // namespace kestrova
