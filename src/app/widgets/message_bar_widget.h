#pragma once
// The message bar at the bottom of the window: messages are queued and shown
// one after another, each for its own time.
#include "app/services/platform_services.h"

#include <QLabel>
#include <QQueue>
#include <QTimer>

#include <functional>

class QPushButton;

namespace kestrova {

class MessageBarWidget : public QLabel, public MessageBar {
    Q_OBJECT
public:
    explicit MessageBarWidget(QWidget* parent = nullptr);
    void show(const QString& text, int seconds) override;
    void showWithAction(const QString& text, int seconds, const QString& actionText,
                        std::function<void()> action) override;

    // The button of the message shown now (hidden when it has none).
    QPushButton* actionButton() const { return actionButton_; }

    // The message shown now (empty when none) and those still waiting.
    QString currentText() const { return isVisible() ? text() : QString(); }
    int pendingCount() const { return int(queue_.size()); }

Q_SIGNALS:
    void messageShown(const QString& text, int seconds);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showNext();
    void placeAtBottom();

    struct Item {
        QString text;
        int seconds;
        QString actionText;
        std::function<void()> action;
    };
    QQueue<Item> queue_;
    QTimer timer_;
    QPushButton* actionButton_ = nullptr;
    std::function<void()> action_;
};

} // namespace kestrova
