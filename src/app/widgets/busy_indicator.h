#pragma once
// An indeterminate circular progress indicator: an arc that turns while the
// widget is shown.
#include <QColor>
#include <QVariantAnimation>
#include <QWidget>

namespace kestrova {

class BusyIndicator : public QWidget {
    Q_OBJECT
public:
    explicit BusyIndicator(QWidget* parent = nullptr);

    void setColor(const QColor& color);
    QColor color() const { return color_; }
    // Whether the arc is turning (only while shown).
    bool isSpinning() const { return animation_.state() == QAbstractAnimation::Running; }

    QSize sizeHint() const override { return {36, 36}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QColor color_;
    QVariantAnimation animation_;
};

} // namespace kestrova
