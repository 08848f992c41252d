// The notes tab's operations: opening an entry's link, removing entries.
#include "app/my_home_page_state.h"

#include "core/debug_log.h"

#include <QUrl>
#include <algorithm>

namespace kestrova {

void MyHomePageState::handleLinkTap(const std::optional<QString>& href, const QMap<QString, QString>&,
                                    const std::optional<HtmlElement>& element, Done done)
{
    // Done may be empty, so the exits go through this wrapper. It keeps its own copy of done,
    // because the answer of canLaunchUrl may come after this method has returned.
    auto finish = [done]() {
        if (done)
            done();
    };
    if (!element || element->isNull() || !element->hasLocalName(u"a")) {
        finish();
        return;
    }
    const QString address = href.value_or(QString());
    // The comment is looked up and shown before the address is checked, so a link without href
    // still gets its message, with an empty address. Only the Found case writes to
    // noteTextController; the other two leave its text as it was.
    const LinkComment found = commentOfLink(*element);
    switch (found.outcome) {
    case LinkComment::Outcome::NoEnclosingDiv:
        debugLog(QStringLiteral("Link geklickt: ") + address);
        debugLog(QStringLiteral("Eltern-Element ist kein erwartetes Div-Container."));
        showMessage(QStringLiteral("Link: ") + address + QStringLiteral(" (Eltern-Container nicht gefunden)"), 2);
        break;
    case LinkComment::Outcome::NoCommentDiv:
        debugLog(QStringLiteral("Link geklickt: ") + address);
        debugLog(QStringLiteral("Kein zugehöriges Comment-Div gefunden für diesen Link."));
        showMessage(QStringLiteral("Link: ") + address + QStringLiteral("\nKein Comment-Div gefunden."), 2);
        break;
    case LinkComment::Outcome::Found:
        noteTextController.setText(found.text);
        debugLog(QStringLiteral("Link geklickt: ") + address);
        debugLog(QStringLiteral("Zugehöriger Commentwert: ") + found.text);
        showMessage(QStringLiteral("Link: ") + address + QStringLiteral("\nCommentwert: ") + found.text, 3);
        break;
    }
    if (!href) {
        finish();
        return;
    }
    // StrictMode refuses what TolerantMode would repair, such as a raw space in the path. An empty
    // href ends here as well, since an empty QUrl is not valid.
    const QUrl uri(address, QUrl::StrictMode);
    if (!uri.isValid()) {
        reportUncaught(QStringLiteral("handleLinkTap"),
                       QStringLiteral("invalid URI \"%1\": %2").arg(address, uri.errorString()));
        finish();
        return;
    }
    if (!services_.urlLauncher) {
        reportUncaught(QStringLiteral("handleLinkTap"), QStringLiteral("no URL launcher is available"));
        finish();
        return;
    }
    services_.urlLauncher->canLaunchUrl(uri, [this, address, finish](bool can) {
        if (can) {
            // finish is handed on here, not called, so that done is not run before the loading has
            // begun.
            loadUrlInternal(address, finish);
            return;
        }
        debugLog(QStringLiteral("Konnte Link nicht öffnen: ") + address);
        finish();
    });
}

void MyHomePageState::removeDiv(const QString& id)
{
    // Picks by id, where removeEntryAt picks by position. The message follows whether or not an
    // entry matched.
    setState([this, &id]() { store_->removeEntriesWithId(id); });
    showMessage(QStringLiteral("Notiz entfernt."), 2);
}

void MyHomePageState::removeEntryAt(int index)
{
    // The index counts in the store's own list, not in a filtered view of it.
    setState([this, index]() { store_->removeEntryAt(index); });
    showMessage(QStringLiteral("Notiz entfernt."), 2);
}

} // namespace kestrova
