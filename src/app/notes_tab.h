#pragma once
// The notes tab: the entries of the notes list as cards.
#include <QWidget>

class QLabel;

namespace kestrova {

class MyHomePageState;

class NotesTab : public QWidget {
    Q_OBJECT
public:
    explicit NotesTab(MyHomePageState* state, QWidget* parent = nullptr);

    // The centred text shown when there are no entries.
    QLabel* emptyLabel() const { return empty_; }

private:
    void rebuild();

    MyHomePageState* state_;
    QLabel* empty_ = nullptr;
};

} // namespace kestrova
