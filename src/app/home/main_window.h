#pragma once
// The one main window: the home screen in the white window background, with
// the message bar at the bottom. Closing it ends the program.
#include "app/home/my_home_page_state.h"
#include "core/config/keyring.h"

#include <QMainWindow>
#include <memory>

class QNetworkAccessManager;

namespace kestrova {

class MessageBarWidget;
class MyHomePage;
struct QtPlatform;
class SystemClock;
class QtPassphrasePrompt;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    static constexpr const char* kApplicationTitle = "Kestrova-App";

    MainWindow(const Settings& settings, QtPlatform& platform, QWidget* parent = nullptr);
    ~MainWindow() override;

    MyHomePageState* state() const { return state_; }
    MyHomePage* homePage() const { return home_; }
    MessageBarWidget* messageBar() const { return messageBar_; }

    // Fades from the window as it looks now to its new look over `ms`.
    void crossFade(int ms);

private:
    std::unique_ptr<SystemClock> clock_;
    std::unique_ptr<Keyring> keyring_;   // before the prompt that uses it
    std::unique_ptr<QtPassphrasePrompt> passphrasePrompt_;
    QNetworkAccessManager* network_ = nullptr;
    MessageBarWidget* messageBar_ = nullptr;
    MyHomePageState* state_ = nullptr;
    MyHomePage* home_ = nullptr;
};

} // namespace kestrova
