/*
 * Builds the home screen over a shared state object: an app bar with menu and tab bar on top, a
 * stack of four pages below. Fields, buttons, shortcuts and menu entries call operations of the
 * state, which does the loading and saving. Tab changes meet in the tab bar, whose signal runs
 * showTab. The browser and notes pages stay for the life of the window, while the posts and list
 * pages are built on entry and dropped on leaving. The state has to set up its web view before the
 * constructor runs, since the browser page asks for it just once.
 */
#include "app/my_home_page.h"

#include "app/app_theme.h"
#include "app/icons.h"
#include "app/my_home_page_state.h"
#include "app/settings_dialog.h"
#include "app/notes_tab.h"
#include "app/services/qt_web_view.h"
#include "app/text_binding.h"
#include "app/web_view_tab.h"
#include "app/wp_posts_tab.h"

#include <QAction>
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

namespace kestrova {

namespace {

// The values index both the tab bar and the page stack, so the captions in tabCaptions and the
// addWidget calls in the constructor have to keep this order.
enum Tab { BrowserTab = 0, NotesTabIndex = 1, PostsTab = 2, ListTab = 3 };

// The button is made without a parent; the layout it is added to adopts it. A 24 pixel icon with 4
// pixels of padding on both sides gives a 32 pixel square, and the radius of 16 is half of that,
// which turns the hover background into a circle.
QToolButton* iconButton(const QString& name, const QIcon& icon, const QColor& hover, const QString& tip)
{
    auto* b = new QToolButton();
    b->setObjectName(name);
    b->setIcon(icon);
    b->setIconSize(QSize(24, 24));
    b->setAutoRaise(true);
    b->setToolTip(tip);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 4px; border-radius: 16px; }"
                                    "QToolButton:hover { background: %1; }")
                         .arg(AppTheme::css(hover)));
    return b;
}

} // namespace

QStringList MyHomePage::tabCaptions()
{
    return {QStringLiteral("Browser .."), QStringLiteral(".. my Notes (local file)"),
            QStringLiteral(".. published, on Web."), QStringLiteral("Notes + Comments")};
}

// The first string is shown, the second is the key the menu handler dispatches on. Apart from
// "settings", a key takes effect only if MyHomePageState::onHomeMenuSelected compares for the same
// spelling; others are ignored without a message.
QList<MyHomePage::MenuItem> MyHomePage::menuItems()
{
    return {{QStringLiteral("Öffnen"), QStringLiteral("open_file")},
            {QStringLiteral("Text speichern / aktualisieren"), QStringLiteral("save")},
            {QStringLiteral("Speichern unter"), QStringLiteral("save_as")},
            {QStringLiteral("Anzeige aktualisieren"), QStringLiteral("update_display")},
            {QStringLiteral("Passphrase festlegen …"), QStringLiteral("set_passphrase")},
            {QStringLiteral("Passphrase entfernen"), QStringLiteral("remove_passphrase")},
            {QStringLiteral("Einstellungen …"), QStringLiteral("settings")}};
}

// The state is borrowed, not owned, and has to outlive this widget because the handlers below call
// it through the stored pointer.
MyHomePage::MyHomePage(MyHomePageState* state, QWidget* parent)
    : QWidget(parent)
    , state_(state)
{
    setObjectName(QStringLiteral("homeFrame"));
    // A QWidget subclass paints a style sheet background only with this attribute set.
    setAttribute(Qt::WA_StyledBackground, true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildAppBar());

    pages_ = new QStackedWidget();
    pages_->setObjectName(QStringLiteral("tabView"));
    pages_->addWidget(buildBrowserTab());
    notesTab_ = new NotesTab(state_);
    pages_->addWidget(notesTab_);
    // Just empty holders go into the stack for the two on-demand tabs. They keep the stack indexes
    // fixed while showTab fills and empties them.
    postsHolder_ = new QWidget();
    postsHolder_->setLayout(new QVBoxLayout());
    postsHolder_->layout()->setContentsMargins(0, 0, 0, 0);
    pages_->addWidget(postsHolder_);
    listHolder_ = new QWidget();
    listHolder_->setLayout(new QVBoxLayout());
    listHolder_->layout()->setContentsMargins(0, 0, 0, 0);
    pages_->addWidget(listHolder_);
    layout->addWidget(pages_, 1);

    // Connected only now: adding the first tab makes QTabBar emit currentChanged, and showTab
    // would then have run with pages_ not yet created. Bar and stack both start at index 0, so no
    // first call is needed.
    connect(tabBar_, &QTabBar::currentChanged, this, &MyHomePage::showTab);

    // Desktop conveniences.
    auto* focusAddress = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_L), this);
    connect(focusAddress, &QShortcut::activated, this, [this]() {
        // The tab comes first so that the address field is on the visible page when it takes the
        // focus. Selecting all lets typing replace the old address.
        tabBar_->setCurrentIndex(BrowserTab);
        addressField_->setFocus();
        addressField_->selectAll();
    });
    auto* back = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Left), this);
    connect(back, &QShortcut::activated, this, [this]() { state_->goBack(); });
}

MyHomePage::~MyHomePage() = default;

QWidget* MyHomePage::buildAppBar()
{
    auto* bar = new QWidget();
    bar->setObjectName(QStringLiteral("appBar"));
    bar->setAttribute(Qt::WA_StyledBackground, true);
    auto* column = new QVBoxLayout(bar);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* toolbar = new QWidget();
    toolbar->setFixedHeight(90);
    auto* row = new QHBoxLayout(toolbar);
    // Of the height of 90, the margins of 40 and 30 leave 20, the height the logo is scaled to.
    row->setContentsMargins(16, 40, 8, 30);
    auto* logo = new QLabel();
    logo->setObjectName(QStringLiteral("logo"));
    // QLabel does not take ownership of a movie, so the label is passed as the parent that deletes
    // it.
    auto* movie = new QMovie(QStringLiteral(":/assets/images/logo.2.gif"), QByteArray(), logo);
    movie->setScaledSize(QSize(100, 20));
    logo->setMovie(movie);
    movie->start();
    row->addWidget(logo);
    row->addStretch(1);

    const QColor fg = AppTheme::current() ? AppTheme::current()->appBarForeground : QColor::fromRgba(0xFF7F02D8);
    menuButton_ = new QToolButton();
    menuButton_->setObjectName(QStringLiteral("homeMenuButton"));
    menuButton_->setIcon(icons::moreVert(fg));
    menuButton_->setIconSize(QSize(24, 24));
    menuButton_->setAutoRaise(true);
    menuButton_->setPopupMode(QToolButton::InstantPopup);
    menuButton_->setToolTip(QStringLiteral("Show menu"));
    homeMenu_ = new QMenu(menuButton_);
    for (const MenuItem& item : menuItems()) {
        QAction* a = homeMenu_->addAction(item.text);
        a->setData(item.value);
    }
    connect(homeMenu_, &QMenu::triggered, this,
            [this](QAction* a) {
                // Settings is handled here because the dialog takes this widget as well as the
                // state; the other keys go on to the state.
                if (a->data().toString() == QLatin1String("settings"))
                    openSettingsDialog(this, *state_);
                else
                    state_->onHomeMenuSelected(a->data().toString());
            });
    menuButton_->setMenu(homeMenu_);
    row->addWidget(menuButton_, 0, Qt::AlignVCenter);
    column->addWidget(toolbar);

    tabBar_ = new QTabBar();
    tabBar_->setObjectName(QStringLiteral("homeTabs"));
    tabBar_->setExpanding(true);
    tabBar_->setUsesScrollButtons(false);
    tabBar_->setDrawBase(false);
    tabBar_->setElideMode(Qt::ElideRight);
    for (const QString& caption : tabCaptions())
        tabBar_->addTab(caption);
    column->addWidget(tabBar_);
    return bar;
}

QWidget* MyHomePage::buildBrowserTab()
{
    auto* page = new QWidget();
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
    addressField_->setPlaceholderText(QStringLiteral("Web-Adresse eingeben"));
    addressField_->setToolTip(QStringLiteral("Web-Adresse eingeben"));
    bindText(addressField_, &state_->addressController);
    connect(addressField_, &QLineEdit::returnPressed, this, [this]() { state_->loadUrl(); });
    addressRow->addWidget(addressField_, 1);
    sendButton_ = iconButton(QStringLiteral("sendButton"), icons::send(FixedColors::sendIcon()),
                             FixedColors::sendHover(), QStringLiteral("Laden"));
    connect(sendButton_, &QToolButton::clicked, this, [this]() { state_->loadUrl(); });
    addressRow->addWidget(sendButton_);
    backButton_ = iconButton(QStringLiteral("backButton"), icons::send(FixedColors::backIcon(), true),
                             FixedColors::backHover(), QStringLiteral("Zurück"));
    connect(backButton_, &QToolButton::clicked, this, [this]() { state_->goBack(); });
    addressRow->addWidget(backButton_);
    column->addLayout(addressRow);

    progress_ = new QProgressBar();
    progress_->setObjectName(QStringLiteral("loadProgress"));
    progress_->setRange(0, 100);
    progress_->setTextVisible(false);
    progress_->setFixedHeight(2);
    progress_->setStyleSheet(QStringLiteral("QProgressBar { border: none; background: transparent; }"
                                            "QProgressBar::chunk { background: %1; }")
                                 .arg(AppTheme::css(FixedColors::saveButton())));
    // Hidden until a load reports less than 100. A report of 40 shows the bar at 40, one of 100
    // hides it again.
    progress_->hide();
    column->addWidget(progress_);

    // Web view and note row share the rest 8:2.
    auto* viewHolder = new QWidget();
    viewHolder->setObjectName(QStringLiteral("webViewArea"));
    auto* viewLayout = new QVBoxLayout(viewHolder);
    viewLayout->setContentsMargins(0, 0, 0, 0);
    // Null when no factory was supplied or the state's initState has not run. The holder then
    // stays empty, but the address and note rows are still built in their usual places.
    if (WebViewController* c = state_->webViewController()) {
        if (QWidget* view = c->view())
            viewLayout->addWidget(view);
        // Progress and title are taken from the Qt controller's own signals. With another
        // implementation the bar stays hidden and pageTitleChanged is not emitted from here.
        if (auto* qt = dynamic_cast<QtWebViewController*>(c)) {
            connect(qt, &QtWebViewController::loadProgress, this, [this](int percent) {
                progress_->setValue(percent);
                progress_->setVisible(percent < 100);
            });
            connect(qt, &QtWebViewController::titleChanged, this, &MyHomePage::pageTitleChanged);
        }
    }
    column->addWidget(viewHolder, 8);

    auto* noteRow = new QWidget();
    auto* noteLayout = new QHBoxLayout(noteRow);
    noteLayout->setContentsMargins(4, 4, 4, 4);
    noteLayout->setSpacing(4);
    noteField_ = new QPlainTextEdit();
    noteField_->setObjectName(QStringLiteral("noteField"));
    noteField_->setPlaceholderText(QStringLiteral("Gib hier deinen Text ein"));
    noteField_->setToolTip(QStringLiteral("Gib hier deinen Text ein"));
    noteField_->setTabChangesFocus(true);
    bindText(noteField_, &state_->noteTextController);
    const QFontMetrics fm(noteField_->font());
    // Caps the field at about six lines: with a line spacing of 17 that is 17 * 6 + 16 = 118
    // pixels, however tall the window gets.
    noteField_->setMaximumHeight(fm.lineSpacing() * 6 + 16);
    noteLayout->addWidget(noteField_, 1);
    saveButton_ = new QToolButton();
    saveButton_->setObjectName(QStringLiteral("saveButton"));
    saveButton_->setText(QStringLiteral("Save to my Notes"));
    saveButton_->setIcon(icons::save(FixedColors::saveButton()));
    saveButton_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    saveButton_->setAutoRaise(true);
    saveButton_->setCursor(Qt::PointingHandCursor);
    saveButton_->setStyleSheet(QStringLiteral("QToolButton { color: %1; border: none; padding: 6px; }"
                                              "QToolButton:hover { background: rgba(33,150,243,20); }")
                                   .arg(AppTheme::css(FixedColors::saveButton())));
    connect(saveButton_, &QToolButton::clicked, this, [this]() { state_->saveTextToFile(); });
    noteLayout->addWidget(saveButton_, 0, Qt::AlignVCenter);
    column->addWidget(noteRow, 2);
    return page;
}

int MyHomePage::currentTab() const
{
    return tabBar_->currentIndex();
}

// Works through the tab bar, so that its signal brings showTab into play. Asking for the current
// tab or for an index out of range emits nothing and leaves the page as it is.
void MyHomePage::animateToTab(int index)
{
    tabBar_->setCurrentIndex(index);
}

void MyHomePage::showTab(int index)
{
    // Pages made on demand leave with their tab. They go once control is
    // back in the event loop: the tab change may come from one of their own
    // handlers (the posts tab moves to the browser tab after opening a post).
    if (transientPage_) {
        // Taken out of the layout at once: the old page exists until the event loop deletes it and
        // would otherwise share the holder with a new page if the same tab were opened again
        // before then.
        if (QWidget* holder = transientPage_->parentWidget())
            holder->layout()->removeWidget(transientPage_);
        transientPage_->hide();
        transientPage_->deleteLater();
        transientPage_ = nullptr;
    }
    if (index == PostsTab) {
        WpPostsTab::Deps deps;
        deps.addressController = &state_->addressController;
        deps.noteTextController = &state_->noteTextController;
        deps.onOpenInBrowser = [this](const QString& address) { return state_->onOpenInBrowser(address); };
        deps.moveToTab = [this](int tab) { animateToTab(tab); };
        deps.network = state_->services().network;
        // Read at each visit, which is how an address changed in the settings dialog reaches the
        // next page built here.
        deps.siteBaseUrl = state_->settings().siteBaseUrl;
        transientPage_ = new WpPostsTab(deps);
        postsHolder_->layout()->addWidget(transientPage_);
    } else if (index == ListTab) {
        transientPage_ = new WebViewTab(state_->settings().listUrl(), state_->services().webViewFactory);
        listHolder_->layout()->addWidget(transientPage_);
    }
    // The stack turns only after the new page is in its holder. The signal comes last, when tab
    // bar, stack and transientPage_ agree.
    pages_->setCurrentIndex(index);
    Q_EMIT currentTabChanged(index);
}

} // namespace kestrova
