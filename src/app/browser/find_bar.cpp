/*
 * Runs a text search on the shown page from a row of field, count and buttons. Typing, Return, the
 * keys and the buttons all end in find(), which hands the text to the web view and gets the result
 * later through a callback to showResult(). The counter request_ ties the two ends together: each
 * new search, a closed bar and a page start raise it, and an answer carrying an older number is
 * dropped. The view is fetched from BrowserState at each use, since it can be null, while the
 * BrowserState itself must not be.
 */
#include "app/browser/find_bar.h"

#include "app/browser/browser_state.h"
#include "app/widgets/app_theme.h"
#include "app/widgets/reading_looks.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QShortcut>
#include <QStyle>
#include <QToolButton>

namespace kestrova {

namespace {

// The button is made without a parent; adding it to the row layout hands it to the bar, which then
// deletes it. The reading look is asked for once, here.
QToolButton* barButton(const QString& name, const QString& accessibleName, const QString& tip)
{
    auto* b = new QToolButton();
    b->setObjectName(name);
    b->setAutoRaise(true);
    b->setAccessibleName(accessibleName);
    b->setToolTip(tip);
    b->setCursor(Qt::PointingHandCursor);
    if (AppTheme::readingLook())
        b->setStyleSheet(readingLookFrame(AppTheme::colors(), QStringLiteral("QToolButton")));
    return b;
}

} // namespace

FindBar::FindBar(BrowserState* browser, QWidget* parent)
    : QWidget(parent)
    , browser_(browser)
{
    setObjectName(QStringLiteral("findBar"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 2, 8, 2);
    row->setSpacing(4);

    field_ = new QLineEdit();
    field_->setObjectName(QStringLiteral("findField"));
    field_->setPlaceholderText(tr("In der Seite suchen"));
    field_->setAccessibleName(tr("In der Seite suchen"));
    field_->setClearButtonEnabled(true);
    field_->setMinimumWidth(field_->fontMetrics().averageCharWidth() * 28);
    field_->installEventFilter(this);
    row->addWidget(field_);
    count_ = new QLabel();
    count_->setObjectName(QStringLiteral("findCount"));
    count_->setTextFormat(Qt::PlainText);
    // Reserves the width of "Kein Treffer" plus 8 pixels, so the buttons to the right do not jump
    // when the empty label gets that text.
    count_->setMinimumWidth(count_->fontMetrics().horizontalAdvance(tr("Kein Treffer")) + 8);
    row->addWidget(count_);
    previous_ = barButton(QStringLiteral("findPrevious"), tr("Voriger Treffer"), tr("Voriger Treffer (Umschalt+F3)"));
    previous_->setArrowType(Qt::UpArrow);
    row->addWidget(previous_);
    next_ = barButton(QStringLiteral("findNext"), tr("Nächster Treffer"), tr("Nächster Treffer (F3)"));
    next_->setArrowType(Qt::DownArrow);
    row->addWidget(next_);
    row->addStretch(1);
    close_ = barButton(QStringLiteral("findClose"), tr("Suche schließen"), tr("Suche schließen (Esc)"));
    close_->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    row->addWidget(close_);

    // The actions are only owned by the bar, not added to it. A hidden widget's shortcuts do not
    // fire, so Ctrl+F could not open the bar if it hung on the bar alone.
    auto make = [this](const QString& name, const QString& text, const QKeySequence& key) {
        auto* a = new QAction(text, this);
        a->setObjectName(name);
        a->setShortcut(key);
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        return a;
    };
    findAction_ = make(QStringLiteral("find_in_page"), tr("In der Seite suchen"), QKeySequence::Find);
    nextAction_ = make(QStringLiteral("find_next"), tr("Nächster Treffer"), QKeySequence(Qt::Key_F3));
    previousAction_ = make(QStringLiteral("find_previous"), tr("Voriger Treffer"), QKeySequence(Qt::SHIFT | Qt::Key_F3));
    connect(findAction_, &QAction::triggered, this, &FindBar::open);
    connect(nextAction_, &QAction::triggered, this, &FindBar::findNext);
    connect(previousAction_, &QAction::triggered, this, &FindBar::findPrevious);
    connect(next_, &QToolButton::clicked, this, &FindBar::findNext);
    connect(previous_, &QToolButton::clicked, this, &FindBar::findPrevious);
    connect(close_, &QToolButton::clicked, this, &FindBar::close);
    // Unlike the three actions, this belongs to the bar itself, so Escape closes the search only
    // while the focus is inside the bar.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this, &FindBar::close);

    connect(field_, &QLineEdit::textChanged, this, [this]() { find(false); });
    // Raising the number also voids an answer still on its way, which would otherwise write the
    // old page's count after the label was cleared.
    connect(browser_, &BrowserState::pageStarted, this, [this]() {
        ++request_;
        count_->clear();
    });
}

void FindBar::open()
{
    // Has to be read before show(). close() took the marks away, so a text left in the field is
    // searched again; with the bar already open, only focus and selection change.
    const bool wasOpen = isVisible();
    show();
    field_->setFocus(Qt::ShortcutFocusReason);
    field_->selectAll();
    if (!wasOpen && !field_->text().isEmpty())
        find(false);
}

void FindBar::close()
{
    WebViewController* view = browser_->webViewController();
    // The focus goes to the page before the bar hides: hiding it with the
    // focus inside would hand the focus on as Tab does, and the page would
    // move to its first link.
    if (isAncestorOf(QApplication::focusWidget()) && view && view->view())
        view->view()->setFocus(Qt::OtherFocusReason);
    hide();
    // An answer arriving after this point would fill the label again, and the old count would show
    // at the next opening.
    ++request_;
    count_->clear();
    if (view)
        view->findText(QString(), false, {});
}

void FindBar::findNext()
{
    // open() searches for a text left in the field by itself, so returning here avoids a second
    // search that would skip ahead.
    if (!isVisible() || field_->text().isEmpty()) {
        open();
        return;
    }
    find(false);
}

void FindBar::findPrevious()
{
    if (!isVisible() || field_->text().isEmpty()) {
        open();
        return;
    }
    find(true);
}

void FindBar::find(bool backward)
{
    WebViewController* view = browser_->webViewController();
    // Raised before the early returns, so emptying the field also voids a running search. From 0,
    // typing "a" and then "b" sends requests 1 and 2; if the answer to 1 comes last, 1 differs
    // from request_ 2 and is ignored.
    const int request = ++request_;
    if (!view)
        return;
    if (field_->text().isEmpty()) {
        count_->clear();
        view->findText(QString(), false, {});
        return;
    }
    // The view can outlive the bar, so the callback checks that the bar still exists before it
    // reads request_.
    QPointer<FindBar> self(this);
    view->findText(field_->text(), backward, [self, request](const FindTextResult& result) {
        if (self && request == self->request_)
            self->showResult(result);
    });
}

void FindBar::showResult(const FindTextResult& result)
{
    if (result.matches == 0)
        count_->setText(tr("Kein Treffer"));
    else
        count_->setText(tr("%1 von %2").arg(result.activeMatch).arg(result.matches));
    Q_EMIT searched(count_->text());
}

// Handles Return and the keypad's Enter before the field sees them. Returning true ends the key
// press here, so the field emits no returnPressed and no parent widget reacts to it.
bool FindBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == field_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            find(key->modifiers() & Qt::ShiftModifier);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace kestrova
