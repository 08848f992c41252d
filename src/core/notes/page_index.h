#pragma once
// The entries of each page, looked up by address: an index over an entry
// source (the notes store's list) that follows its inserts, removals and
// resets (loads, reloads, merges of what other writers saved), so that a
// page start asks a hash and not the whole list.
//
// Pages are compared by pageKey (page_address.h). entries() answers newest
// first: by the date and time in the entry id, entries of the same second in
// list order; entries whose id holds no date come last.
//
// The index must see a change of the source before item models over the same
// source do (connect it first), so that keyAt() answers for the list as it is
// when the models tell their views.
#include "core/notes/note_entry.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <deque>
#include <vector>

namespace kestrova {

class PageIndex : public QObject {
    Q_OBJECT
public:
    explicit PageIndex(NoteEntrySource* source, QObject* parent = nullptr);

    NoteEntrySource* source() const { return source_; }
    // How many entries the page `key` (a pageKey) has.
    int count(const QString& key) const;
    // Its entries, newest first.
    NoteEntryList entries(const QString& key) const;
    // The page key of the entry at `position` of the source's list; empty
    // when there is none.
    QString keyAt(int position) const;

Q_SIGNALS:
    // The index has followed a change of the source.
    void changed();

private:
    void rebuild();
    void inserted(int first, int count);
    void removed(int first, int count);
    // How many entries before `position` belong to `key`.
    int countBefore(const QString& key, int position) const;

    NoteEntrySource* source_;
    std::deque<QString> keys_;                        // per position of the source's list
    QHash<QString, std::vector<NoteEntry>> pages_;    // per page, in list order
};

// The moment an entry id names ("dd.MM.yyyy.hh.mm.ss.n") as yyyyMMddhhmmss;
// 0 when the id does not start with a date and time.
qint64 entryMoment(const QString& id);

// Whether `a` is listed before `b` on a page: the newer moment first.
inline bool newerEntry(const NoteEntry& a, const NoteEntry& b)
{
    return entryMoment(a.id) > entryMoment(b.id);
}

} // namespace kestrova
