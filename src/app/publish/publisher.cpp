/*
 * Finds the note entry to send, passes it to publishEntry and turns the outcome into signals.
 * sendePost looks the entry up by id and sendEntry by outer HTML; both hand its index to sendAt,
 * because the post map key depends on the entry's place in the list. The network answer arrives
 * later, in callbacks bound to the publisher, while failures found beforehand are signalled during
 * the call itself. compose takes a separate path: it builds the state of a send dialog and sends
 * nothing itself.
 */
#include "app/publish/publisher.h"

#include "app/async/uncaught_error.h"
#include "app/publish/post_composer.h"
#include "core/config/debug_log.h"
#include "core/site/post_id_map.h"
#include "core/site/wp_post_service.h"

#include <QFuture>
#include <algorithm>

namespace kestrova {

Publisher::Publisher(const Settings& settings, QNetworkAccessManager* network, const NoteEntrySource* entries,
                     QObject* parent)
    : QObject(parent)
    , settings_(settings)
    , network_(network)
    , entries_(entries)
{
}

Publisher::~Publisher() = default;

// For failures found before anything is sent. postFailed is emitted before the calling slot
// returns, so receivers must be connected by then; unlike a failed send in sendAt, no text goes to
// the message bar.
void Publisher::fail(const QString& id, const QString& reason)
{
    reportUncaught(QStringLiteral("sendePost"), reason);
    Q_EMIT postFailed(id, reason);
}

void Publisher::setSettings(const Settings& settings)
{
    // Read before settings_ is replaced, since composeAvailable() looks at settings_. A change of
    // credentials alone therefore emits no signal.
    const bool before = composeAvailable();
    settings_ = settings;
    if (composeAvailable() != before)
        Q_EMIT composeAvailableChanged(composeAvailable());
}

PostComposer* Publisher::compose(const NoteEntry& entry)
{
    // The entry's key in the post id map: by its place in the list when it
    // is still there (the first of twin ids also answers to the plain id).
    const NoteEntryList& entries = entries_->entries();
    const auto at = std::find_if(entries.begin(), entries.end(), [&](const NoteEntry& e) { return e.html() == entry.html(); });
    const PostMapKey key = at != entries.end()
                               ? postMapKeyOf(entries, std::size_t(at - entries.begin()))
                               : PostMapKey{postKeyOf(entry.id, entry.address, entry.title, entry.comment), QString(), QString()};
    // Created without a parent, so it leaks unless the caller takes it over, as PublishDialog
    // does.
    auto* composer = new PostComposer(settings_, network_, defaultPostIdMapFile(), entry, key);
    connect(composer, &PostComposer::message, this, &Publisher::messageWithAction);
    return composer;
}

void Publisher::sendePost(const QString& id, const QString& status)
{
    const NoteEntryList& entries = entries_->entries();
    const auto entry = std::find_if(entries.begin(), entries.end(), [&](const NoteEntry& e) { return e.id == id; });
    if (entry == entries.end())
        return fail(id, QStringLiteral("no entry with the id \"%1\"").arg(id)); // untranslated: logged
    sendAt(std::size_t(entry - entries.begin()), status);
}

void Publisher::sendEntry(const NoteEntry& chosen, const QString& status)
{
    const NoteEntryList& entries = entries_->entries();
    const auto entry =
        std::find_if(entries.begin(), entries.end(), [&](const NoteEntry& e) { return e.html() == chosen.html(); });
    if (entry == entries.end())
        return fail(chosen.id, // untranslated: logged
                    QStringLiteral("the entry \"%1\" is no longer in the list").arg(chosen.id));
    sendAt(std::size_t(entry - entries.begin()), status);
}

void Publisher::sendAt(std::size_t index, const QString& status)
{
    const NoteEntry* entry = &entries_->entries().at(index);
    // Copied because the callbacks below run after this call has returned, when the list may have
    // changed and the entry pointer may no longer hold.
    const QString id = entry->id;
    if (!network_)
        return fail(id, QStringLiteral("no network access is available")); // untranslated: logged
    // Passing this as context runs both callbacks in the publisher's thread and drops them if the
    // publisher is destroyed first.
    publishEntry(*network_, settings_, PostIdMap(defaultPostIdMapFile()), id, entry->address, entry->title,
                 entry->comment, status, postMapKeyOf(entries_->entries(), index))
        .then(this,
              [this, id](const PublishResult& result) {
                  debugLog(QStringLiteral("--> Post returned <") + QString::number(result.status) + QStringLiteral(">;"));
                  // The REST method's longer hints stay up longer.
                  const bool longHint = !result.hint.isEmpty() && settings_.publishMethod == PublishMethod::rest;
                  Q_EMIT message(publishMessage(result), longHint ? 8 : 3);
                  Q_EMIT postSent(id, result.status);
              })
        .onFailed(this, [this, id](const std::exception& e) {
            // No answer (unreachable, cut off, TLS) or nothing sent: the
            // reason holds no secret (see publishEntry).
            const QString reason = QString::fromUtf8(e.what());
            reportUncaught(QStringLiteral("sendePost"), reason);
            Q_EMIT message(tr("Senden fehlgeschlagen: %1").arg(reason), 4);
            Q_EMIT postFailed(id, reason);
        });
}

} // namespace kestrova
