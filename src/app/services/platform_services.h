#pragma once
// Small interfaces for what the state needs of the desktop: file dialogs, the
// documents folder, the URL launcher, the message bar, the clock, the
// passphrase questions and the question about unsaved changes. Each has
// a Qt implementation (qt_services.h) and a fake for tests.
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <optional>

namespace kestrova {

class FileDialogs {
public:
    virtual ~FileDialogs() = default;
    // The chosen path, or nullopt when the user cancelled. `proposedName` is
    // a file name (proposed in the documents folder) or an absolute path.
    virtual void getSavePath(const QString& title, const QString& proposedName, const QStringList& extensions,
                             std::function<void(std::optional<QString>)> answer) = 0;
    // The first picked file, or nullopt when nothing was picked.
    virtual void getOpenPath(const QStringList& extensions, std::function<void(std::optional<QString>)> answer) = 0;
};

class DocumentsDirectory {
public:
    virtual ~DocumentsDirectory() = default;
    // The user's documents folder; throws (std::exception) when it cannot be found.
    virtual void documentsPath(std::function<void(QString)> answer) = 0;
};

class UrlLauncher {
public:
    virtual ~UrlLauncher() = default;
    // Whether some application can open the URL.
    virtual void canLaunchUrl(const QUrl& url, std::function<void(bool)> answer) = 0;
};

class MessageBar {
public:
    virtual ~MessageBar() = default;
    // Queues a message; messages are shown one after another, each for its own time.
    virtual void show(const QString& text, int seconds) = 0;
    // The same with a button `actionText` that runs `action` and ends the
    // message. A bar without buttons shows the text alone.
    virtual void showWithAction(const QString& text, int seconds, const QString& actionText,
                                std::function<void()> action)
    {
        Q_UNUSED(actionText);
        Q_UNUSED(action);
        show(text, seconds);
    }
};

// The questions about a notes file's passphrase. Answers come after the call
// has returned. A passphrase is never logged or shown; an implementation that
// remembers passphrases (a desktop keyring) may answer askPassphrase itself.
class PassphrasePrompt {
public:
    virtual ~PassphrasePrompt() = default;
    // The passphrase that opens the file at path, or nullopt when the user cancelled.
    virtual void askPassphrase(const QString& path, std::function<void(std::optional<QString>)> answer) = 0;

    struct NewPassphrase {
        QString first;
        QString repeated;
    };
    // A new passphrase for the file at path, entered twice (the caller
    // compares both), or nullopt when the user cancelled.
    virtual void askNewPassphrase(const QString& path, std::function<void(std::optional<NewPassphrase>)> answer) = 0;
    // Whether the passphrase of the file at path is to be removed.
    virtual void confirmRemoval(const QString& path, std::function<void(bool)> answer) = 0;
    // The passphrase of the file at path changed, was removed or did not
    // open the file: a remembered one must not be offered again.
    virtual void forget(const QString& path) = 0;
};

// The questions before notes would be lost: unsaved changes or a note not
// yet saved would be dropped (the window closes, another file is opened, the
// file is read again), or a notes file that could not be read would be
// replaced. Answers come after the call has returned.
class UnsavedChangesPrompt {
public:
    enum class Answer { save, discard, cancel };
    virtual ~UnsavedChangesPrompt() = default;
    // "Änderungen an <file name> speichern?" with "Speichern", "Verwerfen", "Abbrechen".
    virtual void askSaveChanges(const QString& path, std::function<void(Answer)> answer) = 0;
    // "Notiz speichern?" with "Speichern" (the default), "Verwerfen", "Abbrechen".
    virtual void askSaveNote(std::function<void(Answer)> answer) = 0;
    // Whether the file at path, whose notes could not be read, is to be
    // replaced (and its notes destroyed); the default answer is no.
    virtual void confirmReplaceUnreadable(const QString& path, std::function<void(bool)> answer) = 0;
};

class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
};

} // namespace kestrova
