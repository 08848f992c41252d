#pragma once
// The window's "Rückgängig" (Ctrl+Z) and "Wiederholen" (Ctrl+Shift+Z) for
// the steps of an undo stack: each names its step ("Rückgängig: Notiz
// bearbeiten") and is enabled while there is one. Inside a text field the
// keys stay the field's own: the field takes them before the window does.
class QAction;
class QObject;
class QUndoStack;

namespace kestrova {

QAction* makeUndoAction(QUndoStack* stack, QObject* parent);
QAction* makeRedoAction(QUndoStack* stack, QObject* parent);

} // namespace kestrova
