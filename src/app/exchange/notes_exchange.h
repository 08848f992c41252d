#pragma once
// "Exportieren …" and "Importieren …" of the home menu: the notes out to a
// file in one of the export forms, and annotations of another tool (or of
// an export of ours) in as notes. The forms and the rules are the core's
// (core/interchange); this asks the questions and says how it went.
#include <QObject>

#include <functional>
#include <vector>

namespace kestrova {

class ExportQuestion;
class FileDialogs;
class NotesSession;

struct NotesExchangeDeps {
    NotesSession* notes = nullptr;
    FileDialogs* fileDialogs = nullptr;
    ExportQuestion* exportQuestion = nullptr;
    // The positions in the store's list of the notes the notes tab shows now.
    std::function<std::vector<int>()> shownRows;
};

class NotesExchange : public QObject {
    Q_OBJECT
public:
    explicit NotesExchange(const NotesExchangeDeps& deps, QObject* parent = nullptr);

public Q_SLOTS:
    void exportNotes();
    void importNotes();

Q_SIGNALS:
    // How it went, for the message bar.
    void message(const QString& text, int seconds);

private:
    void writeExport(const QString& path, const QByteArray& bytes, int count);
    void importFrom(const QString& path);

    NotesExchangeDeps deps_;
};

} // namespace kestrova
