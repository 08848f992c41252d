#include "app/widgets/message_bar_widget.h"

#include <QEvent>

namespace kestrova {

MessageBarWidget::MessageBarWidget(QWidget* parent)
    : QLabel(parent)
{
    setObjectName(QStringLiteral("messageBar"));
    setWordWrap(true);
    setMargin(14);
    setStyleSheet(QStringLiteral("#messageBar { background: #323232; color: white; font-size: 14px; }"));
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);   // each message stays its full time
    connect(&timer_, &QTimer::timeout, this, [this]() {
        hide();
        showNext();
    });
    if (parent)
        parent->installEventFilter(this);
    hide();
}

void MessageBarWidget::show(const QString& text, int seconds)
{
    queue_.enqueue({text, seconds});
    if (!timer_.isActive())
        showNext();
}

void MessageBarWidget::showNext()
{
    if (queue_.isEmpty())
        return;
    const Item item = queue_.dequeue();
    setText(item.text);
    placeAtBottom();
    QLabel::show();
    raise();
    timer_.start(item.seconds * 1000);
    Q_EMIT messageShown(item.text, item.seconds);
}

void MessageBarWidget::placeAtBottom()
{
    if (!parentWidget())
        return;
    const int w = parentWidget()->width();
    const int h = heightForWidth(w) > 0 ? heightForWidth(w) : sizeHint().height();
    setGeometry(0, parentWidget()->height() - h, w, h);
}

bool MessageBarWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize && isVisible())
        placeAtBottom();
    return QLabel::eventFilter(watched, event);
}

} // namespace kestrova
