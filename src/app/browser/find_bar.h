#pragma once
// Find in the page, for the browser tab: a bar with the search field, the
// count ("2 von 5", "Kein Treffer"), the previous and next buttons and a
// close button. Hidden until Ctrl+F; the page's matches are marked as the
// reader types. Return and F3 go to the next match, Shift+Return and
// Shift+F3 to the previous; Escape in the bar closes it, clears the marks
// and gives the focus back to the page. A page that starts loading clears
// the count (the new page's matches are found with the next search).
#include <QWidget>

class QAction;
class QLabel;
class QLineEdit;
class QToolButton;

namespace kestrova {

class BrowserState;
struct FindTextResult;

class FindBar : public QWidget {
    Q_OBJECT
public:
    explicit FindBar(BrowserState* browser, QWidget* parent = nullptr);

    // Ctrl+F, F3 and Shift+F3, shortcut context WidgetWithChildrenShortcut:
    // add them to the widget whose children the keys belong to.
    QList<QAction*> keyActions() const { return {findAction_, nextAction_, previousAction_}; }
    QAction* findAction() const { return findAction_; }
    QLineEdit* field() const { return field_; }
    QLabel* countLabel() const { return count_; }
    QToolButton* previousButton() const { return previous_; }
    QToolButton* nextButton() const { return next_; }
    QToolButton* closeButton() const { return close_; }

public Q_SLOTS:
    // Shows the bar with the field focused and its text selected; a text
    // already there is searched again.
    void open();
    void close();
    void findNext();
    void findPrevious();

Q_SIGNALS:
    // A search answered (for tests and screen readers: the count's text).
    void searched(const QString& countText);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void find(bool backward);
    void showResult(const FindTextResult& result);

    BrowserState* browser_;
    QLineEdit* field_ = nullptr;
    QLabel* count_ = nullptr;
    QToolButton* previous_ = nullptr;
    QToolButton* next_ = nullptr;
    QToolButton* close_ = nullptr;
    QAction* findAction_ = nullptr;
    QAction* nextAction_ = nullptr;
    QAction* previousAction_ = nullptr;
    // The search whose answer counts: answers to earlier ones are dropped.
    int request_ = 0;
};

} // namespace kestrova
