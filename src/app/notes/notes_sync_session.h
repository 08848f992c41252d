#pragma once
// The sync of the current notes file with its WebDAV folder while the app
// runs: after the file was opened, after each save (a few seconds later, so
// a burst of saves gives one sync), every few minutes, and on syncNow (the
// home menu's "Jetzt synchronisieren"). Each sync runs as one operation of
// the notes store (sync/notes_sync.h); notes it brings reach the list through
// the store's watch ("Notizen aus der Datei übernommen: " + count).
//
// status() is the one short line the notes tab shows: empty while the file
// is not linked, "Synchronisiert um 14:03", "Offline – Änderungen werden
// später übertragen", or why the last sync failed. The password is read once
// (environment, keyring, config file) and kept in memory only; it is never
// logged or shown.
#include "core/config/settings.h"
#include "core/sync/sync_link.h"

#include <QObject>
#include <QString>

#include <optional>

class QTimer;

namespace kestrova {

class NotesSession;
struct SyncReport;

class NotesSyncSession : public QObject {
    Q_OBJECT
public:
    static constexpr int kDefaultIntervalMinutes = 5;
    static constexpr int kAfterSaveDelayMs = 3000;

    NotesSyncSession(const Settings& settings, NotesSession* notes, QObject* parent = nullptr);

    void setSettings(const Settings& settings) { settings_ = settings; }
    // The link of the current notes file; nullopt while it has none.
    std::optional<SyncLink> link() const;
    QString status() const { return status_; }
    bool running() const { return running_; }
    // Whether a sync is due: one waits after a save, runs, or is to run again.
    bool syncDue() const;
    // Minutes between syncs while the app runs (config key sync/intervalMinutes).
    int intervalMinutes() const;
    void setIntervalMinutes(int minutes);
    // The link or its password changed (settings dialog): the kept password
    // is read again, and a linked file is synced at once.
    void linkChanged();

public Q_SLOTS:
    void syncNow();

Q_SIGNALS:
    void statusChanged(const QString& status);
    // A sync ended (ok: it completed).
    void finished(bool ok);

private:
    void setStatus(const QString& status);
    void syncEnded(const SyncReport& report);
    std::optional<QString> password(const SyncLink& link);

    Settings settings_;
    NotesSession* notes_;
    QTimer* afterSave_;
    QTimer* periodic_;
    QString status_;
    bool running_ = false;
    bool again_ = false;
    std::optional<QString> password_;
};

} // namespace kestrova
