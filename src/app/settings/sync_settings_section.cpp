/*
 * Builds the settings group that ties the open notes file to a WebDAV folder, and carries out its
 * checking, linking and unlinking. The fields start from the stored link and its kept password. A
 * check runs on a worker thread and leaves what it learned about the server in checked_, which
 * saveLink() stores only if folder and user are still the ones checked. Link and password are
 * stored before the running session is told, and saving the whole dialog takes the same path as
 * the link button.
 */
#include "app/settings/sync_settings_section.h"

#include "app/notes/notes_sync_session.h"
#include "core/sync/folder_check.h"
#include "core/sync/notes_sync.h"
#include "core/sync/sync_password.h"
#include "core/sync/webdav_client.h"

#include <QFileInfo>
#include <QFormLayout>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

namespace kestrova {

// Both the notes file and the session may be absent. Without a notes file the group is still built
// in full, so the members are valid, but it is disabled at the end.
SyncSettingsSection::SyncSettingsSection(const std::optional<QString>& notesFile, NotesSyncSession* sync,
                                         Keyring* keyring, const QString& configFile, QWidget* parent)
    : QGroupBox(tr("Synchronisation"), parent)
    , notesFile_(notesFile)
    , sync_(sync)
    , keyring_(keyring)
    , configFile_(configFile)
{
    setObjectName(QStringLiteral("syncSection"));
    auto* layout = new QVBoxLayout(this);
    auto* about = new QLabel(notesFile_ ? tr("Notizdatei %1 mit einem WebDAV-Ordner (z. B. Nextcloud) abgleichen.")
                                              .arg(QFileInfo(*notesFile_).fileName())
                                        : tr("Keine Notizdatei geöffnet."));
    about->setWordWrap(true);
    // Plain text keeps a file name containing angle brackets from being rendered as markup.
    about->setTextFormat(Qt::PlainText);
    layout->addWidget(about);

    auto* form = new QFormLayout();
    layout->addLayout(form);
    folder_ = new QLineEdit();
    folder_->setObjectName(QStringLiteral("syncFolder"));
    folder_->setPlaceholderText(QStringLiteral("https://cloud.example/remote.php/dav/files/NAME/Notizen/"));
    form->addRow(tr("Ordneradresse"), folder_);
    user_ = new QLineEdit();
    user_->setObjectName(QStringLiteral("syncUser"));
    form->addRow(tr("Benutzername"), user_);
    password_ = new QLineEdit();
    password_->setObjectName(QStringLiteral("syncPassword"));
    password_->setEchoMode(QLineEdit::Password);
    reveal_ = new QToolButton();
    reveal_->setText(tr("Zeigen"));
    reveal_->setCheckable(true);
    reveal_->setToolTip(tr("Das Passwort im Klartext zeigen"));
    auto* passwordRow = new QHBoxLayout();
    passwordRow->addWidget(password_, 1);
    passwordRow->addWidget(reveal_);
    form->addRow(tr("Passwort"), passwordRow);
    interval_ = new QSpinBox();
    // From one minute to one day (1440 minutes).
    interval_->setRange(1, 24 * 60);
    interval_->setSuffix(tr(" min"));
    // The interval comes from the running session, not from the link; without a session the
    // default is shown.
    interval_->setValue(sync_ ? sync_->intervalMinutes() : NotesSyncSession::kDefaultIntervalMinutes);
    form->addRow(tr("Abgleich alle"), interval_);
    safety_ = new QLabel();
    safety_->setObjectName(QStringLiteral("syncServerSafety"));
    safety_->setWordWrap(true);
    safety_->setTextFormat(Qt::PlainText);
    form->addRow(tr("Server"), safety_);

    auto* buttons = new QHBoxLayout();
    check_ = new QPushButton(tr("Verbindung prüfen"));
    link_ = new QPushButton(tr("Verknüpfen"));
    unlink_ = new QPushButton(tr("Verknüpfung lösen"));
    // Return in the dialog stays with its own default button.
    for (QPushButton* b : {check_, link_, unlink_})
        b->setAutoDefault(false);
    buttons->addWidget(check_);
    buttons->addStretch(1);
    buttons->addWidget(link_);
    buttons->addWidget(unlink_);
    layout->addLayout(buttons);
    report_ = new QLabel();
    report_->setObjectName(QStringLiteral("syncReport"));
    report_->setWordWrap(true);
    report_->setTextFormat(Qt::PlainText);
    report_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(report_);

    const std::optional<SyncLink> link = notesFile_ ? SyncLinkStore().find(*notesFile_) : std::nullopt;
    if (link) {
        folder_->setText(link->folderUrl);
        user_->setText(link->user);
        // The kept password (not one the environment gives).
        password_->setText(readSyncPassword(link->folderUrl, link->user, QProcessEnvironment(), keyring_, configFile_)
                               .value_or(QString()));
    }
    // Without a link, default traits stand for a server about which nothing has been learned yet.
    safety_->setText(serverSafetyText(link ? link->server : ServerTraits{}, Detail::verdict));
    unlink_->setEnabled(link.has_value());
    // Disabling the group disables its children too, whatever their own state.
    setEnabled(notesFile_.has_value());

    connect(reveal_, &QToolButton::toggled, this, [this](bool on) {
        password_->setEchoMode(on ? QLineEdit::Normal : QLineEdit::Password);
        reveal_->setText(on ? tr("Verbergen") : tr("Zeigen"));
    });
    connect(check_, &QPushButton::clicked, this, &SyncSettingsSection::check);
    connect(link_, &QPushButton::clicked, this, &SyncSettingsSection::saveLink);
    connect(unlink_, &QPushButton::clicked, this, &SyncSettingsSection::removeLink);
}

// The button stays disabled until the result is in, so clicks cannot start overlapping checks. The
// watcher is a child of this section: if the section goes first, the handler no longer runs.
void SyncSettingsSection::check()
{
    check_->setEnabled(false);
    report_->setText(tr("Prüfe …"));
    auto* watcher = new QFutureWatcher<FolderCheck>(this);
    // Folder and user are captured now, in the form saveLink() compares, so the result is
    // remembered for what was checked even if the fields are edited meanwhile.
    const QString folder = normalisedFolderAddress(folder_->text());
    const QString user = user_->text().trimmed();
    connect(watcher, &QFutureWatcher<FolderCheck>::finished, this, [this, watcher, folder, user]() {
        check_->setEnabled(true);
        const FolderCheck c = watcher->result();
        report_->setText(c.message);
        // A result without traits leaves the earlier checked_ and safety text in place.
        if (c.traits) {
            checked_ = Checked{folder, user, *c.traits};
            safety_->setText(serverSafetyText(*c.traits, Detail::verdict));
        }
        // Deletion is deferred because this code runs inside the watcher's own signal.
        watcher->deleteLater();
    });
    // The field texts are copied on the GUI thread, since a worker must not touch widgets. The
    // handler is connected before the future is set, so that a quick result is not missed.
    watcher->setFuture(QtConcurrent::run(
        [folder = folder_->text(), user = user_->text(), password = password_->text()]() {
            return checkSyncFolder(folder, user, password);
        }));
}

// Each failure is reported and ends the method, so the session hears of a change only after both
// link and password were stored.
void SyncSettingsSection::saveLink()
{
    if (!notesFile_)
        return;
    if (const std::optional<QString> bad = checkFolderAddress(folder_->text())) {
        report_->setText(*bad);
        return;
    }
    if (user_->text().trimmed().isEmpty()) {
        report_->setText(tr("Bitte einen Benutzernamen angeben."));
        return;
    }
    const QString folder = normalisedFolderAddress(folder_->text());
    const QString user = user_->text().trimmed();
    const SyncLinkStore links;
    const std::optional<SyncLink> kept = links.find(*notesFile_);
    try {
        // Traits belong to one pair of folder and user; after an edit to either, the earlier check
        // no longer counts.
        const bool checkedThis = checked_ && checked_->folder == folder && checked_->user == user;
        // Three cases: a new or changed pair gets a fresh link, with traits if it was checked; an
        // unchanged pair with a matching check gets only its traits replaced; an unchanged pair
        // without one writes no link.
        if (!kept || kept->folderUrl != folder || kept->user != user) {
            SyncLink link = SyncLink::to(folder, user);
            if (checkedThis)
                link.server = checked_->traits;
            links.put(*notesFile_, link);
        } else if (checkedThis) {
            // Starts from the kept link so that its remaining fields survive.
            SyncLink link = *kept;
            link.server = checked_->traits;
            links.put(*notesFile_, link, SyncLinkStore::Base::keep);
        }
    } catch (const std::exception& e) {
        report_->setText(tr("Die Verknüpfung kann nicht gespeichert werden: %1").arg(QString::fromUtf8(e.what())));
        return;
    }
    // Runs even if the link did not change, so that a new password alone is saved too.
    const SyncPasswordStored stored = storeSyncPassword(folder, user, password_->text(), keyring_, configFile_);
    if (!stored.ok) {
        report_->setText(stored.error);
        return;
    }
    if (sync_) {
        // The interval is set first, so it is already in place when the session reacts to the
        // link.
        sync_->setIntervalMinutes(interval_->value());
        sync_->linkChanged();
    }
    // Shows the normalised address, so that the field agrees with what was stored.
    folder_->setText(folder);
    unlink_->setEnabled(true);
    report_->setText(stored.inConfigFile
                         ? tr("Verknüpft. Kein Schlüsselbund erreichbar: das Passwort steht in der Einstellungsdatei "
                              "(nur für Sie lesbar).")
                         : tr("Verknüpft; die Notizen werden jetzt abgeglichen."));
}

// Entry point for saving the whole dialog, which must also work for users who do not synchronise:
// an empty address without a link ends silently instead of showing an error.
void SyncSettingsSection::saveWithDialog()
{
    if (!notesFile_)
        return;
    if (folder_->text().trimmed().isEmpty() && !SyncLinkStore().find(*notesFile_))
        return; // nothing to link
    // An emptied address with an existing link still goes to saveLink() and its address check; it
    // does not count as unlinking, which has its own button.
    saveLink();
}

// The session is told only once the link is gone, so a failed removal changes neither it nor the
// buttons. The fields and checked_ keep their content, and the stored password is not touched
// here.
void SyncSettingsSection::removeLink()
{
    if (!notesFile_)
        return;
    if (!SyncLinkStore().remove(*notesFile_)) {
        report_->setText(tr("Die Verknüpfung kann nicht gelöst werden."));
        return;
    }
    if (sync_)
        sync_->linkChanged();
    unlink_->setEnabled(false);
    safety_->setText(serverSafetyText(ServerTraits{}, Detail::verdict));
    report_->setText(tr("Verknüpfung gelöst. Die Notizdatei und ihre Kopie auf dem Server bleiben erhalten."));
}

} // namespace kestrova
