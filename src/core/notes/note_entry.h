#pragma once
// One entry of a notes list as a value: its outer HTML exactly as the
// write-back spells it, and the texts read from it once, when the list was
// split. The texts are plain QStrings of their own. The outer HTML is most
// often a stretch of the document the entry was read from: the entry then
// shares that document's text (Qt's implicit sharing, so the text lives as
// long as one entry or copy of it does) and html() is a view into it; no
// second copy of the document is made. Entries can be kept, copied between
// threads and edited without the document they came from.
//
// Identity: a note is known by its id (see note_identity.h); an edit keeps
// the id and changes the outer HTML. Old files may hold twins (two entries
// with one id), which are then told apart by their outer HTML.
//
// Beside the markup an entry carries what the document keeps of it out of
// the entries' sight (notes_document_data.h): the date of its last edit,
// after two machines edited it differently the other wording, and the tags
// given to it apart from the remark's hashtags.
#include "core/notes/note_entry_list.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <memory>
#include <utility>

namespace kestrova {

// One wording of a note: its page title (without the quotation marks the
// entry writes around it), its text as typed (line breaks as line feeds) and
// the date (dd.MM.yyyy) it was written.
struct NoteWording {
    QString date;
    QString title;
    QString note;
    bool operator==(const NoteWording&) const = default;
};

struct NoteEntry {
    QString id;      // the id attribute (empty when it has none)
    QString date;    // the "(dd.MM.yyyy)" text after the link, else the date in the id; may be empty
    QString address; // href of the first link, or kNoHrefText
    QString title;   // trimmed text of the first div#pgtit (with its quotation marks), or kNoPageTitleText
    QString comment; // trimmed text of the first div#comment, or kNoCommentText

    // Kept beside the markup: the date (dd.MM.yyyy) of the last edit, empty
    // when never edited; the other wording when two edits met (empty note
    // and date when there is none). Few notes have one, so it is held apart
    // and shared by the copies of the entry.
    QString edited;
    const NoteWording& otherWording() const
    {
        static const NoteWording none;
        return other_ ? *other_ : none;
    }
    void setOtherWording(NoteWording wording)
    {
        other_ = wording == NoteWording() ? nullptr : std::make_shared<const NoteWording>(std::move(wording));
    }
    bool hasOtherWording() const { return !otherWording().date.isEmpty(); }
    // The tags given to the note (the edit, the note field's tag line, the
    // CLI's --tag), without "#", each once, in the order given. Its tags
    // are these and the remark's hashtags (note_tags.h).
    QStringList tags;

    // The outer HTML of the entry's div, as the write-back writes it. Valid
    // while the entry is neither changed nor gone.
    QStringView html() const { return QStringView(text_).sliced(at_, size_); }
    // The outer HTML is `html`.
    void setHtml(QString html)
    {
        size_ = html.size();
        at_ = 0;
        text_ = std::move(html);
    }
    // The outer HTML is the `size` characters at `at` of `document`, which
    // the entry shares.
    void setHtml(const QString& document, qsizetype at, qsizetype size)
    {
        text_ = document;
        at_ = at;
        size_ = size;
    }

    bool operator==(const NoteEntry& other) const
    {
        return html() == other.html() && id == other.id && date == other.date && address == other.address
            && title == other.title && comment == other.comment && edited == other.edited
            && otherWording() == other.otherWording() && tags == other.tags;
    }

private:
    std::shared_ptr<const NoteWording> other_; // null when there is no other wording
    QString text_; // holds the outer HTML at at_
    qsizetype at_ = 0;
    qsizetype size_ = 0;
};

// Newest first. Putting an entry in or taking one out anywhere moves no
// other entry (note_entry_list.h).
using NoteEntryList = NoteEntrySequence<NoteEntry>;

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
