#pragma once
// The browser tab's zoom: the keys Ctrl+Plus (also Ctrl+= and the keypad's
// plus), Ctrl+Minus and Ctrl+0 as actions for the browser tab's page, and a
// flat button "Zoom 120 %" that shows a zoom other than 100 % and sets it
// back to 100 % when clicked (hidden at 100 %).
#include <QToolButton>

class QAction;

namespace kestrova {

class PageZoom;

class ZoomButton : public QToolButton {
    Q_OBJECT
public:
    explicit ZoomButton(PageZoom* zoom, QWidget* parent = nullptr);

    // The three actions, shortcut context WidgetWithChildrenShortcut: add
    // them to the widget whose children the keys belong to.
    QList<QAction*> keyActions() const { return {zoomInAction_, zoomOutAction_, resetAction_}; }
    QAction* zoomInAction() const { return zoomInAction_; }
    QAction* zoomOutAction() const { return zoomOutAction_; }
    QAction* resetAction() const { return resetAction_; }

private:
    void showPercent(int percent);

    QAction* zoomInAction_ = nullptr;
    QAction* zoomOutAction_ = nullptr;
    QAction* resetAction_ = nullptr;
};

} // namespace kestrova
