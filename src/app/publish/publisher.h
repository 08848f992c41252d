#pragma once
// The publisher: sends one note entry to the site as a post or a draft, over
// the publishing method of the settings (the site's endpoint or the REST API;
// see core/wp_post_service.h).
//
// Depends on (given in the constructor, never owned): the settings (site,
// method, credentials; replaced by setSettings), the network access (may be
// null: then sending fails at once) and the entries to send from.
//
// Contract for sendePost(id, status):
//   - the first entry with that id is sent; none: an uncaught error is
//     logged and postFailed is emitted;
//   - an answer of any status logs "--> Post returned <status>;", shows
//     publishMessage() for 3 s (8 s for a REST hint) and emits postSent;
//   - no answer (unreachable, cut off, TLS, nothing sent) logs an uncaught
//     error and shows "Senden fehlgeschlagen: " + reason (4 s), postFailed.
//   Every call ends in exactly one of postSent and postFailed; calls do not
//   wait for each other. No text ever holds a secret.
#include "core/notes/note_entry.h"
#include "core/config/settings.h"

#include <QObject>

class QNetworkAccessManager;

namespace kestrova {

class PostComposer;

class Publisher : public QObject {
    Q_OBJECT
public:
    Publisher(const Settings& settings, QNetworkAccessManager* network, const NoteEntrySource* entries,
              QObject* parent = nullptr);
    ~Publisher() override;

    void setSettings(const Settings& settings);

    // Whether the send dialog ("Veröffentlichen …") can be used: with the
    // REST method only.
    bool composeAvailable() const { return settings_.publishMethod == PublishMethod::rest; }
    // The state of a send dialog for the entry (the caller owns it); its
    // messages come out of this publisher's messageWithAction.
    PostComposer* compose(const NoteEntry& entry);

public Q_SLOTS:
    // status: "publish" or "draft".
    void sendePost(const QString& id, const QString& status);
    // The same for exactly this entry (found by its outer HTML), also when
    // other entries share its id; each entry keeps a post of its own
    // (postMapKeyOf).
    void sendEntry(const kestrova::NoteEntry& entry, const QString& status);

Q_SIGNALS:
    // A text for the message bar, shown for `seconds`.
    void message(const QString& text, int seconds);
    // The site answered with `statusCode` (success or not).
    void postSent(const QString& id, int statusCode);
    // Nothing was sent, or no answer came; `reason` says why.
    void postFailed(const QString& id, const QString& reason);
    // A text for the message bar with an action that loads `link` in the
    // browser tab (no action when actionText is empty).
    void messageWithAction(const QString& text, int seconds, const QString& actionText, const QString& link);
    void composeAvailableChanged(bool available);

private:
    void sendAt(std::size_t index, const QString& status);
    void fail(const QString& id, const QString& reason);

    Settings settings_;
    QNetworkAccessManager* network_;
    const NoteEntrySource* entries_;
};

} // namespace kestrova
