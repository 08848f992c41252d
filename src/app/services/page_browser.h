#pragma once
// The browser as the notes see it: the page shown, and a way to open an
// address in the browser tab.
#include <QString>

#include <optional>

namespace kestrova {

class WebViewController;

class PageBrowser {
public:
    virtual ~PageBrowser() = default;
    // The view of the page shown; null when there is none.
    virtual WebViewController* webViewController() const = 0;
    // The address of the page shown, as the last page start reported it;
    // nullopt while none was reported (the start page, or before the first).
    virtual std::optional<QString> shownPageAddress() const = 0;
    // Opens `address` in the browser tab; true when a load was requested.
    virtual bool loadUrlInternal(const QString& address) = 0;
};

} // namespace kestrova
