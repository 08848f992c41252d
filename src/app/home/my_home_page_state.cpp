/*
 * Builds the objects behind the home screen, wires them together and passes settings, messages and
 * menu commands between them. The constructor creates them in order of dependency, and initState
 * then starts them and must run once. Browser, notes and publisher messages all end at the one
 * message bar from the services, and are dropped if there is none.
 */
#include "app/home/my_home_page_state.h"

#include <QPointer>

namespace kestrova {

MyHomePageState::MyHomePageState(const Settings& settings, const HomeServices& services, QObject* parent)
    : QObject(parent)
    , settings_(settings)
    , services_(services)
{
    // Comes first because the zoom, the notes session and the page notes below are all handed this
    // pointer.
    browser_ = new BrowserState(settings_, services_.webViewFactory, &addressController, &noteTextController, this);
    pageZoom_ = new PageZoom(browser_, services_.siteZoom, this);

    NotesSessionDeps deps;
    deps.noteTextController = &noteTextController;
    deps.addressController = &addressController;
    deps.browser = browser_;
    deps.fileDialogs = services_.fileDialogs;
    deps.documentsDirectory = services_.documentsDirectory;
    deps.urlLauncher = services_.urlLauncher;
    deps.passphrasePrompt = services_.passphrasePrompt;
    deps.unsavedChangesPrompt = services_.unsavedChangesPrompt;
    deps.clock = services_.clock;
    deps.recentFiles = services_.recentFiles;
    notes_ = new NotesSession(settings_, deps, this);

    publisher_ = new Publisher(settings_, services_.network, notes_->store(), this);
    pageNotes_ = new PageNotes(notes_->store(), browser_, &noteTextController, this);
    // PageNotes needs the session's store, so it can't exist yet when the session is built. The
    // two callbacks close that circle afterwards: the session asks for a note's quote contexts,
    // and the page notes ask whether a text was just saved.
    notes_->setQuoteContexts([pageNotes = pageNotes_](const QString& note) { return pageNotes->quoteContextsFor(note); });
    pageNotes_->setSavedNoteTest([notes = notes_](const QString& text) { return notes->holdsJustSavedNote(text); });
    notesSync_ = new NotesSyncSession(settings_, notes_, this);

    connect(browser_, &BrowserState::message, this, &MyHomePageState::showMessage);
    connect(notes_, &NotesSession::message, this, &MyHomePageState::showMessage);
    connect(publisher_, &Publisher::message, this, &MyHomePageState::showMessage);
    connect(publisher_, &Publisher::messageWithAction, this, &MyHomePageState::showMessageWithLink);
    // The session supplies a ready callback, so it is forwarded as it is, while the publisher
    // sends a link that showMessageWithLink turns into an action.
    connect(notes_, &NotesSession::messageWithAction, this,
            [this](const QString& text, int seconds, const QString& actionText, const std::function<void()>& action) {
                if (services_.messageBar)
                    services_.messageBar->showWithAction(text, seconds, actionText, action);
            });
}

MyHomePageState::~MyHomePageState() = default;

void MyHomePageState::initState()
{
    Q_ASSERT(!initialised_);
    initialised_ = true;
    // The start-up load returns at its first wait (the documents folder), so
    // the browser set-up always runs before any file is read.
    notes_->loadInitialFileContent();
    browser_->setUp();
    notes_->startWatching();
}

void MyHomePageState::applySettings(const Settings& settings)
{
    // The stored copy is replaced before the new values are handed on. The notes store receives
    // only the trash days here.
    settings_ = settings;
    browser_->setSettings(settings);
    publisher_->setSettings(settings);
    notesSync_->setSettings(settings);
    notes_->store()->setTrashDays(settings.trashDays);
}

void MyHomePageState::showMessage(const QString& text, int seconds)
{
    if (services_.messageBar)
        services_.messageBar->show(text, seconds);
}

void MyHomePageState::showMessageWithLink(const QString& text, int seconds, const QString& actionText,
                                          const QString& link)
{
    if (!services_.messageBar)
        return;
    // A button needs both a caption and a target, so with either one empty the text appears as a
    // plain message for the same number of seconds.
    if (actionText.isEmpty() || link.isEmpty()) {
        services_.messageBar->show(text, seconds);
        return;
    }
    // The message bar may run the action after this object is gone, so the lambda holds a guarded
    // pointer and its own copy of the link.
    QPointer<MyHomePageState> self(this);
    services_.messageBar->showWithAction(text, seconds, actionText, [self, link]() {
        // The tab switch is requested only when onOpenInBrowser reports success.
        if (self && self->onOpenInBrowser(link))
            Q_EMIT self->browserTabRequested();
    });
}

void MyHomePageState::onHomeMenuSelected(const QString& value)
{
    // Values are matched exactly, including case, and an unknown one does nothing. "save" and
    // "save_as" share one method, told apart by the true argument.
    if (value == QLatin1String("save"))
        notes_->saveTextToFile();
    else if (value == QLatin1String("save_as"))
        notes_->saveTextToFile(true);
    else if (value == QLatin1String("open_file"))
        notes_->openFile();
    else if (value == QLatin1String("update_display"))
        notes_->reloadFile();
    else if (value == QLatin1String("set_passphrase"))
        notes_->setPassphrase();
    else if (value == QLatin1String("remove_passphrase"))
        notes_->removePassphrase();
    else if (value == QLatin1String("sync_now"))
        notesSync_->syncNow();
}

} // namespace kestrova
