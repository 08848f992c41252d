#pragma once
// Notes in the W3C Web Annotation Data Model, as JSON-LD.
//
// An export is one AnnotationCollection whose first page holds every note
// as an Annotation:
// - "body": the note as typed, a TextualBody (purpose "commenting",
//   text/markdown, since a quote line "> …" is a Markdown quote), and one
//   TextualBody with purpose "tagging" per tag;
// - "target": one SpecificResource per quote, its "source" the page and its
//   "selector" a TextQuoteSelector (exact, prefix and suffix where known);
//   a note without quotes has one target with the page alone. The page's
//   title goes with each target as "dcterms:title".
// - "created": the moment of the note (ISO 8601 with the local offset);
//   "id": urn:kestrova:note:<entry id>.
#include "core/interchange/note_record.h"

#include <QByteArray>
#include <QString>

namespace kestrova {

// The collection, indented, ending in a line feed.
QByteArray notesAsW3c(const std::vector<NoteRecord>& records, const QString& label);

} // namespace kestrova
