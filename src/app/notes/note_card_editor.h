#pragma once
// The editor that stands over a note card while its page title and remark
// are edited: a line for the title, a field for the remark, a line for the
// tags given to the note ("Schlagwörter"; the remark's hashtags stay in the
// remark), "Fertig" and "Abbrechen". Ctrl+Return (and Ctrl+Enter) is "Fertig", Escape "Abbrechen".
#include <QFrame>
#include <QStringList>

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
    // The tags given to the note, once as setWording; tags() reads the line
    // as a tag line (tagsOfLine), leaving out words that are no tags.
    void setTags(const QStringList& tags);
    QStringList tags() const;

    QLineEdit* titleField() const { return title_; }
    QLineEdit* tagsField() const { return tags_; }
    QPlainTextEdit* noteField() const { return note_; }
    QPushButton* doneButton() const { return done_; }
    QPushButton* cancelButton() const { return cancel_; }

Q_SIGNALS:
    void finished();
    void cancelled();

private:
    QLineEdit* title_;
    QPlainTextEdit* note_;
    QLineEdit* tags_;
    QPushButton* done_;
    QPushButton* cancel_;
    bool filled_ = false;
    bool tagsFilled_ = false;
};

} // namespace kestrova
