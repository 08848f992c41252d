#pragma once
// Pull-to-refresh for a scroll area on the desktop: pulling past the top of
// the content asks for a refresh. A pull is either a mouse drag downwards
// that starts while the content is scrolled to its top, or a wheel/trackpad
// gesture upwards that begins while the content is at its top (a gesture
// that has scrolled the content first is no pull).
#include <QElapsedTimer>
#include <QObject>
#include <QPointF>

class QAbstractScrollArea;
class QWheelEvent;

namespace kestrova {

class PullToRefresh : public QObject {
    Q_OBJECT
public:
    // How far (logical pixels) a pull must go before it refreshes.
    static constexpr int kThreshold = 100;
    // One notch of a mouse wheel counts as this many pixels of pull.
    static constexpr int kPixelsPerNotch = 40;
    // A pause this long (ms) between wheel events ends a wheel pull.
    static constexpr int kWheelPauseMs = 400;

    // Watches `area`'s viewport; lives as long as `area`.
    explicit PullToRefresh(QAbstractScrollArea* area);

    // How far the pull in progress has gone (0 when none).
    qreal pullDistance() const { return pull_; }

Q_SIGNALS:
    void refreshRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool atTop() const;
    bool wheel(QWheelEvent* event);
    void reset();
    void trigger();

    QAbstractScrollArea* area_;
    qreal pull_ = 0;
    bool dragging_ = false;
    bool spent_ = false;        // this pull has already refreshed
    bool scrolled_ = false;     // this wheel gesture has scrolled the content
    QPointF dragStart_;
    QElapsedTimer lastWheel_;
};

} // namespace kestrova
