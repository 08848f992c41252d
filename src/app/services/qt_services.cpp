/*
 * Puts the app's questions to the user in Qt dialogs and hands the results to callbacks. The
 * dialog methods post their work with a zero timer, so they need a running event loop, and the
 * dialog opens after the request has returned. The posted lambdas copy what they need instead of
 * capturing this. Cancelling reaches the callback as nullopt, false or Answer::cancel, so a caller
 * hears back in that case too. Remembered passphrases pass through the keyring: askPassphrase
 * reads and writes them, forget removes them, and both use keyringName for the entry.
 */
#include "app/services/qt_services.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimer>
#include <QVBoxLayout>
#include <stdexcept>

namespace kestrova {

// Extensions come without a dot: "txt" and "md" give "Notes (*.txt *.md)", while ".txt" would give
// "*..txt" and match no ordinary file. Qt takes the patterns from the parentheses, so a
// translation has to keep them.
QString QtFileDialogs::filterFor(const QStringList& extensions)
{
    QStringList patterns;
    for (const QString& e : extensions)
        patterns << QStringLiteral("*.") + e;
    return tr("Notes (%1)").arg(patterns.join(QLatin1Char(' ')));
}

void QtFileDialogs::getSavePath(const QString& title, const QString& proposedName, const QStringList& extensions,
                                std::function<void(std::optional<QString>)> answer)
{
    // The dialog runs after the caller has returned, so that the caller never
    // waits inside its own call.
    QTimer::singleShot(0, [parent = parent_, title, proposedName, extensions, answer]() {
        // A proposal with a folder starts there, a bare name in the documents folder.
        const QString start = QFileInfo(proposedName).isAbsolute()
                                  ? proposedName
                                  : QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
                                        .filePath(proposedName);
        // Nothing here appends an extension to the chosen name. filterFor must stay static, as the
        // lambda has no this to call it on.
        const QString path = QFileDialog::getSaveFileName(parent, title, start, filterFor(extensions));
        answer(path.isEmpty() ? std::nullopt : std::optional<QString>(path));
    });
}

void QtFileDialogs::getOpenPath(const QStringList& extensions, std::function<void(std::optional<QString>)> answer)
{
    QTimer::singleShot(0, [parent = parent_, extensions, answer]() {
        const QString path = QFileDialog::getOpenFileName(
            parent, QString(), QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation),
            filterFor(extensions));
        answer(path.isEmpty() ? std::nullopt : std::optional<QString>(path));
    });
}

// Errors are thrown out of the call itself and never reach the callback, so a caller has to catch
// around the call. Success is posted like the other answers. mkpath also succeeds when the folder
// already exists.
void QtDocumentsDirectory::documentsPath(std::function<void(QString)> answer)
{
    const QString path = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (path.isEmpty())
        throw std::runtime_error("the documents folder is unknown");
    // A fresh account may not have the folder yet; the first save must work.
    if (!QDir().mkpath(path))
        throw std::runtime_error("the documents folder cannot be created");
    QTimer::singleShot(0, [answer, path]() { answer(path); });
}

void QtUrlLauncher::canLaunchUrl(const QUrl& url, std::function<void(bool)> answer)
{
    const QString scheme = url.scheme().toLower();
    // What the embedded web view opens itself.
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("file")) {
        // Posted although the answer is known, so that the callback does not run inside the
        // caller's own call.
        QTimer::singleShot(0, [answer]() { answer(true); });
        return;
    }
    if (scheme.isEmpty()) {
        QTimer::singleShot(0, [answer]() { answer(false); });
        return;
    }
    // Other schemes: whether the desktop has a handler for them.
    auto* process = new QProcess();
    // The process has no parent, so the two handlers must free it. finished is not emitted when
    // the program could not start, which leaves exactly one of them to answer. Empty output counts
    // as no handler, even with exit code 0.
    QObject::connect(process, &QProcess::finished, process, [process, answer](int code, QProcess::ExitStatus status) {
        const bool has = status == QProcess::NormalExit && code == 0
            && !process->readAllStandardOutput().trimmed().isEmpty();
        // deleteLater, because the process is still emitting the signal that runs this handler.
        process->deleteLater();
        answer(has);
    });
    QObject::connect(process, &QProcess::errorOccurred, process, [process, answer](QProcess::ProcessError error) {
        // A crash is reported here and then again through finished. Answering both would call the
        // callback twice.
        if (error != QProcess::FailedToStart)
            return;
        process->deleteLater();
        answer(false);
    });
    // For "mailto:a" this runs "xdg-mime query default x-scheme-handler/mailto". Both handlers are
    // connected before the start, so an early failure is not missed.
    process->start(QStringLiteral("xdg-mime"),
                   {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("x-scheme-handler/") + scheme});
}

// ---- passphrase ------------------------------------------------------------------

namespace {

// One hidden line; nullopt when cancelled.
std::optional<QString> askHidden(QWidget* parent, const QString& label)
{
    bool ok = false;
    const QString text = QInputDialog::getText(parent, QtPassphrasePrompt::tr("Passphrase"), label, QLineEdit::Password,
                                               QString(), &ok);
    // The flag tells cancelling from confirming an empty line: the latter returns an empty string,
    // not nullopt.
    return ok ? std::optional<QString>(text) : std::nullopt;
}

} // namespace

namespace {

// The passphrase with a choice to remember it; nullopt when cancelled.
struct RememberedAnswer {
    QString passphrase;
    bool remember = false;
};
std::optional<RememberedAnswer> askHiddenWithRemember(QWidget* parent, const QString& label)
{
    // On the stack and parent of its widgets, so field and remember can still be read after exec()
    // and go away on return.
    QDialog dialog(parent);
    dialog.setWindowTitle(QtPassphrasePrompt::tr("Passphrase"));
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(label, &dialog));
    auto* field = new QLineEdit(&dialog);
    field->setEchoMode(QLineEdit::Password);
    layout->addWidget(field);
    auto* remember = new QCheckBox(QtPassphrasePrompt::tr("Im Schlüsselbund merken"), &dialog);
    layout->addWidget(remember);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return RememberedAnswer{field->text(), remember->isChecked()};
}

} // namespace

// The absolute path lets "notes.txt" opened in /home/a and "/home/a/notes.txt" share one entry.
// Links are not resolved, and a moved or renamed file gets a new name, so its passphrase is asked
// for again. Changing the prefix would orphan the entries already stored.
QString QtPassphrasePrompt::keyringName(const QString& path)
{
    return QStringLiteral("notes/passphrase:") + QFileInfo(path).absoluteFilePath();
}

void QtPassphrasePrompt::askPassphrase(const QString& path, std::function<void(std::optional<QString>)> answer)
{
    QTimer::singleShot(0, [parent = parent_, keyring = keyring_, path, answer]() {
        const QString label = tr("Passphrase für %1:").arg(QFileInfo(path).fileName());
        // Without a keyring the plain question is asked, with no box for remembering.
        if (!keyring) {
            answer(askHidden(parent, label));
            return;
        }
        const QString name = keyringName(path);
        const Keyring::Read remembered = keyring->read(name);
        // An empty stored value counts as not remembered and leads to the question, as does any
        // status other than found.
        if (remembered.status == Keyring::Status::found && !remembered.value.isEmpty()) {
            answer(remembered.value);
            return;
        }
        const std::optional<RememberedAnswer> given = askHiddenWithRemember(parent, label);
        // Stored before the passphrase has been tried on the file. A mistyped one would be
        // answered without a question next time, until the caller calls forget().
        if (given && given->remember && !given->passphrase.isEmpty())
            keyring->write(name, given->passphrase);
        answer(given ? std::optional<QString>(given->passphrase) : std::nullopt);
    });
}

// Runs at once rather than through a timer, so an askPassphrase requested before or after it in
// the same turn no longer finds the old entry.
void QtPassphrasePrompt::forget(const QString& path)
{
    if (keyring_)
        keyring_->remove(keyringName(path));
}

void QtPassphrasePrompt::askNewPassphrase(const QString& path,
                                          std::function<void(std::optional<NewPassphrase>)> answer)
{
    QTimer::singleShot(0, [parent = parent_, path, answer]() {
        const std::optional<QString> first =
            askHidden(parent, tr("Neue Passphrase für %1:").arg(QFileInfo(path).fileName()));
        if (!first) {
            answer(std::nullopt);
            return;
        }
        // Cancelling the second question discards the first entry as well. The two are passed on
        // without being compared, and neither is written to the keyring here.
        const std::optional<QString> repeated = askHidden(parent, tr("Passphrase wiederholen:"));
        answer(repeated ? std::optional<NewPassphrase>(NewPassphrase{*first, *repeated}) : std::nullopt);
    });
}

void QtPassphrasePrompt::confirmRemoval(const QString& path, std::function<void(bool)> answer)
{
    QTimer::singleShot(0, [parent = parent_, path, answer]() {
        const auto button = QMessageBox::question(
            parent, tr("Passphrase entfernen"),
            tr("Die Passphrase von %1 entfernen? Die Datei ist danach wieder nur mit ihrem Namen "
               "verschlüsselt.")
                .arg(QFileInfo(path).fileName()));
        // Closing the box without choosing Yes gives false, so the passphrase stays.
        answer(button == QMessageBox::Yes);
    });
}

namespace {

// A warning with "Speichern" (the default), "Verwerfen" and "Abbrechen" (Escape).
UnsavedChangesPrompt::Answer askSaveDiscardCancel(QWidget* parent, const QString& objectName, const QString& text,
                                                  const QString& informative)
{
    QMessageBox box(QMessageBox::Warning, QCoreApplication::translate("UnsavedChanges", "Kestrova-App"), text,
                    QMessageBox::NoButton, parent);
    // Object names stay the same when the labels are translated, so the box and its buttons can be
    // found by them.
    box.setObjectName(objectName);
    box.setInformativeText(informative);
    QPushButton* save =
        box.addButton(QCoreApplication::translate("UnsavedChanges", "Speichern"), QMessageBox::AcceptRole);
    QPushButton* discard =
        box.addButton(QCoreApplication::translate("UnsavedChanges", "Verwerfen"), QMessageBox::DestructiveRole);
    QPushButton* cancel =
        box.addButton(QCoreApplication::translate("UnsavedChanges", "Abbrechen"), QMessageBox::RejectRole);
    save->setObjectName(QStringLiteral("save"));
    discard->setObjectName(QStringLiteral("discard"));
    cancel->setObjectName(QStringLiteral("cancel"));
    box.setDefaultButton(save);
    box.setEscapeButton(cancel);
    box.exec();
    // For buttons added with own labels the result of exec() is not a standard button, so the
    // clicked pointer is compared. The box owns the buttons and keeps them valid here.
    if (box.clickedButton() == save)
        return UnsavedChangesPrompt::Answer::save;
    if (box.clickedButton() == discard)
        return UnsavedChangesPrompt::Answer::discard;
    // Whatever is neither save nor discard ends as cancel, so closing the box drops no changes.
    return UnsavedChangesPrompt::Answer::cancel;
}

} // namespace

void QtUnsavedChangesPrompt::askSaveChanges(const QString& path, std::function<void(Answer)> answer)
{
    QTimer::singleShot(0, [parent = parent_, path, answer]() {
        // The question names the file without its folder: "/home/a/notes.txt" is shown as
        // "notes.txt".
        answer(askSaveDiscardCancel(
            parent, QStringLiteral("unsavedChangesDialog"),
            QCoreApplication::translate("UnsavedChanges", "Änderungen an %1 speichern?").arg(QFileInfo(path).fileName()),
            QCoreApplication::translate("UnsavedChanges",
                                        "Ohne Speichern gehen die Änderungen seit dem letzten Speichern verloren.")));
    });
}

void QtUnsavedChangesPrompt::askSaveNote(std::function<void(Answer)> answer)
{
    QTimer::singleShot(0, [parent = parent_, answer]() {
        answer(askSaveDiscardCancel(
            parent, QStringLiteral("unsavedNoteDialog"), QCoreApplication::translate("UnsavedChanges", "Notiz speichern?"),
            QCoreApplication::translate("UnsavedChanges",
                                        "Das Notizfeld enthält Text, der in keiner gespeicherten Notiz steht.")));
    });
}

void QtUnsavedChangesPrompt::confirmReplaceUnreadable(const QString& path, std::function<void(bool)> answer)
{
    QTimer::singleShot(0, [parent = parent_, path, answer]() {
        // This box just asks: neither the replacement nor the copy mentioned in its text is made
        // here.
        QMessageBox box(QMessageBox::Warning, QCoreApplication::translate("UnsavedChanges", "Kestrova-App"),
                        QCoreApplication::translate("UnsavedChanges", "%1 ersetzen?").arg(QFileInfo(path).fileName()),
                        QMessageBox::NoButton, parent);
        box.setObjectName(QStringLiteral("replaceUnreadableDialog"));
        box.setInformativeText(QCoreApplication::translate(
            "UnsavedChanges", "Die Notizen in dieser Datei konnten nicht gelesen werden. Wird sie ersetzt, sind "
                              "sie zerstört; eine Kopie der Datei bleibt daneben liegen."));
        QPushButton* replace =
            box.addButton(QCoreApplication::translate("UnsavedChanges", "Ersetzen"), QMessageBox::DestructiveRole);
        QPushButton* keep =
            box.addButton(QCoreApplication::translate("UnsavedChanges", "Abbrechen"), QMessageBox::RejectRole);
        replace->setObjectName(QStringLiteral("replace"));
        keep->setObjectName(QStringLiteral("cancel"));
        // Unlike in the save question, the default and the Escape button are the same harmless
        // one, so a stray Return or Escape keeps the file.
        box.setDefaultButton(keep);
        box.setEscapeButton(keep);
        box.exec();
        answer(box.clickedButton() == replace);
    });
}

} // namespace kestrova
