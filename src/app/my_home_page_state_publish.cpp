// Sending a note entry to the site as a post or a draft.
#include "app/my_home_page_state.h"

#include "core/debug_log.h"
#include "core/post_id_map.h"
#include "core/wp_post_service.h"

#include <QFuture>
#include <algorithm>

namespace kestrova {

void MyHomePageState::sendePost(const QString& id, const QString& status, Done done)
{
    auto finish = [done]() {
        if (done)
            done();
    };
    const NoteEntryList& entries = store_->entries();
    const auto entry = std::find_if(entries.begin(), entries.end(), [&](const NoteEntry& e) { return e.id == id; });
    if (entry == entries.end()) {
        reportUncaught(QStringLiteral("sendePost"), QStringLiteral("no entry with the id \"%1\"").arg(id));
        finish();
        return;
    }
    if (!services_.network) {
        reportUncaught(QStringLiteral("sendePost"), QStringLiteral("no network access is available"));
        finish();
        return;
    }
    publishEntry(*services_.network, settings_, PostIdMap(defaultPostIdMapFile()), id, entry->address, entry->title,
                 entry->comment, status)
        .then(this,
              [this, finish](const PublishResult& result) {
                  debugLog(QStringLiteral("--> Post returned <") + QString::number(result.status) + QStringLiteral(">;"));
                  // The REST method's longer hints stay up longer.
                  const bool longHint = !result.hint.isEmpty() && settings_.publishMethod == PublishMethod::rest;
                  showMessage(publishMessage(result), longHint ? 8 : 3);
                  finish();
              })
        .onFailed(this, [this, finish](const std::exception& e) {
            // No answer (unreachable, cut off, TLS) or nothing sent: the
            // reason holds no secret (see publishEntry).
            const QString reason = QString::fromUtf8(e.what());
            reportUncaught(QStringLiteral("sendePost"), reason);
            showMessage(QStringLiteral("Senden fehlgeschlagen: ") + reason, 4);
            finish();
        });
}

} // namespace kestrova
