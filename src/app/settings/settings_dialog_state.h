#pragma once
// The settings dialog without its widgets: the values being edited, the
// check against the site and saving. The dialog binds its fields to the
// public values and shows the texts this object produces.
#include "core/config/keyring.h"
#include "core/config/settings.h"

#include <QObject>
#include <QProcessEnvironment>
#include <QStringList>

#include <optional>

class QNetworkAccessManager;

namespace kestrova {

class SettingsDialogState : public QObject {
    Q_OBJECT
public:
    // `current`: the settings in use. The secrets shown are those kept in the
    // keyring, or in the config file when the keyring has none or does not
    // answer; a secret given by the environment is not shown (and not saved).
    // `keyring` and `network` must outlive this object; `keyring` may be null
    // (no keyring).
    SettingsDialogState(const Settings& current, Keyring* keyring, QNetworkAccessManager& network,
                        QProcessEnvironment env = QProcessEnvironment::systemEnvironment(),
                        QObject* parent = nullptr);

    // The values being edited.
    QString siteBaseUrl;
    PublishMethod publishMethod = PublishMethod::endpoint;
    QString wpUser;
    QString appPassword;     // secret
    QString submissionKey;   // secret
    QString uiLanguage;      // "de", "en" or "system"; applies at the next start
    QString appearance;      // "kestrova", "dark" or "high-contrast"; applies at the next start
    QString startPage;       // empty: /welcome; a path below the site or an address
    QString listPage;        // empty: /list/
    int trashDays = 30;      // how long a removed note stays in the trash

    // Notes on values that the command line or the environment sets,
    // so that a saved value does not apply while they do.
    QStringList overrideNotes() const;

    // Asks the site with the edited values: GET {site}/wp-json/, and for the
    // REST method GET {site}/wp-json/wp/v2/users/me?context=edit signed in
    // with the user and application password. Emits checkFinished with
    // sentences, one per line, on what works. A check still running is
    // abandoned.
    void check();
    bool checking() const { return checking_; }

    struct SaveResult {
        bool ok = false;
        QString message;                 // what happened, what needs a restart
        std::optional<Settings> applied; // the settings to use from now on
    };
    // Checks the site address, writes the config file and the keyring
    // (storeSettings) and reads the settings again.
    SaveResult save();

Q_SIGNALS:
    void checkFinished(const QString& report);

private:
    void checkSignInAs(QStringList lines);
    void finishCheck(const QStringList& lines);
    QString masked(QString text) const;

    Settings current_;
    Keyring* keyring_;
    QNetworkAccessManager& network_;
    QProcessEnvironment env_;
    bool checking_ = false;
    int checkRun_ = 0;
};

// Whether `text` is an absolute http(s) address with a host.
bool isSiteAddress(const QString& text);

} // namespace kestrova
