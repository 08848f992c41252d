/*
 * Keeps the current notes file in step with its linked folder by running one sync at a time as a
 * job of the notes store. Loads, saves, a periodic timer and changes of the link all lead to
 * syncNow, which gathers the request and hands it over; syncEnded takes the report and turns it
 * into the status line. Calls that arrive during a run are merged into a single further run. The
 * link is looked up anew by the store's current path, so a file without one is simply passed over.
 */
#include "app/notes/notes_sync_session.h"
#include "app/language/local_dates.h"

#include "app/notes/notes_session.h"
#include "core/config/keyring.h"
#include "core/notesfile/notes_file.h"
#include "core/store/notes_store.h"
#include "core/sync/notes_sync.h"
#include "core/sync/sync_password.h"

#include <QPointer>
#include <QProcessEnvironment>
#include <QSettings>
#include <QTime>
#include <QTimer>

#include <memory>

namespace kestrova {

NotesSyncSession::NotesSyncSession(const Settings& settings, NotesSession* notes, QObject* parent)
    : QObject(parent)
    , settings_(settings)
    , notes_(notes)
    , afterSave_(new QTimer(this))
    , periodic_(new QTimer(this))
{
    // Each save starts this timer again from zero: with a delay of 3000 ms, saves at 0, 1 and 2
    // seconds lead to one sync at 5 seconds.
    afterSave_->setSingleShot(true);
    afterSave_->setInterval(kAfterSaveDelayMs);
    connect(afterSave_, &QTimer::timeout, this, &NotesSyncSession::syncNow);
    // Minutes to milliseconds: the default of 5 gives 300000.
    periodic_->setInterval(intervalMinutes() * 60 * 1000);
    connect(periodic_, &QTimer::timeout, this, &NotesSyncSession::syncNow);
    periodic_->start();

    // The status line may still speak of the file before, so it is cleared on every finished load,
    // even a failed one. A missing file is synced as well.
    connect(notes_, &NotesSession::loadFinished, this, [this](const QString&, NotesSession::LoadStatus status) {
        setStatus(QString());
        if (status == NotesSession::LoadStatus::loaded || status == NotesSession::LoadStatus::missing)
            syncNow();
    });
    connect(notes_->store(), &NotesStore::saved, this, [this]() { afterSave_->start(); });
}

std::optional<SyncLink> NotesSyncSession::link() const
{
    const std::optional<QString>& path = notes_->store()->path();
    if (!path)
        return std::nullopt;
    return SyncLinkStore().find(*path);
}

// The save timer also runs for files without a link, where its sync would do nothing; hence a
// waiting timer counts only together with a link.
bool NotesSyncSession::syncDue() const
{
    return running_ || again_ || (afterSave_->isActive() && link());
}

int NotesSyncSession::intervalMinutes() const
{
    const int m = QSettings(settings_.configFile, QSettings::IniFormat)
                      .value(QStringLiteral("sync/intervalMinutes"), kDefaultIntervalMinutes)
                      .toInt();
    // Text that is not a number becomes 0 in toInt, so it gets the default just as 0 or -3 does.
    return m >= 1 ? m : kDefaultIntervalMinutes;
}

void NotesSyncSession::setIntervalMinutes(int minutes)
{
    QSettings(settings_.configFile, QSettings::IniFormat).setValue(QStringLiteral("sync/intervalMinutes"), minutes);
    periodic_->start(std::max(1, minutes) * 60 * 1000);
}

void NotesSyncSession::linkChanged()
{
    password_.reset();
    if (link())
        syncNow();
    else
        setStatus(QString());
}

// Looked up once and then kept. If nothing is found, password_ stays empty and the next sync looks
// again.
std::optional<QString> NotesSyncSession::password(const SyncLink& link)
{
    if (!password_) {
        const std::unique_ptr<Keyring> keyring = makeDesktopKeyring();
        password_ = readSyncPassword(link.folderUrl, link.user, QProcessEnvironment::systemEnvironment(),
                                     keyring.get(), settings_.configFile);
    }
    return password_;
}

void NotesSyncSession::syncNow()
{
    // This run also covers the save that the timer was waiting for, so a second sync for it is not
    // needed.
    afterSave_->stop();
    NotesStore* store = notes_->store();
    const std::optional<SyncLink> l = link();
    if (!l || !store->path())
        return;
    // Three calls during a run set the same flag and so give one more sync, started by syncEnded.
    if (running_) {
        again_ = true;
        return;
    }
    const std::optional<QString> secret = password(*l);
    if (!secret) {
        setStatus(tr("Kein Passwort für die Synchronisation hinterlegt (Einstellungen)."));
        return;
    }
    SyncRequest req;
    req.notesFile = *store->path();
    req.keyText = keyText(settings_, notesPasswordOf(req.notesFile));
    req.passphrase = store->passphrase();
    req.folderUrl = l->folderUrl;
    req.user = l->user;
    req.password = *secret;
    running_ = true;
    again_ = false;
    // Shared by both callbacks: the job fills the report and the second callback reads it,
    // whichever of them lives longer. The job works on its own copy of the request and does not
    // touch this object, and the QPointer covers the case that the session is deleted before the
    // job ends.
    auto report = std::make_shared<SyncReport>();
    store->runFileJob(
        [req, report]() {
            *report = syncNotesFile(req);
            return report->localWritten;
        },
        [self = QPointer<NotesSyncSession>(this), report]() {
            if (self)
                self->syncEnded(*report);
        });
}

void NotesSyncSession::syncEnded(const SyncReport& report)
{
    // Cleared before syncNow is called below; otherwise that call would take the sync as still
    // running and just set again_.
    running_ = false;
    switch (report.status) {
    case SyncReport::Done:
        // untranslated: a time format, not words
        setStatus(tr("Synchronisiert um %1").arg(timeText(QTime::currentTime())));
        break;
    case SyncReport::Unreachable:
        setStatus(tr("Offline – Änderungen werden später übertragen"));
        break;
    case SyncReport::Failed:
        if (report.message.contains(QStringLiteral("(401)")))
            password_.reset(); // read again next time: it may have been changed meanwhile
        setStatus(report.message);
        break;
    }
    Q_EMIT finished(report.ok());
    if (again_)
        syncNow();
}

void NotesSyncSession::setStatus(const QString& status)
{
    if (status == status_)
        return;
    status_ = status;
    Q_EMIT statusChanged(status_);
}

} // namespace kestrova
