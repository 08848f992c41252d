#pragma once
// Keeps some left clicks away from the page: a press where `catches` says
// so (on one of the app's marks) never reaches the page, so a link under
// it is not followed and nothing in the page reacts. The click is the
// app's: its release is told to `clicked`. Pressing there and dragging
// still selects the page's text: once the pointer has moved beyond the
// drag distance, the page gets the press it was kept from, then the moves.
// A double click there is kept from the page too.
#include <QPointF>

#include <functional>
#include <memory>

class QMouseEvent;
class QObject;

namespace kestrova {

class ClickCatcher {
public:
    using Test = std::function<bool(const QPointF& pos)>;
    using Clicked = std::function<void(const QPointF& pos)>;

    ClickCatcher();
    ~ClickCatcher();

    // `pos` as the page counts it (CSS pixels in the viewport). None: every
    // click goes to the page.
    void setTest(Test catches) { catches_ = std::move(catches); }
    void setClicked(Clicked clicked) { clicked_ = std::move(clicked); }

    // For a mouse event on `target` (the widget the engine shows the page
    // in) at `pos` in CSS pixels: true when the event is the app's and the
    // page must not see it.
    bool filter(QObject* target, QMouseEvent* event, const QPointF& pos);

private:
    Test catches_;
    Clicked clicked_;
    std::unique_ptr<QMouseEvent> press_; // the press kept from the page
    bool replaying_ = false;
};

} // namespace kestrova
