#include "app/home/main_window.h"

#include "app/widgets/app_theme.h"
#include "app/widgets/message_bar_widget.h"
#include "app/home/my_home_page.h"
#include "app/home/platform_registration.h"

#include "app/services/qt_services.h"
#include "core/config/debug_log.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QGuiApplication>
#include <QPropertyAnimation>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace kestrova {

MainWindow::MainWindow(const Settings& settings, QtPlatform& platform, QWidget* parent)
    : QMainWindow(parent)
    , clock_(std::make_unique<SystemClock>())
{
    setWindowTitle(QString::fromLatin1(kApplicationTitle));
    // Room for the app bar, the address row, some page and the note row;
    // never more than the screen has (a large scale factor leaves few
    // logical pixels).
    const QSize fit = fittingSize(QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry()
                                                                    : QRect());
    setMinimumSize(QSize(480, 520).boundedTo(fit));
    resize(QSize(1100, 820).boundedTo(fit));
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
    unsavedChangesPrompt_ = std::make_unique<QtUnsavedChangesPrompt>(this);
    services.unsavedChangesPrompt = unsavedChangesPrompt_.get();
    services.network = network_;
    recentFiles_ = std::make_unique<RecentFiles>(defaultRecentFilesList());
    services.recentFiles = recentFiles_.get();
    siteZoom_ = std::make_unique<SiteZoom>(defaultSiteZoomFile());
    services.siteZoom = siteZoom_.get();

    // The message bar lives in the window and needs its central widget as parent;
    // the state is told about it before anything can show a message.
    state_ = new MyHomePageState(settings, services, this);
    state_->initState();
    // The home screen is built in its place in the window: moving a finished
    // tree of widgets into a parent costs a pass over every one of them.
    QWidget* central = AppTheme::buildScaffoldWithBackground(nullptr);
    setCentralWidget(central);
    home_ = new MyHomePage(state_, central);
    central->layout()->addWidget(home_);
    messageBar_ = new MessageBarWidget(central);
    state_->setMessageBar(messageBar_);

    connect(home_, &MyHomePage::pageTitleChanged, this, [this](const QString& title) {
        pageTitle_ = title;
        updateTitle();
    });
    NotesSession* notes = state_->notes();
    connect(notes, &NotesSession::currentFileChanged, this, &MainWindow::updateTitle);
    connect(notes, &NotesSession::unsavedChangesChanged, this, &MainWindow::updateTitle);
}

// Defined here because the header only declares the types the unique_ptrs hold. Those members go
// before QObject deletes the children, so the destructors of state_ and home_ must not use the
// clock or the prompts.
MainWindow::~MainWindow() = default;

QSize MainWindow::fittingSize(const QRect& available)
{
    if (!available.isValid())
        return QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    // The window manager's frame and title bar lie outside the window.
    constexpr int kFrame = 8;
    constexpr int kTitleBar = 40;
    return QSize(std::max(1, available.width() - kFrame), std::max(1, available.height() - kTitleBar));
}

// With "/tmp/a.txt", page title "News" and unsaved changes this gives "a.txt* – News –
// Kestrova-App". Without a path `unsaved` has no effect, since the star belongs to the file name.
QString MainWindow::titleFor(const QString& pageTitle, const QString& filePath, bool unsaved)
{
    QStringList parts;
    if (!filePath.isEmpty())
        parts << QFileInfo(filePath).fileName() + (unsaved ? QStringLiteral("*") : QString());
    if (!pageTitle.isEmpty())
        parts << pageTitle;
    parts << QString::fromLatin1(kApplicationTitle);
    return parts.join(QStringLiteral(" – "));
}

void MainWindow::updateTitle()
{
    NotesSession* notes = state_->notes();
    setWindowTitle(titleFor(pageTitle_, notes->currentFilePath().value_or(QString()), notes->hasUnsavedChanges()));
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    NotesSession* notes = state_->notes();
    if (!closeSettled_ && (notes->hasUnsavedChanges() || notes->hasUnsavedNote())) {
        // Asked (and perhaps saved) after this event; the window closes again
        // once the changes are settled.
        event->ignore();
        notes->settleUnsavedChanges([this]() {
            closeSettled_ = true;
            QTimer::singleShot(0, this, &QWidget::close);
        });
        return;
    }
    if (!syncSettled_ && state_->notesSync()->syncDue()) {
        event->ignore();
        syncBeforeClosing();
        return;
    }
    QMainWindow::closeEvent(event);
}

void MainWindow::syncBeforeClosing()
{
    if (quitSync_)
        return; // already under way
    NotesSyncSession* sync = state_->notesSync();
    auto closeNow = [this]() {
        if (syncSettled_)
            return;
        syncSettled_ = true;
        QTimer::singleShot(0, this, &QWidget::close);
    };
    connect(sync, &NotesSyncSession::finished, this, closeNow);
    QTimer::singleShot(kQuitSyncMs, this, closeNow);
    quitSync_ = new QLabel(tr("Die Notizen werden vor dem Beenden synchronisiert (höchstens %1 Sekunden) …")
                               .arg(kQuitSyncMs / 1000),
                           centralWidget());
    quitSync_->setObjectName(QStringLiteral("quitSyncNotice"));
    quitSync_->setAlignment(Qt::AlignCenter);
    quitSync_->setAutoFillBackground(true);
    quitSync_->setGeometry(0, 0, centralWidget()->width(), quitSync_->sizeHint().height() * 2);
    quitSync_->show();
    debugLog(QStringLiteral("Synchronisation vor dem Beenden"));
    sync->syncNow();
    if (!sync->running())
        closeNow(); // nothing could start (no link, no password): the next start syncs
}

QString MainWindow::quitSyncText() const
{
    return quitSync_ ? quitSync_->text() : QString();
}

bool MainWindow::saveBeforeSessionEnds()
{
    NotesSession* notes = state_->notes();
    // What the note field holds is kept as a note of the page shown.
    notes->addUnsavedNoteNow(pageTitle_.isEmpty() ? std::nullopt : std::optional<QString>(pageTitle_));
    if (!notes->hasUnsavedChanges())
        return true;
    if (!notes->currentFilePath() || notes->currentFileUnreadable()) {
        debugLog(QStringLiteral("Ungespeicherte Notizen: keine lesbare Notizdatei zum Speichern."));
        return false;
    }
    // The session ends once this returns: the write is waited for here.
    QFuture<NotesSession::StorageOutcome> saved = notes->saveNotes(*notes->currentFilePath());
    QEventLoop loop;
    QFutureWatcher<NotesSession::StorageOutcome> watcher;
    connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
    watcher.setFuture(saved);
    if (!saved.isFinished())
        loop.exec();
    return saved.result().ok;
}

void MainWindow::crossFade(int ms)
{
    if (!isVisible())
        return;
    // A picture of the present look covers the window and fades out, so the caller changes the
    // look after this call. The label owns effect and animation; deleting it frees all three.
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
