#pragma once
// Two-way binding of a text field to a TextController.
#include "app/services/text_controller.h"

class QLineEdit;
class QPlainTextEdit;

namespace kestrova {

void bindText(QLineEdit* field, TextController* controller);
void bindText(QPlainTextEdit* field, TextController* controller);

} // namespace kestrova
