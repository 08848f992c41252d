// The passphrase of the current notes file: set, removed, and the file
// written again with it at once.
#include "app/notes/notes_session.h"

#include "app/async/answer_future.h"
#include "app/async/uncaught_error.h"
#include "app/notes/session_failures.h"


namespace kestrova {

using session::describe;

void NotesSession::setPassphrase()
{
    // Setting a passphrase writes the notes in memory over the file. For a file that could not be
    // read, that would replace contents the notes in memory do not include.
    if (!currentFilePath_ || currentFileUnreadable()) {
        Q_EMIT message(tr("Keine lesbare Notizdatei geöffnet."), 4);
        return;
    }
    PassphrasePrompt* prompt = deps_.passphrasePrompt;
    if (!prompt) {
        reportUncaught(QStringLiteral("setPassphrase"), QStringLiteral("no passphrase dialog is available"));
        return;
    }
    // The dialog answers later, and another file may be open by then. The copy lets the answer be
    // compared with the current file, so a passphrase meant for one file is not applied to
    // another.
    const QString path = *currentFilePath_;
    answerOf<std::optional<PassphrasePrompt::NewPassphrase>>([&](auto answer) { prompt->askNewPassphrase(path, answer); })
        .then(this,
              [this, path](const std::optional<PassphrasePrompt::NewPassphrase>& answer) {
                  // The order of the checks matters: two empty entries are equal and would pass
                  // the comparison of the repeated passphrase, so emptiness is tested before it.
                  if (!answer || currentFilePath_ != path)
                      Q_EMIT message(tr("Passphrase nicht geändert."), 4);
                  else if (answer->first.isEmpty())
                      Q_EMIT message(tr("Die Passphrase darf nicht leer sein."), 4);
                  else if (answer->first != answer->repeated)
                      Q_EMIT message(tr("Die Passphrasen stimmen nicht überein."), 4);
                  else
                      rewriteWithPassphrase(answer->first, tr("Passphrase festgelegt."));
              })
        .onFailed(this, [](const std::exception& e) { reportUncaught(QStringLiteral("setPassphrase"), describe(e)); });
}

void NotesSession::removePassphrase()
{
    if (!currentFilePath_ || currentFileUnreadable()) {
        Q_EMIT message(tr("Keine lesbare Notizdatei geöffnet."), 4);
        return;
    }
    if (!store_->passphrase()) {
        Q_EMIT message(tr("Diese Notizdatei hat keine Passphrase."), 4);
        return;
    }
    PassphrasePrompt* prompt = deps_.passphrasePrompt;
    if (!prompt) {
        reportUncaught(QStringLiteral("removePassphrase"), QStringLiteral("no passphrase dialog is available"));
        return;
    }
    const QString path = *currentFilePath_;
    answerOf<bool>([&](auto answer) { prompt->confirmRemoval(path, answer); })
        .then(this,
              [this, path](bool confirmed) {
                  // As in setPassphrase, a change of file while the question was open counts as a
                  // refusal.
                  if (!confirmed || currentFilePath_ != path)
                      Q_EMIT message(tr("Passphrase nicht geändert."), 4);
                  else
                      rewriteWithPassphrase(std::nullopt, tr("Passphrase entfernt."));
              })
        .onFailed(this,
                  [](const std::exception& e) { reportUncaught(QStringLiteral("removePassphrase"), describe(e)); });
}

// Shared last step of setting and removing, where nullopt means no passphrase. Both callers have
// just compared the current path with theirs, so currentFilePath_ holds a value here.
void NotesSession::rewriteWithPassphrase(const std::optional<QString>& passphrase, const QString& doneMessage)
{
    // The file is written again at once with the notes as they are, so that it
    // is never left in its old form until some later save.
    const std::optional<QString> previous = store_->passphrase();
    // Set before saveNotes, which is given the path alone. The earlier passphrase is kept in the
    // callback and put back if the save fails; in that case the remembered one is not forgotten
    // and passphraseChanged is not emitted.
    store_->setPassphrase(passphrase);
    const QString path = *currentFilePath_;
    saveNotes(path).then(this, [this, path, previous, doneMessage](const StorageOutcome& outcome) {
        if (!outcome.ok) {
            store_->setPassphrase(previous);
            Q_EMIT message(tr("Fehler beim Speichern der Datei: %1").arg(outcome.error), 4);
            return;
        }
        // A passphrase remembered for the file's old form would no longer open it.
        if (deps_.passphrasePrompt)
            deps_.passphrasePrompt->forget(path);
        Q_EMIT message(doneMessage, 4);
        Q_EMIT passphraseChanged(hasPassphrase());
    });
}

} // namespace kestrova
