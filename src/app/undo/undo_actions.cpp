/*
 * Builds the two actions that drive a QUndoStack and mirror its state. Both factories read the
 * stack's current label and availability, then connect so that triggering the action steps the
 * stack and the stack's change signals refresh the action. The label helpers serve both the first
 * reading and later updates.
 */
#include "app/undo/undo_actions.h"

#include <QAction>
#include <QCoreApplication>
#include <QKeySequence>
#include <QUndoStack>

namespace kestrova {

namespace {

// An empty step name, from an unnamed command or an empty history, gives the bare label without a
// colon.
QString undoText(const QString& step)
{
    return step.isEmpty() ? QCoreApplication::translate("kestrova::UndoActions", "Rückgängig")
                          : QCoreApplication::translate("kestrova::UndoActions", "Rückgängig: %1").arg(step);
}

QString redoText(const QString& step)
{
    return step.isEmpty() ? QCoreApplication::translate("kestrova::UndoActions", "Wiederholen")
                          : QCoreApplication::translate("kestrova::UndoActions", "Wiederholen: %1").arg(step);
}

} // namespace

QAction* makeUndoAction(QUndoStack* stack, QObject* parent)
{
    auto* action = new QAction(undoText(stack->undoText()), parent);
    action->setObjectName(QStringLiteral("undo"));
    action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    action->setEnabled(stack->canUndo());
    QObject::connect(action, &QAction::triggered, stack, &QUndoStack::undo);
    QObject::connect(stack, &QUndoStack::canUndoChanged, action, &QAction::setEnabled);
    // With the action as context object, the connection ends when the action is destroyed, so the
    // captured pointer can't dangle.
    QObject::connect(stack, &QUndoStack::undoTextChanged, action,
                     [action](const QString& step) { action->setText(undoText(step)); });
    return action;
}

QAction* makeRedoAction(QUndoStack* stack, QObject* parent)
{
    auto* action = new QAction(redoText(stack->redoText()), parent);
    action->setObjectName(QStringLiteral("redo"));
    action->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
    // Set by hand because canRedoChanged reports only later changes.
    action->setEnabled(stack->canRedo());
    QObject::connect(action, &QAction::triggered, stack, &QUndoStack::redo);
    QObject::connect(stack, &QUndoStack::canRedoChanged, action, &QAction::setEnabled);
    QObject::connect(stack, &QUndoStack::redoTextChanged, action,
                     [action](const QString& step) { action->setText(redoText(step)); });
    return action;
}

} // namespace kestrova
