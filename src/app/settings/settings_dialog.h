#pragma once
// "Einstellungen …": site address, publishing method, user, application
// password or submission key (masked, with a button to reveal), the
// interface language (applies at the next start), a check
// against the site, and saving to the config file and the keyring.
#include "app/settings/settings_dialog_state.h"

#include <QDialog>

#include <functional>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QSpinBox;
class QToolButton;
class QVBoxLayout;

namespace kestrova {

class Keyring;

class SettingsDialog : public QDialog {
    Q_OBJECT
public:
    // `apply` receives the settings to use once they were saved.
    SettingsDialog(SettingsDialogState* state, std::function<void(const Settings&)> apply, QWidget* parent = nullptr);

    QLineEdit* siteField() const { return site_; }
    QLineEdit* startPageField() const { return startPage_; }
    QLineEdit* listPageField() const { return listPage_; }
    QComboBox* methodBox() const { return method_; }
    QLineEdit* userField() const { return user_; }
    QLineEdit* secretField() const { return secret_; }
    QComboBox* languageBox() const { return language_; }
    QComboBox* appearanceBox() const { return appearance_; }
    QToolButton* revealButton() const { return reveal_; }
    QPushButton* checkButton() const { return check_; }
    QPushButton* saveButton() const { return save_; }
    QLabel* reportLabel() const { return report_; }
    // Puts a section of its own (with its own buttons) above the report line;
    // `save`, when given, runs after each successful "Speichern", so that one
    // "Speichern" stores the section's fields too.
    void addSection(QWidget* section, std::function<void()> save = {});

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void showMethod();
    void setReport(QLabel* label, const QString& text);
    // Grows the dialog to show every row at its height, up to the screen's
    // available height (beyond that the rows scroll).
    void fitToContents();
    QScrollArea* scroll_ = nullptr;
    QVBoxLayout* layout_ = nullptr;
    void takeFields();

    SettingsDialogState* state_;
    std::function<void(const Settings&)> apply_;
    std::vector<std::function<void()>> sectionSaves_;
    QLineEdit* site_ = nullptr;
    QLineEdit* startPage_ = nullptr;
    QLineEdit* listPage_ = nullptr;
    QSpinBox* trashDays_ = nullptr;
    QComboBox* method_ = nullptr;
    QLabel* userLabel_ = nullptr;
    QLineEdit* user_ = nullptr;
    QLabel* secretLabel_ = nullptr;
    QLineEdit* secret_ = nullptr;
    QToolButton* reveal_ = nullptr;
    QComboBox* language_ = nullptr;
    QComboBox* appearance_ = nullptr;
    QPushButton* check_ = nullptr;
    QPushButton* save_ = nullptr;
    QLabel* report_ = nullptr;
};

// Opens the dialog (modal) for `settings`, with the desktop keyring, checking
// the site over `network` (null: a network of its own); saved settings are
// handed to `apply` at once. `makeSection`, when given, adds a section of
// the caller's (made with the same keyring) below the others, with the
// function that stores its fields when the dialog saves.
struct SettingsSection {
    QWidget* widget = nullptr;
    std::function<void()> save;
};
void openSettingsDialog(QWidget* parent, const Settings& settings, QNetworkAccessManager* network,
                        const std::function<void(const Settings&)>& apply,
                        const std::function<SettingsSection(Keyring*)>& makeSection = {});

} // namespace kestrova
