// Sending a note entry to the site as a post or a draft.
#include "app/my_home_page_state.h"

#include "core/debug_log.h"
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
    submitPost(*services_.network, settings_, id, entry->address, entry->title, entry->comment, status)
        .then(this,
              [this, finish](int code) {
                  debugLog(QStringLiteral("--> Post returned <") + QString::number(code) + QStringLiteral(">;"));
                  showMessage(QStringLiteral("done: <") + QString::number(code) + QStringLiteral(">."), 3);
                  finish();
              })
        .onFailed(this, [this, finish](const std::exception& e) {
            reportUncaught(QStringLiteral("sendePost"), QString::fromUtf8(e.what()));
            finish();
        });
}

} // namespace kestrova
