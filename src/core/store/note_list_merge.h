#pragma once
// The merge of two writers' notes lists that started from one base: pure
// functions over the notes' identities (note_identity.h).
//
// Per note, with B, M and T its entry in the base, here (mine) and there
// (theirs):
//   - unchanged on one side: the other side's entry (an edit, a removal, an
//     addition travels);
//   - changed on both sides alike: that entry;
//   - edited on one side, removed on the other: the edited entry stays, so
//     nothing anyone wrote is lost;
//   - edited differently on both: mine stays, with theirs as its other
//     wording ("Zwei Fassungen"), until the user keeps one;
//   - added on both sides under one id as different notes: both stay.
// Order: the other side's list, with the notes added here in front (newest
// first) and notes kept only here after the note they followed.
#include "core/notes/kept_notes.h"
#include "core/notes/note_entry.h"
#include "core/notes/notes_document_data.h"

#include <QString>

#include <optional>

namespace kestrova {

struct NoteListMerge {
    NoteEntryList entries;
    // The entries of theirs stand in it unchanged and in order, behind
    // `inFront` entries: the document can be those entries' text in front
    // of theirs as it was written.
    bool theirsIntact = false;
    std::size_t inFront = 0;
};

NoteListMerge mergeNoteLists(const NoteEntryList& base, const NoteEntryList& mine, const NoteEntryList& theirs);

// How many entries of `now` the list `before` lacks, how many of `before`
// are gone from `now`, and how many stand in both but changed (another
// wording, a second wording, other tags), by identity.
struct ListChanges {
    int gained = 0;
    int lost = 0;
    int changed = 0;
};
ListChanges listChanges(const NoteEntryList& before, const NoteEntryList& now);

// The three-way merge of whole documents (notes_document_data.h): the lists
// as above, the kept notes as mergeKeptNotes (read only when they differ).
struct NotesDocumentMerge {
    QString document;
    NoteEntryList entries; // of `document`
    NotesBody body;        // the text the entries were read from, which they share
    std::size_t inFront = 0; // entries before the body's own when written in parts
    QString kept;
    int added = 0;   // entries the result has beyond theirs
    int removed = 0; // entries of theirs the result lacks
    int changed = 0; // entries of theirs the result changed
    ListChanges mine; // the result against mine
};
NotesDocumentMerge mergeNotesDocumentTexts(const QString& base, const QString& mine, const QString& theirs);

// The document of a list: the first `inFront` entries written one after
// another in front of the rest, which is `body` when the rest of the list
// is body's entries as read, else the rest written back (outer HTML joined
// with a line feed); then the data divs.
QString notesDocumentOf(const NoteEntryList& entries, std::size_t inFront, const NotesBody* body, QStringView kept);

// The kept notes of a text, or none when it reads as nothing.
KeptNotes keptNotesOf(QStringView text);

} // namespace kestrova
