#pragma once
// One entry of a notes list as a value: its outer HTML exactly as the
// write-back spells it, and the texts read from it once, when the list was
// split. An entry does not point into any parsed document, so a list of
// entries can be kept, copied between threads and edited without the
// document it came from. Its strings are plain QStrings of their own.
//
// Identity: two entries are the same entry when their outer HTML is the same
// (ids repeat within one second, so the id alone does not identify one).
#include <QObject>
#include <QString>

#include <deque>

namespace kestrova {

struct NoteEntry {
    QString html;    // outer HTML of the entry's div, as the write-back writes it
    QString id;      // the id attribute (empty when it has none)
    QString date;    // the "(dd.MM.yyyy)" text after the link, else the date in the id; may be empty
    QString address; // href of the first link, or kNoHrefText
    QString title;   // trimmed text of the first div#pgtit (with its quotation marks), or kNoPageTitleText
    QString comment; // trimmed text of the first div#comment, or kNoCommentText

    friend bool operator==(const NoteEntry&, const NoteEntry&) = default;
};

// A deque: the newest entry goes in front, and putting one there must not
// move every entry behind it.
using NoteEntryList = std::deque<NoteEntry>;

// Read-only view of an ordered list of entries that changes over time: the
// list a notes store owns, seen by item models and search indexes. Every
// change is announced before and after, as Qt's item models announce theirs:
// between the two signals entries() still holds the list as it was; the
// indexes are positions in entries().
class NoteEntrySource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~NoteEntrySource() override = default;

    virtual const NoteEntryList& entries() const = 0;

Q_SIGNALS:
    // count entries are about to stand at first .. first + count - 1.
    void entriesAboutToBeInserted(int first, int count);
    void entriesInserted(int first, int count);
    // The entries at first .. first + count - 1 are about to go.
    void entriesAboutToBeRemoved(int first, int count);
    void entriesRemoved(int first, int count);
    // The whole list is about to be replaced (load, reload, merge).
    void entriesAboutToBeReset();
    void entriesReset();
};

} // namespace kestrova
