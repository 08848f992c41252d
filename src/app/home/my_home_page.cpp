/*
 * Builds the home screen, an app bar with menu and tab bar above a stack of four pages, and ties
 * its commands to the state object. Commands are QActions made first, because menu, buttons and
 * fields are then built around them. The tab bar leads: whatever changes the tab sets its index,
 * and its signal runs showTab(), which switches the stack. The browser and notes pages live as
 * long as the screen, while the posts and list pages are made on entering their tab and deleted on
 * leaving it. Start pages in two places share one demo site launcher.
 */
#include "app/home/my_home_page.h"

#include "app/exchange/export_dialog.h"
#include "app/exchange/notes_exchange.h"

#include "app/widgets/app_theme.h"
#include "app/widgets/icons.h"
#include "app/widgets/reading_looks.h"
#include "app/home/my_home_page_state.h"
#include "app/settings/sync_settings_section.h"
#include "app/settings/settings_dialog.h"
#include "app/notes/notes_tab.h"
#include "app/notes/notes_list_view.h"
#include "app/pagenotes/page_notes.h"
#include "app/pagenotes/page_notes_area.h"
#include "app/widgets/text_binding.h"
#include "app/browser/web_view_tab.h"
#include "app/posts/wp_posts_tab.h"
#include "app/browser/start_page.h"
#include "app/browser/find_bar.h"
#include "app/browser/zoom_button.h"
#include "app/home/demo_site_launcher.h"
#include "app/trash/trash_dialog.h"
#include "app/undo/note_changes.h"
#include "app/undo/undo_actions.h"

#include <QAction>
#include <QFileInfo>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMovie>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QShortcut>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace kestrova {

namespace {

// The values serve as tab bar index and as page index in pages_, so they must match the order of
// tabCaptions() and the order in which the constructor adds the pages. The tab keys and the
// wrap-around in createBrowserKeys() count on four tabs as well.
enum Tab { BrowserTab = 0, NotesTabIndex = 1, PostsTab = 2, ListTab = 3 };

// Makes a flat button with a hover colour and a focus frame. The callers give it a default action
// afterwards, which replaces the button's icon and tip with the action's; that is why they copy
// both, or at least the icon, into the action first.
QToolButton* iconButton(const QString& name, const QIcon& icon, const QColor& hover, const QString& tip)
{
    auto* b = new QToolButton();
    b->setObjectName(name);
    b->setIcon(icon);
    b->setIconSize(QSize(24, 24));
    b->setAutoRaise(true);
    b->setToolTip(tip);
    b->setCursor(Qt::PointingHandCursor);
    // A frame marks keyboard focus; it is there (transparent) all the time,
    // so the button keeps its size.
    const LookColors& c = AppTheme::colors();
    if (AppTheme::readingLook())
        b->setStyleSheet(QStringLiteral("QToolButton { padding: 2px; background: transparent; }"
                                        "QToolButton:hover { background: %1; }")
                             .arg(AppTheme::css(hover))
                         + readingLookFrame(c, QStringLiteral("QToolButton"), 16));
    else
        b->setStyleSheet(QStringLiteral("QToolButton { border: 2px solid transparent; padding: 2px; border-radius: 16px; }"
                                        "QToolButton:hover { background: %1; }"
                                        "QToolButton:focus { border-color: %2; }")
                             .arg(AppTheme::css(hover), AppTheme::css(c.focusMark)));
    return b;
}

} // namespace

QStringList MyHomePage::tabCaptions()
{
    return {tr("Browser .."), tr(".. my Notes (local file)"),
            tr(".. published, on Web."), tr("Notes + Comments")};
}

// The order here is the order in the menu. The pointers are filled by createActions(), which
// therefore has to run before buildAppBar() asks for this list.
QList<QAction*> MyHomePage::homeMenuActions() const
{
    return {undoAction_,   redoAction_,   openAction_,          saveAction_,   saveAsAction_, updateAction_,
            syncAction_, setPassphraseAction_, removePassphraseAction_, exportAction_, importAction_, trashAction_,
            settingsAction_};
}

void MyHomePage::openSettings()
{
    openSettingsDialog(
        this, state_->settings(), state_->services().network, [this](const Settings& s) { state_->applySettings(s); },
        [this](Keyring* keyring) {
            // The sync section is made only when the dialog asks for it, with the keyring the
            // dialog supplies. It is returned together with the call that saves it, so the dialog
            // needs no knowledge of the section's type.
            auto* section = new SyncSettingsSection(state_->currentFilePath(), state_->notesSync(), keyring,
                                                    state_->settings().configFile);
            return SettingsSection{section, [section]() { section->saveWithDialog(); }};
        });
}

// Runs before any widget of the screen exists. Handlers that need the tab bar, the fields or
// exchange_ therefore go through a lambda on `this`, which reads the member when the action fires
// and not while it is being connected.
void MyHomePage::createActions()
{
    // Every command of the screen, with its shortcut. Window-wide shortcuts
    // must not clash with the tabs' own (the notes tab: Ctrl+F, and Escape,
    // Delete and Return in its list; the posts tab: F5). Each action goes
    // straight to the part of the state that owns the command.
    auto make = [this](const QString& name, const QString& text, const QKeySequence& key) {
        auto* a = new QAction(text, this);
        a->setObjectName(name);
        a->setShortcut(key);
        a->setShortcutVisibleInContextMenu(true);
        // A shortcut works only for an action that belongs to a widget. Added to the whole screen,
        // with Qt's default context, it answers anywhere in the window.
        addAction(a);
        return a;
    };
    NotesSession* notes = state_->notes();
    BrowserState* browser = state_->browser();
    openAction_ = make(QStringLiteral("open_file"), tr("Öffnen"), QKeySequence(Qt::CTRL | Qt::Key_O));
    connect(openAction_, &QAction::triggered, notes, &NotesSession::openFile);
    saveAction_ = make(QStringLiteral("save"), tr("Text speichern / aktualisieren"),
                       QKeySequence(Qt::CTRL | Qt::Key_S));
    // The lambda drops the checked flag that triggered() carries, so saveTextToFile() runs with
    // its default argument. The save-as action below passes true instead.
    connect(saveAction_, &QAction::triggered, notes, [notes]() { notes->saveTextToFile(); });
    saveAsAction_ = make(QStringLiteral("save_as"), tr("Speichern unter"),
                         QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    connect(saveAsAction_, &QAction::triggered, notes, [notes]() { notes->saveTextToFile(true); });
    updateAction_ = make(QStringLiteral("update_display"), tr("Anzeige aktualisieren"),
                         QKeySequence(Qt::CTRL | Qt::Key_R));
    connect(updateAction_, &QAction::triggered, notes, &NotesSession::reloadFile);
    syncAction_ = make(QStringLiteral("sync_now"), tr("Jetzt synchronisieren"),
                       QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Y));
    connect(syncAction_, &QAction::triggered, state_->notesSync(), &NotesSyncSession::syncNow);
    setPassphraseAction_ =
        make(QStringLiteral("set_passphrase"), tr("Passphrase festlegen …"), QKeySequence());
    connect(setPassphraseAction_, &QAction::triggered, notes, &NotesSession::setPassphrase);
    removePassphraseAction_ =
        make(QStringLiteral("remove_passphrase"), tr("Passphrase entfernen"), QKeySequence());
    connect(removePassphraseAction_, &QAction::triggered, notes, &NotesSession::removePassphrase);
    settingsAction_ = make(QStringLiteral("settings"), tr("Einstellungen …"),
                           QKeySequence(Qt::CTRL | Qt::Key_Comma));
    connect(settingsAction_, &QAction::triggered, this, [this]() { openSettings(); });
    loadAction_ = make(QStringLiteral("load"), tr("Laden"), QKeySequence());
    connect(loadAction_, &QAction::triggered, browser, &BrowserState::loadUrl);
    backAction_ = make(QStringLiteral("back"), tr("Zurück"), QKeySequence(Qt::ALT | Qt::Key_Left));
    connect(backAction_, &QAction::triggered, browser, &BrowserState::goBack);
    focusAddressAction_ = make(QStringLiteral("focus_address"), tr("Web-Adresse eingeben"),
                               QKeySequence(Qt::CTRL | Qt::Key_L));
    connect(focusAddressAction_, &QAction::triggered, this, [this]() {
        tabBar_->setCurrentIndex(BrowserTab);
        addressField_->setFocus(Qt::ShortcutFocusReason);
        addressField_->selectAll();
    });
    createBrowserKeys();
    // Only in the note field (and on its button): elsewhere Ctrl+Return is free.
    saveNoteAction_ = make(QStringLiteral("save_note"), tr("Save to my Notes"),
                           QKeySequence(Qt::CTRL | Qt::Key_Return));
    connect(saveNoteAction_, &QAction::triggered, notes, [notes]() { notes->saveTextToFile(); });
    // Undoes the addAction() of `make`, which would have made the key window-wide.
    // buildBrowserTab() adds the action to the note field and to the tag field, and with the
    // widget context it fires only while a widget that holds it has the focus.
    removeAction(saveNoteAction_);
    saveNoteAction_->setShortcutContext(Qt::WidgetShortcut);
    exportAction_ = make(QStringLiteral("export_notes"), tr("Exportieren …"), QKeySequence());
    // exchange_ is still null at this point: the constructor creates it after the notes tab, whose
    // shown rows it needs. Naming it directly as the receiver would connect nothing.
    connect(exportAction_, &QAction::triggered, this, [this]() { exchange_->exportNotes(); });
    importAction_ = make(QStringLiteral("import_notes"), tr("Importieren …"), QKeySequence());
    connect(importAction_, &QAction::triggered, this, [this]() { exchange_->importNotes(); });
    trashAction_ = make(QStringLiteral("trash"), tr("Papierkorb …"), QKeySequence());
    connect(trashAction_, &QAction::triggered, this, [this, notes]() { TrashDialog::openFor(notes->changes(), this); });
    undoAction_ = makeUndoAction(notes->changes()->stack(), this);
    redoAction_ = makeRedoAction(notes->changes()->stack(), this);
    // These two come from their own factories and not from `make`, so they get the menu hint and
    // the place on the screen here.
    for (QAction* a : {undoAction_, redoAction_}) {
        a->setShortcutVisibleInContextMenu(true);
        addAction(a);
    }
}

// The browser's keys and the keys between the tabs. F5 reloads the page only
// while the browser tab is shown (the posts tab has its own F5); Ctrl+R stays
// the notes file's reload.
void MyHomePage::createBrowserKeys()
{
    // Unlike the helper in createActions(), this one leaves out the context menu hint: none of
    // these actions is in the home menu.
    auto make = [this](const QString& name, const QString& text, const QKeySequence& key) {
        auto* a = new QAction(text, this);
        a->setObjectName(name);
        a->setShortcut(key);
        addAction(a);
        return a;
    };
    BrowserState* browser = state_->browser();
    forwardAction_ = make(QStringLiteral("forward"), tr("Vor"), QKeySequence(Qt::ALT | Qt::Key_Right));
    connect(forwardAction_, &QAction::triggered, browser, &BrowserState::goForward);
    reloadAction_ = make(QStringLiteral("reload_page"), tr("Seite neu laden"), QKeySequence(Qt::Key_F5));
    connect(reloadAction_, &QAction::triggered, browser, &BrowserState::reload);
    removeAction(reloadAction_);   // added to the browser tab's page once it is built
    reloadAction_->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    focusNoteAction_ = make(QStringLiteral("focus_note"), tr("Zur Notiz"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N));
    connect(focusNoteAction_, &QAction::triggered, this, [this]() {
        tabBar_->setCurrentIndex(BrowserTab);
        noteField_->setFocus(Qt::ShortcutFocusReason);
    });
    cycleFocusAction_ = make(QStringLiteral("cycle_focus"), tr("Adresse, Seite, Notiz"), QKeySequence(Qt::Key_F6));
    connect(cycleFocusAction_, &QAction::triggered, this, &MyHomePage::cycleFocus);
    // Tab 0 gets the object name tab_1 and Ctrl+1, tab 3 gets tab_4 and Ctrl+4. The lambda copies
    // `tab`, as the loop variable is gone by the time a key is pressed.
    for (int tab = 0; tab < 4; ++tab) {
        QAction* a = make(QStringLiteral("tab_%1").arg(tab + 1), tabCaptions().value(tab), // untranslated: an object name
                          QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_1 + tab)));
        connect(a, &QAction::triggered, this, [this, tab]() { tabBar_->setCurrentIndex(tab); });
    }
    // The remainder wraps around at the end: from tab 3, (3 + 1) % 4 gives tab 0.
    QAction* next = make(QStringLiteral("next_tab"), tr("Nächster Tab"), QKeySequence(Qt::CTRL | Qt::Key_Tab));
    connect(next, &QAction::triggered, this, [this]() { tabBar_->setCurrentIndex((currentTab() + 1) % 4); });
    // Qt reports Tab with Shift held as Key_Backtab, hence that key here. Adding 3 is one step
    // back without a negative value: from tab 0, (0 + 3) % 4 gives 3, and from tab 2, (2 + 3) % 4
    // gives 1.
    QAction* previous = make(QStringLiteral("previous_tab"), tr("Voriger Tab"),
                             QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab));
    connect(previous, &QAction::triggered, this, [this]() { tabBar_->setCurrentIndex((currentTab() + 3) % 4); });
}

// F6: from the address field to the page, from the page to the note field,
// from anywhere else to the address field (in the browser tab).
void MyHomePage::cycleFocus()
{
    QWidget* focus = QApplication::focusWidget();
    // The focus may sit on a child widget inside the view and not on the view itself, so both
    // count as being on the page. Without a view this is false.
    const bool onPage = viewWidget_ && focus && (focus == viewWidget_ || viewWidget_->isAncestorOf(focus));
    if (currentTab() != BrowserTab) {
        tabBar_->setCurrentIndex(BrowserTab);
        // Forgetting the old focus sends a call from another tab to the last branch, the address
        // field, wherever the focus lands after the switch.
        focus = nullptr;
    }
    // The view can be missing, or hidden behind the start page. Then it is left out of the round
    // and the address field leads straight to the note field.
    if (focus == addressField_ && viewWidget_ && viewWidget_->isVisible()) {
        viewWidget_->setFocus(Qt::TabFocusReason);
    } else if (onPage || (focus == addressField_ && !(viewWidget_ && viewWidget_->isVisible()))) {
        noteField_->setFocus(Qt::TabFocusReason);
    } else {
        addressField_->setFocus(Qt::TabFocusReason);
        addressField_->selectAll();
    }
}

// "Zuletzt geöffnet": the notes files opened or saved last, read when the
// home menu opens.
void MyHomePage::addRecentFilesMenu()
{
    RecentFiles* recent = state_->services().recentFiles;
    // The service is optional; without it the menu gets no such entry and recentMenu_ isn't set
    // here.
    if (!recent)
        return;
    recentMenu_ = homeMenu_->addMenu(tr("Zuletzt geöffnet"));
    recentMenu_->setObjectName(QStringLiteral("recentFilesMenu"));
    // Filled when the home menu opens, not the submenu, because the entry must already be enabled
    // or greyed out when the user sees it. Clearing deletes the actions the submenu owns along
    // with their connections, so repeated opening doesn't pile them up.
    connect(homeMenu_, &QMenu::aboutToShow, this, [this, recent]() {
        recentMenu_->clear();
        const QStringList paths = recent->paths();
        for (const QString& path : paths) {
            // The file name comes first for reading, the full path after it tells files of the
            // same name apart. The handler keeps its own copy of the path.
            QAction* a = recentMenu_->addAction(QFileInfo(path).fileName() + QStringLiteral("  —  ") + path);
            connect(a, &QAction::triggered, state_->notes(), [notes = state_->notes(), path]() { notes->openPath(path); });
        }
        recentMenu_->setEnabled(!paths.isEmpty());
    });
}

void MyHomePage::showHomeMenu()
{
    // Right edge under the button's right edge, and never past the window.
    const QSize size = homeMenu_->sizeHint();
    // The x offset is negative when the menu is wider than the button: at widths of 200 and 40 it
    // is -160, which lines up the right edges.
    QPoint at = menuButton_->mapToGlobal(QPoint(menuButton_->width() - size.width(), menuButton_->height()));
    const QRect inside = window()->geometry();
    // QRect::right() is the last column inside, so 1 is added. For a window from 100 with width
    // 500, right() is 599, and a menu of 200 may start at 400 at most. The inner max keeps the
    // upper bound from falling below the lower, which std::clamp requires; a menu wider than the
    // window then starts at its left edge.
    at.setX(std::clamp(at.x(), inside.left(), std::max(inside.left(), inside.right() + 1 - size.width())));
    at.setY(std::clamp(at.y(), inside.top(), std::max(inside.top(), inside.bottom() + 1 - size.height())));
    homeMenu_->popup(at);
}

MyHomePage::MyHomePage(MyHomePageState* state, QWidget* parent)
    : QWidget(parent)
    , state_(state)
{
    setObjectName(QStringLiteral("homeFrame"));
    setAttribute(Qt::WA_StyledBackground, true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // First of the building steps: the app bar puts these actions into the menu and the browser
    // tab puts them on its buttons.
    createActions();
    // Each part is made with its parent, so that no finished tree of
    // widgets moves into a parent later (that costs a pass over all of it).
    layout->addWidget(buildAppBar());

    pages_ = new QStackedWidget(this);
    pages_->setObjectName(QStringLiteral("tabView"));
    // The pages are added in the order of the Tab values; a page put in between would shift the
    // ones that follow it against the tab bar.
    pages_->addWidget(buildBrowserTab());
    notesTab_ = new NotesTab(state_->notes(), state_->publisher(), state_->notesSync(), pages_);
    pages_->addWidget(notesTab_);
    notesTab_->listView()->setQuoteChanges(state_->pageNotes()->quoteChanges());
    exportQuestion_ = std::make_unique<QtExportQuestion>(this);
    // The exchange gets a function and not a list, so the rows are asked for at the moment of an
    // export and match what the notes tab shows then.
    exchange_ = new NotesExchange({state_->notes(), state_->services().fileDialogs, exportQuestion_.get(),
                                   [tab = notesTab_]() { return tab->shownRows(); }},
                                  this);
    connect(exchange_, &NotesExchange::message, state_, &MyHomePageState::showMessage);
    // An empty holder keeps index 2 for the posts page, and listHolder_ does the same with index
    // 3. showTab() puts the real page in and takes it out, so the indexes in the stack never move.
    postsHolder_ = new QWidget(pages_);
    postsHolder_->setLayout(new QVBoxLayout());
    postsHolder_->layout()->setContentsMargins(0, 0, 0, 0);
    pages_->addWidget(postsHolder_);
    listHolder_ = new QWidget(pages_);
    listHolder_->setLayout(new QVBoxLayout());
    listHolder_->layout()->setContentsMargins(0, 0, 0, 0);
    pages_->addWidget(listHolder_);
    layout->addWidget(pages_, 1);

    // Connected only now because adding the first tab already makes it current and emits this
    // signal, at a time when pages_ didn't exist. The stack starts on its first page, so both
    // agree without a call.
    connect(tabBar_, &QTabBar::currentChanged, this, &MyHomePage::showTab);

    // Keyboard order through the browser tab.
    QWidget* order[] = {addressField_, sendButton_, backButton_, forwardButton_, viewWidget_, noteField_, tagField_, saveButton_};
    QWidget* previous = nullptr;
    for (QWidget* w : order) {
        if (!w)
            continue;
        if (previous)
            setTabOrder(previous, w);
        previous = w;
    }
}

MyHomePage::~MyHomePage() = default;

QWidget* MyHomePage::buildAppBar()
{
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("appBar"));
    bar->setAttribute(Qt::WA_StyledBackground, true);
    auto* column = new QVBoxLayout(bar);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* toolbar = new QWidget(bar);
    // The row's vertical margins of 28 and 22 leave 40 of these 90 pixels for the logo and the
    // menu button.
    toolbar->setFixedHeight(90);
    auto* row = new QHBoxLayout(toolbar);
    // Room for the menu button with its focus frame.
    row->setContentsMargins(16, 28, 8, 22);
    auto* logo = new QLabel();
    logo->setObjectName(QStringLiteral("logo"));
    // The label doesn't take ownership of a movie set on it, so the movie gets the label as its
    // parent and goes with it.
    auto* movie = new QMovie(QStringLiteral(":/assets/images/logo.2.gif"), QByteArray(), logo);
    movie->setScaledSize(QSize(100, 20));
    logo->setMovie(movie);
    movie->start();
    row->addWidget(logo);
    row->addStretch(1);

    // With no current theme set, the fixed colour stands in for the theme's foreground.
    const QColor fg = AppTheme::current() ? AppTheme::current()->appBarForeground : QColor::fromRgba(0xFF7F02D8);
    menuButton_ = new QToolButton();
    menuButton_->setObjectName(QStringLiteral("homeMenuButton"));
    menuButton_->setIcon(icons::moreVert(fg));
    menuButton_->setIconSize(QSize(24, 24));
    menuButton_->setAutoRaise(true);
    menuButton_->setToolTip(tr("Show menu"));
    menuButton_->setAccessibleName(tr("Menü"));
    homeMenu_ = new QMenu(menuButton_);
    homeMenu_->setObjectName(QStringLiteral("homeMenu"));
    homeMenu_->addActions(homeMenuActions());
    addRecentFilesMenu();
    connect(menuButton_, &QToolButton::clicked, this, &MyHomePage::showHomeMenu);
    row->addWidget(menuButton_, 0, Qt::AlignVCenter);
    column->addWidget(toolbar);

    tabBar_ = new QTabBar(bar);
    tabBar_->setObjectName(QStringLiteral("homeTabs"));
    tabBar_->setExpanding(true);
    tabBar_->setUsesScrollButtons(false);
    tabBar_->setDrawBase(false);
    tabBar_->setElideMode(Qt::ElideRight);
    // Each caption's position becomes the tab's index, which showTab() compares with the Tab
    // values.
    for (const QString& caption : tabCaptions())
        tabBar_->addTab(caption);
    column->addWidget(tabBar_);
    return bar;
}

QWidget* MyHomePage::buildBrowserTab()
{
    auto* page = new QWidget(pages_);
    page->setObjectName(QStringLiteral("browserTab"));
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Address row.
    auto* addressRow = new QHBoxLayout();
    addressRow->setContentsMargins(4, 4, 8, 4);
    addressRow->setSpacing(0);
    addressField_ = new QLineEdit();
    addressField_->setObjectName(QStringLiteral("addressField"));
    addressField_->setPlaceholderText(tr("Web-Adresse eingeben"));
    addressField_->setToolTip(tr("Web-Adresse eingeben"));
    // The text is tied to a controller in the state, and showTab() hands the same controller to
    // the posts tab. The note field is bound in the same way to noteTextController.
    bindText(addressField_, &state_->addressController);
    addressField_->setAccessibleName(tr("Web-Adresse"));
    // Return goes through the action and so does the button, so both start the same load.
    connect(addressField_, &QLineEdit::returnPressed, loadAction_, &QAction::trigger);
    addressRow->addWidget(addressField_, 1);
    zoomButton_ = new ZoomButton(state_->pageZoom());
    addressRow->addWidget(zoomButton_);
    const LookColors& colors = AppTheme::colors();
    sendButton_ = iconButton(QStringLiteral("sendButton"), icons::send(colors.sendIcon), colors.sendHover,
                             tr("Laden"));
    // setDefaultAction() takes the icon from the action, so the action must have it before that
    // call or the button would lose its picture. The tip needs no copy here: an action without one
    // uses its text, which is "Laden" already.
    loadAction_->setIcon(sendButton_->icon());
    sendButton_->setDefaultAction(loadAction_);
    sendButton_->setAccessibleName(tr("Laden"));
    addressRow->addWidget(sendButton_);
    backButton_ = iconButton(QStringLiteral("backButton"), icons::send(colors.backIcon, true), colors.backHover,
                             tr("Zurück (Alt+Links)"));
    backAction_->setIcon(backButton_->icon());
    // The action's own text is just "Zurück"; without this line the tip naming the key would be
    // lost with setDefaultAction().
    backAction_->setToolTip(backButton_->toolTip());
    backButton_->setDefaultAction(backAction_);
    backButton_->setAccessibleName(tr("Zurück"));
    addressRow->addWidget(backButton_);
    forwardButton_ = iconButton(QStringLiteral("forwardButton"), icons::send(FixedColors::backIcon()),
                                FixedColors::backHover(), tr("Vor (Alt+Rechts)"));
    forwardAction_->setIcon(forwardButton_->icon());
    forwardAction_->setToolTip(forwardButton_->toolTip());
    forwardButton_->setDefaultAction(forwardAction_);
    forwardButton_->setAccessibleName(tr("Vor"));
    addressRow->addWidget(forwardButton_);
    column->addLayout(addressRow);
    // Made before the end of this method needs its key actions, and hidden until it is wanted.
    findBar_ = new FindBar(state_->browser());
    findBar_->hide();
    column->addWidget(findBar_);

    progress_ = new QProgressBar();
    progress_->setObjectName(QStringLiteral("loadProgress"));
    progress_->setRange(0, 100);
    progress_->setTextVisible(false);
    progress_->setFixedHeight(2);
    progress_->setStyleSheet(QStringLiteral("QProgressBar { border: none; background: transparent; }"
                                            "QProgressBar::chunk { background: %1; }")
                                 .arg(AppTheme::css(colors.saveButton)));
    // Its place stays while it is hidden: a page that loads never changes
    // the web view's size (each change makes the engine lay out and draw
    // the page anew).
    QSizePolicy keepPlace = progress_->sizePolicy();
    keepPlace.setRetainSizeWhenHidden(true);
    progress_->setSizePolicy(keepPlace);
    progress_->hide();
    column->addWidget(progress_);

    // Web view and note row share the rest 8:2.
    auto* viewHolder = new QWidget(page);
    viewHolder->setObjectName(QStringLiteral("webViewArea"));
    auto* viewLayout = new QVBoxLayout(viewHolder);
    viewLayout->setContentsMargins(0, 0, 0, 0);
    viewStack_ = new QStackedWidget(viewHolder);
    viewLayout->addWidget(viewStack_);
    // Without a controller viewWidget_ stays null, and the code that uses it, such as cycleFocus()
    // and the tab order, tests for that.
    if (WebViewController* c = state_->webViewController())
        viewWidget_ = c->view();
    // The web view with the notes of its page beside it (the area stays
    // empty without a view).
    pageNotes_ = new PageNotesArea(PageNotesParts{state_->pageNotes(), state_->notesStore(), state_->notes(),
                                                  state_->publisher(), state_->webViewController()},
                                   viewWidget_, this, viewStack_);
    // Must be the first page of viewStack_: buildStartPage() returns to index 0 when the start
    // page is to give way.
    viewStack_->addWidget(pageNotes_);
    buildStartPage();
    connect(state_->browser(), &BrowserState::loadProgress, this, [this](int percent) {
        progress_->setValue(percent);
        // 99 percent still shows the bar, 100 hides it. A new load that reports a lower value
        // brings it back.
        progress_->setVisible(percent < 100);
    });
    connect(state_->browser(), &BrowserState::titleChanged, this, &MyHomePage::pageTitleChanged);
    connect(state_, &MyHomePageState::browserTabRequested, this, [this]() { animateToTab(BrowserTab); });
    // Height the window lacks is taken from the note row first.
    viewHolder->setMinimumHeight(160);
    column->addWidget(viewHolder, 8);

    auto* noteRow = new QWidget(page);
    auto* noteLayout = new QHBoxLayout(noteRow);
    noteLayout->setContentsMargins(4, 4, 4, 4);
    noteLayout->setSpacing(4);
    noteField_ = new QPlainTextEdit();
    noteField_->setObjectName(QStringLiteral("noteField"));
    noteField_->setPlaceholderText(tr("Gib hier deinen Text ein"));
    noteField_->setToolTip(tr("Gib hier deinen Text ein"));
    // Without this the Tab key would insert a tab character, and the keyboard order set in the
    // constructor would stop at this field.
    noteField_->setTabChangesFocus(true);
    bindText(noteField_, &state_->noteTextController);
    // Both heights follow the field's font: at a line spacing of 20 the maximum is 6 * 20 + 16 =
    // 136 pixels and the minimum 2 * 20 + 16 = 56.
    const QFontMetrics fm(noteField_->font());
    noteField_->setMaximumHeight(fm.lineSpacing() * 6 + 16);
    noteField_->setMinimumHeight(fm.lineSpacing() * 2 + 16);
    noteField_->setAccessibleName(tr("Notiz"));
    // Together with the same call for the tag field below, this brings back the shortcut that
    // createActions() took off the screen, now limited to these places.
    noteField_->addAction(saveNoteAction_);
    // The note field with its tag line below it.
    auto* noteColumn = new QVBoxLayout();
    noteColumn->setSpacing(2);
    noteColumn->addWidget(noteField_, 1);
    auto* tagRow = new QHBoxLayout();
    auto* tagLabel = new QLabel(tr("Schlagwörter:"));
    tagField_ = new QLineEdit();
    tagField_->setObjectName(QStringLiteral("tagField"));
    tagField_->setPlaceholderText(tr("z. B. reise, arbeit"));
    tagField_->setToolTip(tr("Schlagwörter der Notiz, durch Leerzeichen oder Kommas getrennt"));
    tagField_->setAccessibleName(tr("Schlagwörter"));
    tagField_->addAction(saveNoteAction_);
    tagLabel->setBuddy(tagField_);
    bindText(tagField_, &state_->tagTextController);
    tagRow->addWidget(tagLabel);
    tagRow->addWidget(tagField_, 1);
    noteColumn->addLayout(tagRow);
    noteLayout->addLayout(noteColumn, 1);
    // The area was built further up, before the note field existed, so it receives the field here.
    // Its count button sits in the note row although the area owns the view's side.
    pageNotes_->setNoteField(noteField_);
    noteLayout->addWidget(pageNotes_->countButton(), 0, Qt::AlignVCenter);
    saveButton_ = new QToolButton();
    saveButton_->setObjectName(QStringLiteral("saveButton"));
    saveButton_->setText(tr("Save to my Notes"));
    saveButton_->setIcon(icons::save(colors.saveButton));
    saveButton_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    saveButton_->setAutoRaise(true);
    saveButton_->setCursor(Qt::PointingHandCursor);
    if (AppTheme::readingLook())
        saveButton_->setStyleSheet(QStringLiteral("QToolButton { color: %1; padding: 4px; }"
                                                  "QToolButton:hover { background: %2; }")
                                       .arg(AppTheme::css(colors.saveButton), AppTheme::css(colors.sendHover))
                                   + readingLookFrame(colors, QStringLiteral("QToolButton")));
    else
        saveButton_->setStyleSheet(QStringLiteral("QToolButton { color: %1; border: 2px solid transparent; "
                                                  "border-radius: 4px; padding: 4px; }"
                                                  "QToolButton:hover { background: rgba(33,150,243,20); }"
                                                  "QToolButton:focus { border-color: %2; }")
                                       .arg(AppTheme::css(colors.saveButton), AppTheme::css(colors.focusMark)));
    // As with the address row, icon and tip go to the action before it becomes the button's
    // default.
    saveNoteAction_->setIcon(saveButton_->icon());
    saveNoteAction_->setToolTip(tr("Save to my Notes (Strg+Eingabe)"));
    saveButton_->setDefaultAction(saveNoteAction_);
    // A tool button normally takes the focus from the Tab key only; this lets a click give it as
    // well.
    saveButton_->setFocusPolicy(Qt::StrongFocus);
    noteLayout->addWidget(saveButton_, 0, Qt::AlignVCenter);
    column->addWidget(noteRow, 2);
    // Gives the reload action its new home. With its widget-and-children context, F5 reaches it
    // only while the focus is inside this page, which leaves the posts tab's own F5 free.
    page->addAction(reloadAction_);
    // The browser's own keys: zoom and find in the page (the notes tab has
    // its own Ctrl+F).
    page->addActions(zoomButton_->keyActions());
    page->addActions(findBar_->keyActions());
    return page;
}

// Without a site the view's place shows the start page, until a page loads.
void MyHomePage::buildStartPage()
{
    startPage_ = new StartPage();
    viewStack_->addWidget(startPage_);
    // One function serves the first state and the later changes. The start page's index is looked
    // up, while the web view's area is known to be page 0.
    auto follow = [this](bool shown) {
        viewStack_->setCurrentIndex(shown ? viewStack_->indexOf(startPage_) : 0);
    };
    // The signal reports changes only, so the state that holds now is applied by hand.
    follow(state_->browser()->startPageShown());
    connect(state_->browser(), &BrowserState::startPageShownChanged, this, follow);
    connectStartPage(startPage_);
}

// The start page's two ways on, for the browser tab's and the list tab's.
void MyHomePage::connectStartPage(StartPage* startPage)
{
    connect(startPage, &StartPage::settingsRequested, this, [this]() { openSettings(); });
    connect(startPage, &StartPage::demoRequested, this, [this, startPage]() {
        // The launcher is made at the first request and then shared by both start pages. The
        // connections in this block are thereby made once; made on each click, a single start
        // would apply the settings several times over.
        if (!demoSite_) {
            demoSite_ = new DemoSiteLauncher(this);
            connect(demoSite_, &DemoSiteLauncher::started, this,
                    [this](const QString& url, const QString& key, const QString& user, const QString& password) {
                        // Works on a copy, so everything apart from the site's address, its access
                        // data and the source entry stays as it was when the settings are applied.
                        Settings s = state_->settings();
                        s.siteBaseUrl = url;
                        s.submissionKey = key;
                        s.wpUser = user;
                        s.appPassword = password;
                        s.sources.insert(QStringLiteral("site/baseUrl"), tr("Demo-Seite dieses Laufs"));
                        startPage_->setStatus(QString());
                        state_->applySettings(s);
                        // The list tab's offer gives way to the site's list.
                        if (currentTab() == ListTab)
                            showTab(ListTab);
                    });
            connect(demoSite_, &DemoSiteLauncher::failed, startPage_, &StartPage::setStatus);
        }
        // The permanent start page is connected above. The list tab's page is a new object on each
        // visit and needs its own connection, while the unique flag stops further clicks on the
        // same page from adding more. Qt drops the connection when the page is deleted.
        if (startPage != startPage_)
            connect(demoSite_, &DemoSiteLauncher::failed, startPage, &StartPage::setStatus, Qt::UniqueConnection);
        startPage->setStatus(tr("Die Demo-Seite startet …"));
        demoSite_->start(DemoSiteLauncher::findProgram(), DemoSiteLauncher::defaultDataDir());
    });
}

int MyHomePage::currentTab() const
{
    return tabBar_->currentIndex();
}

void MyHomePage::animateToTab(int index)
{
    // Goes through the tab bar, so showTab() follows from its signal. Asking for the tab already
    // shown does nothing.
    tabBar_->setCurrentIndex(index);
}

// Takes down the page made for the previous tab, makes the one the new tab needs and only then
// switches. It can also be called for the tab already shown, which rebuilds that tab's page.
void MyHomePage::showTab(int index)
{
    // Pages made on demand leave with their tab. They go once control is
    // back in the event loop: the tab change may come from one of their own
    // handlers (the posts tab moves to the browser tab after opening a post).
    if (transientPage_) {
        // Taken out of the layout at once although deletion waits: when the same tab is rebuilt,
        // old and new page have the same holder and would otherwise share its space for a moment.
        if (QWidget* holder = transientPage_->parentWidget())
            holder->layout()->removeWidget(transientPage_);
        transientPage_->hide();
        transientPage_->deleteLater();
        // Tabs without a page of this kind leave the pointer null, so the next change has nothing
        // to take down.
        transientPage_ = nullptr;
    }
    if (index == PostsTab) {
        WpPostsTab::Deps deps;
        deps.addressController = &state_->addressController;
        deps.noteTextController = &state_->noteTextController;
        deps.onOpenInBrowser = [browser = state_->browser()](const QString& address) {
            return browser->onOpenInBrowser(address);
        };
        deps.moveToTab = [this](int tab) { animateToTab(tab); };
        deps.network = state_->services().network;
        // Read on each visit, so changed settings reach the posts tab the next time it is entered.
        deps.settings = state_->settings();
        transientPage_ = new WpPostsTab(deps);
        postsHolder_->layout()->addWidget(transientPage_);
    } else if (index == ListTab) {
        const Settings& settings = state_->settings();
        if (settings.hasSite()) {
            transientPage_ = new WebViewTab(settings.listUrl(), settings.postIndexUrl(), state_->services().webViewFactory);
        } else {
            // Without a site there is no list to show: the start page's offer.
            auto* offer = new StartPage();
            offer->setObjectName(QStringLiteral("listStartPage"));
            // Gives this offer the same two ways on as the browser tab's start page, including the
            // shared launcher.
            connectStartPage(offer);
            transientPage_ = offer;
        }
        listHolder_->layout()->addWidget(transientPage_);
    }
    // Comes after the holder is filled, so the stack doesn't turn to an empty page. The signal is
    // last, and its listeners find the new page already in place.
    pages_->setCurrentIndex(index);
    Q_EMIT currentTabChanged(index);
}

} // namespace kestrova
