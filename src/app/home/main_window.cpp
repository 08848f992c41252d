#include "app/home/main_window.h"

#include "app/widgets/app_theme.h"
#include "app/widgets/message_bar_widget.h"
#include "app/home/my_home_page.h"
#include "app/home/platform_registration.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QPropertyAnimation>

namespace kestrova {

MainWindow::MainWindow(const Settings& settings, QtPlatform& platform, QWidget* parent)
    : QMainWindow(parent)
    , clock_(std::make_unique<SystemClock>())
{
    setWindowTitle(QString::fromLatin1(kApplicationTitle));
    resize(1100, 820);
    // Room for the app bar, the address row, some page and the note row.
    setMinimumSize(480, 520);
    network_ = new QNetworkAccessManager(this);

    HomeServices services;
    if (platform.fileDialogs) {
        platform.fileDialogs->setParentWindow(this);
        services.fileDialogs = platform.fileDialogs.get();
    }
    services.documentsDirectory = platform.documentsDirectory.get();
    services.urlLauncher = platform.urlLauncher.get();
    services.webViewFactory = platform.webViewFactory.get();
    services.clock = clock_.get();
    keyring_ = makeDesktopKeyring();
    passphrasePrompt_ = std::make_unique<QtPassphrasePrompt>(this, keyring_.get());
    services.passphrasePrompt = passphrasePrompt_.get();
    services.network = network_;

    // The message bar lives in the window and needs its central widget as parent;
    // the state is told about it before anything can show a message.
    state_ = new MyHomePageState(settings, services, this);
    state_->initState();
    home_ = new MyHomePage(state_);
    QWidget* central = AppTheme::buildScaffoldWithBackground(home_);
    setCentralWidget(central);
    messageBar_ = new MessageBarWidget(central);
    state_->setMessageBar(messageBar_);

    connect(home_, &MyHomePage::pageTitleChanged, this, [this](const QString& title) {
        setWindowTitle(title.isEmpty() ? QString::fromLatin1(kApplicationTitle)
                                       : title + QStringLiteral(" – ") + QString::fromLatin1(kApplicationTitle));
    });
}

MainWindow::~MainWindow() = default;

void MainWindow::crossFade(int ms)
{
    if (!isVisible())
        return;
    auto* shot = new QLabel(this);
    shot->setPixmap(grab());
    shot->setGeometry(rect());
    auto* effect = new QGraphicsOpacityEffect(shot);
    shot->setGraphicsEffect(effect);
    shot->show();
    auto* fade = new QPropertyAnimation(effect, "opacity", shot);
    fade->setDuration(ms);
    fade->setStartValue(1.0);
    fade->setEndValue(0.0);
    connect(fade, &QPropertyAnimation::finished, shot, &QObject::deleteLater);
    fade->start();
}

} // namespace kestrova
