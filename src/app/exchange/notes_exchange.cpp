/*
 * Moves notes between the notes store and files the user picks. An export runs through two
 * callbacks, first the question and then the save path, before writeExport() writes the bytes; an
 * import needs only the open path and then runs through in importFrom(). Since the object may be
 * gone when an answer comes, each callback holds a QPointer and checks it first. Outcomes leave as
 * message(), while a cancelled dialog ends the operation silently.
 */
#include "app/exchange/notes_exchange.h"

#include "app/exchange/export_question.h"
#include "app/notes/notes_session.h"
#include "app/services/platform_services.h"
#include "core/interchange/annotation_import.h"
#include "core/interchange/note_export.h"
#include "core/interchange/note_import.h"
#include "core/notesfile/file_bytes.h"
#include "core/notesfile/notes_file_errors.h"

#include <QDateTime>
#include <QFileInfo>
#include <QPointer>

namespace kestrova {

NotesExchange::NotesExchange(const NotesExchangeDeps& deps, QObject* parent) : QObject(parent), deps_(deps) {}

void NotesExchange::exportNotes()
{
    // Only the counts for the question are taken from here; the notes are fetched again once it is
    // answered.
    const NoteEntryList& all = deps_.notes->store()->entries();
    const std::vector<int> shown = deps_.shownRows ? deps_.shownRows() : std::vector<int>();
    QPointer<NotesExchange> self(this);
    deps_.exportQuestion->ask(int(all.size()), int(shown.size()), [self](std::optional<ExportChoice> choice) {
        if (!self || !choice)
            return;
        // The notes as they are now, when the answer came.
        const NoteEntryList& entries = self->deps_.notes->store()->entries();
        NoteEntryList chosen;
        if (choice->onlyShown) {
            // The rows are indexes into entries(), so both are read in the same callback; rows
            // from before the question could point at other notes by now.
            for (int row : self->deps_.shownRows())
                chosen.push_back(entries[std::size_t(row)]);
        } else {
            chosen = entries;
        }
        // The bytes and the count are fixed before the path is asked for, so the two agree even if
        // notes change meanwhile. The namespace is spelled out because the member function of the
        // same name hides the free one.
        const QByteArray bytes = kestrova::exportNotes(chosen, choice->format);
        const int count = int(chosen.size());
        const QString extension = exportFileExtension(choice->format);
        self->deps_.fileDialogs->getSavePath(
            tr("Notizen exportieren"), tr("notizen") + u'.' + extension, {extension},
            [self, bytes, count](std::optional<QString> path) {
                if (self && path)
                    self->writeExport(*path, bytes, count);
            });
    });
}

void NotesExchange::writeExport(const QString& path, const QByteArray& bytes, int count)
{
    const QString error = writeExportFile(path, bytes);
    if (!error.isEmpty()) {
        Q_EMIT message(tr("Export fehlgeschlagen: %1").arg(error), 4);
        return;
    }
    const QString name = QFileInfo(path).fileName();
    // The file name goes in last, so a "%1" inside it is not taken for a placeholder.
    Q_EMIT message(count == 1 ? tr("1 Notiz exportiert nach %1").arg(name)
                                      : tr("%1 Notizen exportiert nach %2").arg(count).arg(name),
                           3);
}

void NotesExchange::importNotes()
{
    QPointer<NotesExchange> self(this);
    deps_.fileDialogs->getOpenPath({QStringLiteral("jsonld"), QStringLiteral("json")},
                                   [self](std::optional<QString> path) {
                                       if (self && path)
                                           self->importFrom(*path);
                                   });
}

void NotesExchange::importFrom(const QString& path)
{
    std::optional<QByteArray> bytes;
    // A failed read leaves bytes empty, so an unreadable file and one over kMaxImportBytes end in
    // the same message. That message spells out 64 MB as text and has to change along with the
    // constant.
    try {
        bytes = readFileBytes(path, kMaxImportBytes);
    } catch (const NotesFileError&) {
    }
    if (!bytes) {
        Q_EMIT message(tr("Import fehlgeschlagen: die Datei ist nicht lesbar oder größer als 64 MB."), 4);
        return;
    }
    AnnotationImport read = readAnnotations(*bytes);
    if (read.problem != AnnotationImport::Problem::None) {
        Q_EMIT message(
            tr("Import fehlgeschlagen: die Datei enthält keine Anmerkungen (W3C Web Annotation oder Hypothesis-JSON)."),
            4);
        return;
    }
    const int skipped = read.skipped;
    const ImportOutcome outcome =
        addImportedNotes(*deps_.notes->store(), std::move(read.notes), QDateTime::currentDateTime());
    // With 3 added, 2 present and 1 skipped the text reads "3 Notizen importiert. Schon vorhanden:
    // 2." followed by the skipped part with 1; parts that count zero are left out.
    QString text = outcome.added == 1 ? tr("1 Notiz importiert.") : tr("%1 Notizen importiert.").arg(outcome.added);
    if (outcome.present > 0)
        text += u' ' + tr("Schon vorhanden: %1.").arg(outcome.present);
    if (skipped > 0)
        text += u' ' + tr("Übersprungen (keine Webseite oder leer): %1.").arg(skipped);
    // Sent before the save, so it reports what reached the store, not the file. Without a current
    // file path the new notes stay in the store alone.
    Q_EMIT message(text, 4);
    // The new notes go to the file as a save's do.
    if (outcome.added > 0 && deps_.notes->currentFilePath())
        deps_.notes->saveNotes(*deps_.notes->currentFilePath());
}

} // namespace kestrova
