#pragma once
// Reading annotations that another tool (or Kestrova) exported: the W3C Web
// Annotation Data Model in JSON-LD (an Annotation, an array of them, an
// AnnotationPage or an AnnotationCollection with its pages embedded) and
// Hypothesis's JSON (its search API's {"rows": […]}, its export's
// {"annotations": […]}, or a bare array of its annotations).
//
// Input from outside is trusted in nothing: every member is checked for its
// type, texts are taken as plain text (never markup), and only annotations
// about an http or https page become notes; the others are counted as
// skipped.
#include "core/interchange/note_record.h"

#include <QByteArray>
#include <QString>

namespace kestrova {

// The largest source an import reads.
inline constexpr qint64 kMaxImportBytes = 64 * 1024 * 1024;
// The most annotations one import takes.
inline constexpr int kMaxImportedNotes = 1000000;

struct AnnotationImport {
    std::vector<NoteRecord> notes; // in the order of the source; id empty
    int skipped = 0;               // annotations that are no note here (no web page, no text)
    enum class Problem { None, TooLarge, NotJson, NoAnnotations };
    Problem problem = Problem::None; // why nothing could be read
    QString error;                   // the problem in words (English); empty with Problem::None
};

AnnotationImport readAnnotations(const QByteArray& json);

// The note text an imported record becomes: its text, with a quote line in
// front for each quote the text does not already hold.
QString importedNoteText(const NoteRecord& record);

// The tags an imported note stores: the record's tags that its text does not
// carry as hashtags already.
QStringList importedStoredTags(const NoteRecord& record);

} // namespace kestrova
