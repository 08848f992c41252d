#pragma once
// The "Synchronisation" section of the settings dialog: the WebDAV folder of
// the current notes file, the user and the password (masked, with a button
// to reveal it), the minutes between syncs, a check of the folder (PROPFIND
// with Depth: 0, and a probe of what the server does for safe writing, told
// in German), linking and "Verknüpfung lösen". The row "Server" says in words
// how safe the server is ("sicher (Sperren)", …), as the last check or sync
// found it; a check's finding goes with the link made next.
#include "core/sync/server_probe.h"

#include <QGroupBox>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QToolButton;

namespace kestrova {

class Keyring;
class NotesSyncSession;

class SyncSettingsSection : public QGroupBox {
    Q_OBJECT
public:
    // `notesFile`: the file the link belongs to (none: the section is
    // disabled). `keyring` may be null and must outlive the section.
    SyncSettingsSection(const std::optional<QString>& notesFile, NotesSyncSession* sync, Keyring* keyring,
                        const QString& configFile, QWidget* parent = nullptr);

    QLineEdit* folderField() const { return folder_; }
    QLineEdit* userField() const { return user_; }
    QLineEdit* passwordField() const { return password_; }
    QToolButton* revealButton() const { return reveal_; }
    QPushButton* checkButton() const { return check_; }
    QPushButton* linkButton() const { return link_; }
    QPushButton* unlinkButton() const { return unlink_; }
    QLabel* reportLabel() const { return report_; }
    QLabel* serverSafetyLabel() const { return safety_; }

    // The dialog's "Speichern": stores the link and its password as
    // "Verknüpfen" does, when a folder is given or the file is linked.
    void saveWithDialog();

private:
    void check();
    void saveLink();
    void removeLink();

    std::optional<QString> notesFile_;
    NotesSyncSession* sync_;
    Keyring* keyring_;
    QString configFile_;
    QLineEdit* folder_ = nullptr;
    QLineEdit* user_ = nullptr;
    QLineEdit* password_ = nullptr;
    QToolButton* reveal_ = nullptr;
    QSpinBox* interval_ = nullptr;
    QPushButton* check_ = nullptr;
    QPushButton* link_ = nullptr;
    QPushButton* unlink_ = nullptr;
    QLabel* report_ = nullptr;
    QLabel* safety_ = nullptr;
    // What the last check found, for the folder and user it checked.
    struct Checked {
        QString folder;
        QString user;
        ServerTraits traits;
    };
    std::optional<Checked> checked_;
};

} // namespace kestrova
