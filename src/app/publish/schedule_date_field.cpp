#include "app/publish/schedule_date_field.h"

#include <QKeyEvent>
#include <QLineEdit>

#include <algorithm>

namespace kestrova {

ScheduleDateField::ScheduleDateField(QWidget* parent)
    : QDateTimeEdit(parent)
{
}

void ScheduleDateField::keyPressEvent(QKeyEvent* event)
{
    const QString typed = event->text();
    const bool plain = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    const bool digit = plain && typed.size() == 1 && typed.front().isDigit();
    const bool separator = plain && typed.size() == 1 && (typed.front().isPunct() || typed.front().isSpace());
    QLineEdit* edit = lineEdit();
    const bool goingOn = edit->text() == typedText_ && edit->cursorPosition() == typedCursor_;

    // QDateTimeEdit moves on by itself once a section is full: the
    // separator typed after it must not move on a second time.
    if (separator && goingOn && movedOn_) {
        movedOn_ = false;
        event->accept();
        return;
    }
    if (separator && completeShortYear()) {
        movedOn_ = false;
        event->accept();
        return;
    }
    if (!digit) {
        movedOn_ = false;
        QDateTimeEdit::keyPressEvent(event);
        return;
    }
    // A new start in a section replaces it: the section under the cursor
    // (or where a wider selection begins) is selected first.
    if (!goingOn && currentSection() != NoSection && edit->selectedText() != sectionText(currentSection()))
        setSelectedSection(currentSection());
    const int before = currentSectionIndex();
    QDateTimeEdit::keyPressEvent(event);
    movedOn_ = currentSectionIndex() != before;
    typedText_ = edit->text();
    typedCursor_ = edit->cursorPosition();
}


bool ScheduleDateField::completeShortYear()
{
    if (currentSection() != YearSection || !displayFormat().contains(QLatin1String("yyyy")))
        return false;
    const QString typed = sectionText(YearSection);
    bool number = false;
    const int shortYear = typed.toInt(&number);
    if (!number || typed.size() != 2)
        return false;
    const QDate shown = date();
    const QDate first(2000 + shortYear, shown.month(), 1);
    setDate(QDate(first.year(), first.month(), std::min(shown.day(), first.daysInMonth())));
    const int next = currentSectionIndex() + 1;
    if (next < sectionCount()) {
        setCurrentSectionIndex(next);
        setSelectedSection(sectionAt(next));
    }
    return true;
}

void ScheduleDateField::focusOutEvent(QFocusEvent* event)
{
    completeShortYear();
    QDateTimeEdit::focusOutEvent(event);
}

} // namespace kestrova
