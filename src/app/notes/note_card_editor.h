#pragma once
// The editor that stands over a note card while its page title and remark
// are edited: a line for the title, a field for the remark, "Fertig" and
// "Abbrechen". Ctrl+Return (and Ctrl+Enter) is "Fertig", Escape "Abbrechen".
#include <QFrame>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace kestrova {

class NoteCardEditor : public QFrame {
    Q_OBJECT
public:
    explicit NoteCardEditor(QWidget* parent = nullptr);

    // Fills the fields, once: later calls (a view refreshing its editors)
    // keep what was typed.
    void setWording(const QString& title, const QString& note);
    QString title() const;
    QString note() const;

    QLineEdit* titleField() const { return title_; }
    QPlainTextEdit* noteField() const { return note_; }
    QPushButton* doneButton() const { return done_; }
    QPushButton* cancelButton() const { return cancel_; }

Q_SIGNALS:
    void finished();
    void cancelled();

private:
    QLineEdit* title_;
    QPlainTextEdit* note_;
    QPushButton* done_;
    QPushButton* cancel_;
    bool filled_ = false;
};

} // namespace kestrova
