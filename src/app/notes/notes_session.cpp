#include "app/notes/notes_session.h"
#include "app/notes/tag_colors.h"
#include "core/notes/note_tags.h"
#include "core/store/tag_changes.h"

#include "app/async/answer_future.h"
#include "app/async/uncaught_error.h"
#include "app/notes/notes_file_error_text.h"
#include "app/notes/session_failures.h"
#include "app/services/web_view_controller.h"
#include "app/undo/note_changes.h"
#include "core/config/debug_log.h"
#include "core/notesfile/backup_copy.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <exception>
#include <stdexcept>

namespace kestrova {

using session::Cancelled;
using session::describe;
using session::failure;

NotesSession::NotesSession(const Settings& settings, const NotesSessionDeps& deps, QObject* parent)
    : QObject(parent)
    , deps_(deps)
    , store_(new NotesStore(settings, this))
    , changes_(new NoteChanges(store_, deps.clock, this))
    , tagColors_(new TagColors(settings.configFile, this))
{
    Q_ASSERT(deps_.noteTextController && deps_.addressController && deps_.browser);
    connect(store_, &NotesStore::keyDerived, this, [this](const QByteArray& key) { encryptionKey_ = key; });
    connect(store_, &NotesStore::merged, this, &NotesSession::takeOverFromFile);
    for (auto changed : {&NoteEntrySource::entriesInserted, &NoteEntrySource::entriesRemoved})
        connect(store_, changed, this, &NotesSession::checkUnsavedChanges);
    connect(store_, &NoteEntrySource::entriesReset, this, &NotesSession::checkUnsavedChanges);
    // An edit, and a change of the trash or of a history alone.
    connect(store_, &NotesStore::entryChanged, this, &NotesSession::checkUnsavedChanges);
    connect(store_, &NotesStore::keptChanged, this, &NotesSession::checkUnsavedChanges);
    connect(store_, &NotesStore::saved, this, &NotesSession::checkUnsavedChanges);
    connect(store_, &NotesStore::loaded, this, &NotesSession::checkUnsavedChanges);
    connect(store_, &NotesStore::loadFailed, this, &NotesSession::checkUnsavedChanges);
}

void NotesSession::checkUnsavedChanges()
{
    if (unsaved_ == store_->hasUnsavedChanges())
        return;
    unsaved_ = !unsaved_;
    Q_EMIT unsavedChangesChanged(unsaved_);
}

NotesSession::~NotesSession()
{
    // A store operation still under way on a worker thread reports to the
    // store when it ends, and the store must outlive that report: a busy
    // store is left to delete itself once it is idle (its answers then find
    // no session and end there).
    if (!store_->busy())
        return;
    store_->setWatching(false);
    store_->setParent(nullptr);
    auto* idleCheck = new QTimer(store_);
    connect(idleCheck, &QTimer::timeout, store_, [store = store_]() {
        if (!store->busy())
            store->deleteLater();
    });
    idleCheck->start(20);
}

void NotesSession::startWatching()
{
    store_->setWatching(true);
}

void NotesSession::setCurrentFilePath(const QString& path)
{
    if (currentFilePath_ == path)
        return;
    currentFilePath_ = path;
    Q_EMIT currentFileChanged(path);
}

void NotesSession::setFileLoadError(const QString& error)
{
    if (error == fileLoadError_)
        return;
    fileLoadError_ = error;
    Q_EMIT fileLoadErrorChanged(fileLoadError_);
}

// ---- save a note ---------------------------------------------------------------

void NotesSession::saveTextToFile(bool saveAs)
{
    saveNoteThen(saveAs, {});
}

void NotesSession::saveNoteThen(bool saveAs, std::function<void()> proceed)
{
    // A note belongs to the page shown; without one there is nothing to add
    // it to, and nothing is written.
    if (!deps_.noteTextController->text().isEmpty() && !deps_.browser->shownPageAddress()) {
        Q_EMIT message(tr("Keine Seite angezeigt: Die Notiz wurde nicht gespeichert."), 4);
        Q_EMIT saveCancelled();
        return;
    }
    // Each step runs on this thread once the one before has its answer; a
    // cancelled dialog or a failure in any step skips to its handler.
    pickSavePath(saveAs)
        .then(this, [this](SaveTarget target) { return withPageTitle(std::move(target)); })
        .unwrap()
        .then(this, [this](const SaveTarget& target) { return addNoteAndWrite(target); })
        .unwrap()
        .then(this,
              [this, proceed](const SaveTarget& target) {
                  reportSaved(target);
                  if (proceed)
                      proceed();
              })
        .onFailed(this, [this](const Cancelled&) { reportSaveCancelled(); })
        .onFailed(this, [this](const std::exception& e) { reportSaveFailed(describe(e)); });
}

// The path of this save: the current file, or one picked in the save dialog
// (with saveAs, without a current file, or when it could not be read). A
// file that could not be read for want of its passphrase asks for it first
// (again after a wrong one); opened, it is saved as any file, merged.
QFuture<NotesSession::SaveTarget> NotesSession::pickSavePath(bool saveAs)
{
    if (!saveAs && currentFilePath_ && !currentFileUnreadable())
        return QtFuture::makeReadyFuture(SaveTarget(*currentFilePath_));
    if (!saveAs && currentFileUnreadable() && unreadableForPassphrase_) {
        const QString path = *currentFilePath_;
        return unlockWithPassphrase(path)
            .then(this,
                  [this, path](bool opened) {
                      if (opened)
                          return QtFuture::makeReadyFuture(SaveTarget(path));
                      return pickInSaveDialog(false);
                  })
            .unwrap();
    }
    return pickInSaveDialog(saveAs);
}

namespace {

// A name beside `path` that no file has: "name-2.txt", "name-3.txt", ...
QString freeNameBeside(const QString& path)
{
    const QFileInfo info(path);
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    const QString stem = info.fileName().left(info.fileName().size() - suffix.size());
    QString candidate;
    for (int n = 2; candidate.isEmpty() || QFileInfo::exists(candidate); ++n)
        candidate = info.dir().filePath(stem + QLatin1Char('-') + QString::number(n) + suffix);
    return candidate;
}

bool sameFile(const QString& a, const QString& b)
{
    return QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath();
}

} // namespace

// The save dialog. It never proposes a file that could not be read; picking
// one anyway asks first (the default keeps it), and a copy of it is kept
// beside it before it is replaced.
QFuture<NotesSession::SaveTarget> NotesSession::pickInSaveDialog(bool saveAs)
{
    if (!deps_.fileDialogs)
        return failedFuture<SaveTarget>(failure(QStringLiteral("no file dialog is available")));
    const bool unreadable = currentFileUnreadable();
    const QString title = !saveAs && unreadable ? unreadableSaveTitle() : tr("Save File As");
    const QString proposed = unreadable ? freeNameBeside(*unreadableFile_) : proposedFileName();
    FileDialogs* dialogs = deps_.fileDialogs;
    return answerOf<std::optional<QString>>(
               [&](auto answer) { dialogs->getSavePath(title, proposed, notesFileExtensions(), answer); })
        .then(this,
              [this](const std::optional<QString>& path) {
                  if (!path)
                      throw Cancelled();
                  if (unreadableFile_ && sameFile(*unreadableFile_, *path))
                      return confirmReplaceUnreadable(*path);
                  setCurrentFilePath(*path);
                  // Picked on purpose: this save may replace another file than the store's.
                  return QtFuture::makeReadyFuture(SaveTarget(*path, store_->path() != *path));
              })
        .unwrap();
}

QFuture<NotesSession::SaveTarget> NotesSession::confirmReplaceUnreadable(const QString& path)
{
    UnsavedChangesPrompt* prompt = deps_.unsavedChangesPrompt;
    if (!prompt)
        return failedFuture<SaveTarget>(Cancelled());
    return answerOf<bool>([&](auto answer) { prompt->confirmReplaceUnreadable(path, answer); })
        .then(this, [this, path](bool replace) {
            if (!replace)
                throw Cancelled();
            QString error;
            const QDate today = (deps_.clock ? deps_.clock->now() : QDateTime::currentDateTime()).date();
            const std::optional<QString> copy = keepBackupCopy(path, today, &error);
            if (!copy && !error.isEmpty())
                throw failure(tr("Keine Kopie von %1 möglich (%2); die Datei bleibt, wie sie ist.")
                                  .arg(QFileInfo(path).fileName(), error));
            setCurrentFilePath(path);
            SaveTarget target(path, true);
            target.backup = copy;
            unreadableFile_.reset();
            return target;
        });
}

// Asks the passphrase of the file at path and opens it with it; a wrong one
// is said and asked again. True once the file is open, false when the user
// gave none or the file failed for another reason.
QFuture<bool> NotesSession::unlockWithPassphrase(const QString& path)
{
    PassphrasePrompt* prompt = deps_.passphrasePrompt;
    if (!prompt)
        return QtFuture::makeReadyFuture(false);
    return answerOf<std::optional<QString>>([&](auto answer) { prompt->askPassphrase(path, answer); })
        .then(this,
              [this, path](const std::optional<QString>& answer) {
                  if (!answer || answer->isEmpty())
                      return QtFuture::makeReadyFuture(false);
                  store_->setPassphrase(answer);
                  return answerOf<NotesStore::Outcome>([&](auto done) { store_->open(path, done); })
                      .then(this,
                            [this, path](const NotesStore::Outcome& o) {
                                if (o.passphraseWrong) {
                                    if (deps_.passphrasePrompt)
                                        deps_.passphrasePrompt->forget(path);
                                    Q_EMIT message(tr("Passphrase falsch oder Datei verändert."), 4);
                                    return unlockWithPassphrase(path);
                                }
                                const LoadOutcome outcome = !o.ok ? loadFailed(path, o.error, false)
                                    : o.fileFound                 ? LoadOutcome(LoadStatus::loaded)
                                                                  : LoadOutcome(LoadStatus::missing);
                                if (o.ok && unreadableFile_ == path)
                                    unreadableFile_.reset();
                                updateLoadError(outcome);
                                Q_EMIT loadFinished(path, outcome.status);
                                return QtFuture::makeReadyFuture(o.ok);
                            })
                      .unwrap();
              })
        .unwrap();
}

// The time of the entry and the title of the page shown.
QFuture<NotesSession::SaveTarget> NotesSession::withPageTitle(SaveTarget target)
{
    target.now = deps_.clock ? deps_.clock->now() : QDateTime::currentDateTime();
    WebViewController* view = deps_.browser->webViewController();
    if (!view)
        return failedFuture<SaveTarget>(failure(QStringLiteral("no web view component is available")));
    return answerOf<std::optional<QString>>([view](auto answer) { view->getTitle(answer); })
        .then(this, [target](std::optional<QString> title) mutable {
            target.title = std::move(title);
            return target;
        });
}

// Adds the note as an entry of the page shown and writes the notes; the path
// is current from the start of the write on. Ends with the target written,
// `repeated` when an entry of the page held the note already.
QFuture<NotesSession::SaveTarget> NotesSession::addNoteAndWrite(SaveTarget target)
{
    const QString note = deps_.noteTextController->text();
    const std::optional<QString> page = deps_.browser->shownPageAddress();
    if (!note.isEmpty() && page) {
        if (store_->addEntry(target.now, *page, target.title, note, quoteContexts_ ? quoteContexts_(note) : QString())) {
            tagNewEntry();
            changes_->recordAdded(0);
        } else
            target.repeated = true;
    }
    if (!note.isEmpty() && page)
        target.note = note;
    QFuture<StorageOutcome> written = saveNotes(target.path, target.replace);
    setCurrentFilePath(target.path);
    return written.then(this, [this, target](const StorageOutcome& outcome) {
        if (!outcome.ok) {
            if (outcome.unreadable)
                unreadableFile_ = target.path;
            throw failure(outcome.error);
        }
        if (target.note)
            lastSavedNote_ = *target.note;
        return target;
    });
}

void NotesSession::reportSaved(const SaveTarget& target)
{
    if (deps_.recentFiles)
        deps_.recentFiles->add(target.path);
    if (unreadableFile_ == target.path)
        unreadableFile_.reset();
    setFileLoadError(QString());
    QString text = target.repeated ? tr("Diese Notiz gibt es schon.")
                                   : tr("Text erfolgreich gespeichert in: %1").arg(target.path);
    if (target.backup)
        text += QLatin1Char(' ') + tr("Die alte Datei ist aufbewahrt als %1.").arg(*target.backup);
    Q_EMIT message(text, target.backup ? 8 : 4);
    Q_EMIT notesSaved(target.path);
}

bool NotesSession::holdsJustSavedNote(const QString& text) const
{
    return lastSavedNote_ && *lastSavedNote_ == text;
}

bool NotesSession::hasUnsavedNote() const
{
    const QString note = deps_.noteTextController->text();
    if (note.trimmed().isEmpty() || holdsJustSavedNote(note))
        return false;
    const std::optional<QString> page = deps_.browser->shownPageAddress();
    return page ? !store_->containsNoteOnPage(note, *page) : !store_->containsNote(note);
}

void NotesSession::reportSaveCancelled()
{
    Q_EMIT message(tr("nicht gespeichert / Speichern abgebrochen."), 4);
    Q_EMIT saveCancelled();
}

void NotesSession::reportSaveFailed(const QString& error)
{
    Q_EMIT message(tr("Fehler beim Speichern der Datei: %1").arg(notesFileErrorText(error)), 4);
    Q_EMIT saveFailed(error);
}

QFuture<NotesSession::StorageOutcome> NotesSession::saveNotes(const QString& path, bool replace)
{
    auto logged = [](const StorageOutcome& outcome) {
        debugLog(outcome.ok ? QStringLiteral("Notizen erfolgreich verschlüsselt und gespeichert!")
                            : QStringLiteral("Fehler beim Speichern der Notizen"));
        return outcome;
    };
    if (notesPasswordOf(path).isEmpty()) {
        // untranslated: a technical reason in English, like the store's
        const QString reason = QStringLiteral("the path names no file");
        return QtFuture::makeReadyFuture(logged({.ok = false, .error = reason}));
    }
    // Key derivation, encryption and the write run off the UI thread on the
    // working document as it is when the store's turn comes; the store's
    // operations keep their start order.
    return answerOf<NotesStore::Outcome>([&](auto done) {
               if (replace)
                   store_->saveAs(path, done);
               else
                   store_->saveTo(path, done);
           })
        .then(this, [logged](const NotesStore::Outcome& o) {
            return logged({.ok = o.ok, .error = o.error, .unreadable = o.unreadable});
        });
}

void NotesSession::settleUnsavedChanges(std::function<void()> proceed)
{
    UnsavedChangesPrompt* prompt = deps_.unsavedChangesPrompt;
    if (!prompt || !hasUnsavedNote()) {
        settleStoreChanges(std::move(proceed));
        return;
    }
    // "Speichern" saves the note as "Save to my Notes" does, which writes
    // every other change with it.
    answerOf<UnsavedChangesPrompt::Answer>([&](auto answer) { prompt->askSaveNote(answer); })
        .then(this,
              [this, proceed](UnsavedChangesPrompt::Answer answer) {
                  if (answer == UnsavedChangesPrompt::Answer::save)
                      saveNoteThen(false, proceed);
                  else if (answer == UnsavedChangesPrompt::Answer::discard)
                      settleStoreChanges(proceed);
              })
        .onFailed(this, [](const std::exception& e) { reportUncaught(QStringLiteral("settleUnsavedChanges"), describe(e)); });
}

void NotesSession::settleStoreChanges(std::function<void()> proceed)
{
    UnsavedChangesPrompt* prompt = deps_.unsavedChangesPrompt;
    if (!store_->hasUnsavedChanges() || !prompt) {
        proceed();
        return;
    }
    const QString path = currentFilePath_.value_or(store_->path().value_or(proposedFileName()));
    answerOf<UnsavedChangesPrompt::Answer>([&](auto answer) { prompt->askSaveChanges(path, answer); })
        .then(this, [this, proceed](UnsavedChangesPrompt::Answer answer) {
            if (answer == UnsavedChangesPrompt::Answer::discard)
                proceed();
            else if (answer == UnsavedChangesPrompt::Answer::save)
                saveChangesThen(proceed);
        })
        .onFailed(this, [](const std::exception& e) { reportUncaught(QStringLiteral("settleUnsavedChanges"), describe(e)); });
}

// Writes the list as a plain save does (to the current file, or to a path
// picked in the save dialog when there is none or it could not be read),
// then runs `proceed`; a failure or a cancelled dialog shows its message.
void NotesSession::saveChangesThen(std::function<void()> proceed)
{
    pickSavePath(false)
        .then(this, [this](const SaveTarget& target) {
            return saveNotes(target.path, target.replace).then(this, [this, target](const StorageOutcome& o) {
                if (!o.ok) {
                    if (o.unreadable)
                        unreadableFile_ = target.path;
                    throw failure(o.error);
                }
                return target;
            });
        })
        .unwrap()
        .then(this, [this, proceed](const SaveTarget& target) {
            reportSaved(target);
            proceed();
        })
        .onFailed(this, [this](const Cancelled&) { reportSaveCancelled(); })
        .onFailed(this, [this](const std::exception& e) { reportSaveFailed(describe(e)); });
}

bool NotesSession::addUnsavedNoteNow(const std::optional<QString>& title)
{
    if (!hasUnsavedNote())
        return false;
    const std::optional<QString> page = deps_.browser->shownPageAddress();
    if (!page)
        return false;
    const QDateTime now = deps_.clock ? deps_.clock->now() : QDateTime::currentDateTime();
    const QString note = deps_.noteTextController->text();
    if (!store_->addEntry(now, *page, title, note, quoteContexts_ ? quoteContexts_(note) : QString()))
        return false;
    tagNewEntry();
    return true;
}

void NotesSession::tagNewEntry()
{
    // Tags the remark marks already are not stored twice.
    if (deps_.tagTextController)
        changeTagsAt(*store_, 0, tagsOfLine(deps_.tagTextController->text()), {},
                     deps_.clock ? deps_.clock->now() : QDateTime::currentDateTime());
}

// ---- the notes tab ---------------------------------------------------------------

void NotesSession::handleLinkTap(const std::optional<QString>& href, const QMap<QString, QString>&,
                                 const std::optional<HtmlElement>& element)
{
    if (!element || element->isNull() || !element->hasLocalName(u"a"))
        return;
    const QString address = href.value_or(QString());
    const LinkComment found = commentOfLink(*element);
    switch (found.outcome) {
    case LinkComment::Outcome::NoEnclosingDiv:
        debugLog(QStringLiteral("Link geklickt: ") + address);
        debugLog(QStringLiteral("Eltern-Element ist kein erwartetes Div-Container."));
        Q_EMIT message(tr("Link: %1 (Eltern-Container nicht gefunden)").arg(address), 2);
        break;
    case LinkComment::Outcome::NoCommentDiv:
        debugLog(QStringLiteral("Link geklickt: ") + address);
        debugLog(QStringLiteral("Kein zugehöriges Comment-Div gefunden für diesen Link."));
        Q_EMIT message(tr("Link: %1\nKein Comment-Div gefunden.").arg(address), 2);
        break;
    case LinkComment::Outcome::Found:
        deps_.noteTextController->setText(found.text);
        debugLog(QStringLiteral("Link geklickt: ") + address);
        debugLog(QStringLiteral("Zugehöriger Kommentar gefunden."));
        Q_EMIT message(tr("Link: %1\nCommentwert: %2").arg(address, found.text), 3);
        break;
    }
    if (!href)
        return;
    const QUrl uri(address, QUrl::StrictMode);
    if (!uri.isValid()) {
        reportUncaught(QStringLiteral("handleLinkTap"),
                       QStringLiteral("invalid URI \"%1\": %2").arg(address, uri.errorString()));
        return;
    }
    UrlLauncher* launcher = deps_.urlLauncher;
    if (!launcher) {
        reportUncaught(QStringLiteral("handleLinkTap"), QStringLiteral("no URL launcher is available"));
        return;
    }
    answerOf<bool>([&](auto answer) { launcher->canLaunchUrl(uri, answer); })
        .then(this,
              [this, address](bool can) {
                  if (can)
                      deps_.browser->loadUrlInternal(address);
                  else
                      debugLog(QStringLiteral("Konnte Link nicht öffnen: ") + address);
              })
        .onFailed(this, [](const std::exception& e) { reportUncaught(QStringLiteral("handleLinkTap"), describe(e)); });
}

void NotesSession::removeDiv(const QString& id)
{
    reportRemoved(changes_->removeEntriesWithId(id) > 0);
}

void NotesSession::removeEntryAt(int index)
{
    reportRemoved(changes_->removeEntryAt(index));
}

void NotesSession::reportRemoved(bool removed)
{
    if (!removed) {
        Q_EMIT message(tr("Notiz entfernt."), 2);
        return;
    }
    // The bar's "Rückgängig" brings back this removal, as long as nothing
    // else was done or undone since.
    const quint64 mark = changes_->mark();
    QPointer<NoteChanges> changes(changes_);
    Q_EMIT messageWithAction(tr("Notiz entfernt."), 4, tr("Rückgängig"), [changes, mark]() {
        if (changes)
            changes->undoIfUnchanged(mark);
    });
}

} // namespace kestrova
