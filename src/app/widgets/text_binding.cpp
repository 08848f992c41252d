/*
 * Keeps a text field and a TextController on the same text. The controller's text wins when the
 * binding is made; later edits in the field go to the controller, and controller changes go back
 * to the field unless it already shows that text, which spares the user's cursor position.
 */
#include "app/widgets/text_binding.h"

#include <QLineEdit>
#include <QPlainTextEdit>

namespace kestrova {

void bindText(QLineEdit* field, TextController* controller)
{
    field->setText(controller->text());
    QObject::connect(controller, &TextController::changed, field, [field](const QString& text) {
        if (field->text() != text)
            field->setText(text);
    });
    QObject::connect(field, &QLineEdit::textEdited, controller,
                     [controller](const QString& text) { controller->setText(text); });
}

void bindText(QPlainTextEdit* field, TextController* controller)
{
    field->setPlainText(controller->text());
    QObject::connect(controller, &TextController::changed, field, [field](const QString& text) {
        if (field->toPlainText() != text)
            field->setPlainText(text);
    });
    // Unlike textEdited of a line edit, textChanged also fires for setPlainText(), so the
    // comparison keeps a controller change from being sent back.
    QObject::connect(field, &QPlainTextEdit::textChanged, controller, [field, controller]() {
        const QString text = field->toPlainText();
        if (controller->text() != text)
            controller->setText(text);
    });
}

} // namespace kestrova
