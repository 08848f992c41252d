#pragma once
// Qt implementations of the desktop services.
#include "app/services/platform_services.h"
#include "core/config/keyring.h"

#include <QCoreApplication>
#include <QPointer>
#include <QWidget>

namespace kestrova {

class QtFileDialogs : public FileDialogs {
    Q_DECLARE_TR_FUNCTIONS(QtFileDialogs)
public:
    explicit QtFileDialogs(QWidget* parentWindow = nullptr) : parent_(parentWindow) {}
    void setParentWindow(QWidget* w) { parent_ = w; }
    void getSavePath(const QString& title, const QString& proposedName, const QStringList& extensions,
                     std::function<void(std::optional<QString>)> answer) override;
    void getOpenPath(const QStringList& extensions, std::function<void(std::optional<QString>)> answer) override;

    // "Notes (*.ksvn *.txt)" for {"ksvn", "txt"}.
    static QString filterFor(const QStringList& extensions);

private:
    QPointer<QWidget> parent_;
};

class QtDocumentsDirectory : public DocumentsDirectory {
public:
    void documentsPath(std::function<void(QString)> answer) override;
};

class QtUrlLauncher : public UrlLauncher {
public:
    void canLaunchUrl(const QUrl& url, std::function<void(bool)> answer) override;
};

// The passphrase questions as modal dialogs with hidden input. With a
// keyring, the dialog that asks for a file's passphrase offers to remember
// it there (under the file's absolute path), and a remembered passphrase is
// answered without a dialog until it is forgotten. The keyring must outlive
// the prompt.
class QtPassphrasePrompt : public PassphrasePrompt {
    Q_DECLARE_TR_FUNCTIONS(QtPassphrasePrompt)
public:
    explicit QtPassphrasePrompt(QWidget* parentWindow = nullptr, Keyring* keyring = nullptr)
        : parent_(parentWindow)
        , keyring_(keyring)
    {
    }
    void askPassphrase(const QString& path, std::function<void(std::optional<QString>)> answer) override;
    void askNewPassphrase(const QString& path, std::function<void(std::optional<NewPassphrase>)> answer) override;
    void confirmRemoval(const QString& path, std::function<void(bool)> answer) override;
    void forget(const QString& path) override;

    // The keyring name of the passphrase of the file at path.
    static QString keyringName(const QString& path);

private:
    QPointer<QWidget> parent_;
    Keyring* keyring_;
};

// The question about unsaved changes as a modal message box.
class QtUnsavedChangesPrompt : public UnsavedChangesPrompt {
public:
    explicit QtUnsavedChangesPrompt(QWidget* parentWindow = nullptr) : parent_(parentWindow) {}
    void askSaveChanges(const QString& path, std::function<void(Answer)> answer) override;
    void askSaveNote(std::function<void(Answer)> answer) override;
    void confirmReplaceUnreadable(const QString& path, std::function<void(bool)> answer) override;

private:
    QPointer<QWidget> parent_;
};

class SystemClock : public Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};

} // namespace kestrova
