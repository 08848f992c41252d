/*
 * Shows queued messages one at a time in a label laid over the bottom of the parent widget. Both
 * show calls put an item in the queue; showNext() takes the oldest, displays it and starts the
 * timer, and a timeout or a click on the action button hides the bar and calls showNext() again.
 * The running timer is the sign that a message is on display, so a new one waits while it is
 * active.
 */
#include "app/widgets/message_bar_widget.h"

#include "app/widgets/app_theme.h"

#include <QEvent>
#include <QPushButton>

namespace kestrova {

MessageBarWidget::MessageBarWidget(QWidget* parent)
    : QLabel(parent)
{
    setObjectName(QStringLiteral("messageBar"));
    setWordWrap(true);
    setMargin(14);
    // Read once, so a bar built before a theme change keeps its colours.
    const LookColors& c = AppTheme::colors();
    setStyleSheet(QStringLiteral("#messageBar { background: %1; color: %2; font-size: 14px; }")
                      .arg(AppTheme::css(c.messageBar), AppTheme::css(c.messageBarText)));
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);   // each message stays its full time
    connect(&timer_, &QTimer::timeout, this, [this]() {
        hide();
        showNext();
    });
    actionButton_ = new QPushButton(this);
    actionButton_->setObjectName(QStringLiteral("messageBarAction"));
    actionButton_->setFlat(true);
    actionButton_->setCursor(Qt::PointingHandCursor);
    QString frame = QStringLiteral("border: none;");
    QString focusFrame = frame;
    if (AppTheme::readingLook()) {
        // Framed in its own colour, with a wider mark in the bar's text colour.
        frame = QStringLiteral("border: 1px solid %1; margin: %2px;").arg(AppTheme::css(c.messageBarAction)).arg(c.focusWidth - 1);
        // Border plus margin is equal in both states: with focusWidth 2, 1 + 1 unfocused and 2 + 0
        // focused. The label therefore stays in place.
        focusFrame = QStringLiteral("border: %1px solid %2; margin: 0px;").arg(c.focusWidth).arg(AppTheme::css(c.messageBarText));
    }
    actionButton_->setStyleSheet(
        QStringLiteral("#messageBarAction { color: %1; background: transparent; font-size: 14px; font-weight: 600; "
                       "padding: 6px 10px; %2 }"
                       "#messageBarAction:hover, #messageBarAction:focus { background: #424242; }"
                       "#messageBarAction:focus { %3 }")
            .arg(AppTheme::css(c.messageBarAction), frame, focusFrame));
    actionButton_->hide();
    connect(actionButton_, &QPushButton::clicked, this, [this]() {
        // The action ends the message; it runs once.
        std::function<void()> action = std::exchange(action_, nullptr);
        // Otherwise the timer would still count as active and a new message would wait for it to
        // run out.
        timer_.stop();
        hide();
        if (action)
            action();
        showNext();
    });
    if (parent)
        parent->installEventFilter(this);
    hide();
}

void MessageBarWidget::show(const QString& text, int seconds)
{
    showWithAction(text, seconds, QString(), nullptr);
}

void MessageBarWidget::showWithAction(const QString& text, int seconds, const QString& actionText,
                                      std::function<void()> action)
{
    queue_.enqueue({text, seconds, actionText, std::move(action)});
    if (!timer_.isActive())
        showNext();
}

void MessageBarWidget::showNext()
{
    if (queue_.isEmpty())
        return;
    Item item = queue_.dequeue();
    setText(item.text);
    // A button needs both a label and a callable; this is tested before the callable is moved
    // away.
    const bool withAction = !item.actionText.isEmpty() && item.action;
    action_ = withAction ? std::move(item.action) : nullptr;
    actionButton_->setText(item.actionText);
    actionButton_->setVisible(withAction);
    // The text keeps clear of the button.
    setContentsMargins(0, 0, withAction ? actionButton_->sizeHint().width() + 12 : 0, 0);
    placeAtBottom();
    // The two-argument show() hides the inherited one, so the base class is named.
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
    // isVisibleTo() is needed because showNext() places the bar while it is still hidden, when
    // isVisible() would be false for the button.
    if (actionButton_->isVisibleTo(this)) {
        const QSize button = actionButton_->sizeHint();
        actionButton_->setGeometry(w - button.width() - 12, (h - button.height()) / 2, button.width(), button.height());
    }
}

bool MessageBarWidget::eventFilter(QObject* watched, QEvent* event)
{
    // A hidden bar can skip this, as showNext() places it afresh.
    if (watched == parentWidget() && event->type() == QEvent::Resize && isVisible())
        placeAtBottom();
    return QLabel::eventFilter(watched, event);
}

} // namespace kestrova
