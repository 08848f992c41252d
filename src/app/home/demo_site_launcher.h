#pragma once
// Starts the demo site that comes with the app (kestrova-demo-site) for this
// run, on a free loopback port, as scripts/run does: its posts, submission
// key and demo WordPress user live in <data>/kestrova/demo-site/ (made once,
// owner-only), and the app gets the same key, user and password. The site
// ends with the launcher.
#include <QObject>
#include <QString>

class QProcess;
class QTimer;

namespace kestrova {

class DemoSiteLauncher : public QObject {
    Q_OBJECT
public:
    explicit DemoSiteLauncher(QObject* parent = nullptr);
    ~DemoSiteLauncher() override;

    // The demo site program: $KESTROVA_DEMO_SITE_BIN when set, else
    // kestrova-demo-site beside this program (an installed app), in the
    // build tree next to it (../demo-site/), or on the PATH. Empty when none
    // is found.
    static QString findProgram();
    // $XDG_DATA_HOME/kestrova/demo-site (XDG_DATA_HOME defaulting to ~/.local/share).
    static QString defaultDataDir();

    // Starts `program` with its data in `dataDir` (both made when missing)
    // and ends in started() or failed(). A site already running answers
    // started() again at once.
    void start(const QString& program, const QString& dataDir);
    bool running() const;

Q_SIGNALS:
    // The site listens at baseUrl; it takes this submission key, and the
    // user with this application password (secrets: never log them).
    void started(const QString& baseUrl, const QString& submissionKey, const QString& user,
                 const QString& appPassword);
    // German, for the user.
    void failed(const QString& reason);

private:
    void readAddress();
    void fail(const QString& reason);

    QProcess* process_ = nullptr;
    QTimer* timeout_ = nullptr;
    QString baseUrl_;
    QString key_;
    QString password_;
};

} // namespace kestrova
