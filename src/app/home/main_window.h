#pragma once
// The one main window: the home screen in the white window background, with
// the message bar at the bottom. Closing it ends the program.
//
// Its title names the page shown and the notes file, with "*" after the
// file's name while the list has unsaved changes. Closing it with unsaved
// changes or a note not yet saved asks first
// (NotesSession::settleUnsavedChanges): the window stays open when the
// answer is "Abbrechen" or when the save fails. With a sync of the notes
// file due (a save waits for its sync), the window syncs before it closes,
// for at most kQuitSyncMs, and says so; what it cannot send then goes with
// the first sync of the next start.
#include "app/home/my_home_page_state.h"
#include "core/config/keyring.h"
#include "core/config/site_zoom.h"

#include <QMainWindow>
#include <memory>

class QLabel;
class QNetworkAccessManager;

namespace kestrova {

class MessageBarWidget;
class MyHomePage;
struct QtPlatform;
class SystemClock;
class QtPassphrasePrompt;
class QtUnsavedChangesPrompt;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    static constexpr const char* kApplicationTitle = "Kestrova-App";
    static constexpr int kQuitSyncMs = 10000;

    MainWindow(const Settings& settings, QtPlatform& platform, QWidget* parent = nullptr);
    ~MainWindow() override;

    MyHomePageState* state() const { return state_; }
    MyHomePage* homePage() const { return home_; }
    MessageBarWidget* messageBar() const { return messageBar_; }

    // Fades from the window as it looks now to its new look over `ms`.
    void crossFade(int ms);

    // The session ends (the desktop session manager asks the app to save
    // its data): a note not yet saved becomes an entry and unsaved changes
    // are written to the current file without a question, waiting for the
    // write. False when that failed or there was
    // no readable file to write to.
    bool saveBeforeSessionEnds();

    // The largest window, without its frame, that fits into a screen's
    // `available` area (unbounded for an invalid area).
    static QSize fittingSize(const QRect& available);

    // The line the window shows while it syncs before closing; empty otherwise.
    QString quitSyncText() const;

    // "<file name>[*] – <page title> – Kestrova-App", parts left out when empty.
    static QString titleFor(const QString& pageTitle, const QString& filePath, bool unsaved);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void updateTitle();
    void syncBeforeClosing();

    std::unique_ptr<SystemClock> clock_;
    std::unique_ptr<Keyring> keyring_;   // before the prompt that uses it
    std::unique_ptr<RecentFiles> recentFiles_;
    std::unique_ptr<SiteZoom> siteZoom_;
    std::unique_ptr<QtPassphrasePrompt> passphrasePrompt_;
    std::unique_ptr<QtUnsavedChangesPrompt> unsavedChangesPrompt_;
    QNetworkAccessManager* network_ = nullptr;
    MessageBarWidget* messageBar_ = nullptr;
    MyHomePageState* state_ = nullptr;
    MyHomePage* home_ = nullptr;
    QString pageTitle_;
    bool closeSettled_ = false; // unsaved changes were saved or dropped on purpose
    bool syncSettled_ = false;  // the sync before closing ended or ran out of time
    QLabel* quitSync_ = nullptr;
};

} // namespace kestrova
