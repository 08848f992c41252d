#pragma once
// The send dialog's date and time of a scheduled post: a QDateTimeEdit that
// takes typed digits wherever the cursor stands. The plain QDateTimeEdit
// only overwrites a section that is selected; with the cursor placed by a
// click inside or behind a full section ("17|.05.2027") it drops every
// digit. Here the first digit typed selects the section under the cursor,
// so "02.01.2027 14:30", "2.1.2027 9:05" or "020120271430" typed after a
// click land in the sections they name. Digits that follow one another
// (the cursor where the last one left it, the text as it left it) go on
// filling the section as in QDateTimeEdit. A two-digit year is this
// century's: "2.1.27" is 02.01.2027.
#include <QDateTimeEdit>

namespace kestrova {

class ScheduleDateField : public QDateTimeEdit {
    Q_OBJECT
public:
    explicit ScheduleDateField(QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // A year typed with one or two digits ("27") is this century's (2027):
    // set it and move to the next section. False when the year section is
    // not being typed in that way.
    bool completeShortYear();

    // The field as the last digit typed left it.
    QString typedText_;
    int typedCursor_ = -1;
    // That digit filled its section and QDateTimeEdit moved to the next.
    bool movedOn_ = false;
};

} // namespace kestrova
