#include "app/publish/publisher.h"

#include "app/async/uncaught_error.h"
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

void Publisher::sendePost(const QString& id, const QString& status)
{
    const NoteEntryList& entries = entries_->entries();
    const auto entry = std::find_if(entries.begin(), entries.end(), [&](const NoteEntry& e) { return e.id == id; });
    if (entry == entries.end()) {
        const QString reason = QStringLiteral("no entry with the id \"%1\"").arg(id); // untranslated: logged
        reportUncaught(QStringLiteral("sendePost"), reason);
        Q_EMIT postFailed(id, reason);
        return;
    }
    if (!network_) {
        const QString reason = QStringLiteral("no network access is available"); // untranslated: logged
        reportUncaught(QStringLiteral("sendePost"), reason);
        Q_EMIT postFailed(id, reason);
        return;
    }
    publishEntry(*network_, settings_, PostIdMap(defaultPostIdMapFile()), id, entry->address, entry->title,
                 entry->comment, status)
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
