#pragma once
// The notes entries as Qt item models: one row per entry of an entry source,
// and the rows that match the live search.
#include "core/notes/note_entry.h"

#include <QAbstractListModel>
#include <QAbstractProxyModel>

#include <deque>
#include <vector>

namespace kestrova {

class NoteSearch;

// How often "<br" occurs in an entry's outer HTML (its comment's line breaks).
qsizetype lineBreaksIn(QStringView html);

// The height of a row's card text as the delegate of the one view over
// the rows found it, kept with the row: valid while `stamp` is the
// delegate's stamp for its current width and font.
struct NoteRowHeight {
    int stamp = 0;
    int value = 0;
    bool exact = false;
};

// What a card of a row needs, as plain values: the entry, its KeyRole and
// its height slot (a list view's delegate reads them without building
// QVariants or looking the row up).
class NoteRows {
public:
    virtual ~NoteRows() = default;
    virtual const NoteEntry* entryAt(int row) const = 0;
    virtual quint64 keyAt(int row) const = 0;
    // Null when the row is not there.
    virtual NoteRowHeight* heightAt(int row) = 0;
};

// One row per entry of a NoteEntrySource, in its order. The source's
// announcements before and after each change are the model's own.
class NotesListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        DateRole,
        AddressRole,
        TitleRole,
        CommentRole,
        HtmlRole,   // the entry's outer HTML
        LineBreaksRole, // int, the line breaks (<br>) in the entry's outer HTML
        KeyRole,    // quint64, unique to the row's entry while it is listed (caches key on it)
    };

    explicit NotesListModel(NoteEntrySource* source, QObject* parent = nullptr);

    NoteEntrySource* source() const { return source_; }
    // The entry of a row of this model; null when the row is not there.
    const NoteEntry* entryAt(int row) const;
    // The KeyRole of a row, as a plain value; 0 when the row is not there.
    quint64 keyAt(int row) const
    {
        return row >= 0 && std::size_t(row) < rows_.size() ? rows_[std::size_t(row)].key : 0;
    }
    NoteRowHeight* heightAt(int row)
    {
        return row >= 0 && std::size_t(row) < rows_.size() ? &rows_[std::size_t(row)].height : nullptr;
    }
    // data() of a row without making its index first.
    QVariant dataAt(int row, int role) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    // Display and accessible text: title, date and comment; tooltip and
    // accessible description: the address.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    NoteEntrySource* source_;
    struct Row {
        quint64 key = 0;
        NoteRowHeight height;
    };
    // Per row of this model; a row added or removed at either end (a new
    // note, its undo) moves no other.
    std::deque<Row> rows_;
    quint64 nextKey_ = 1;
    void freshKeys(int at, int count);
};

// The rows of a NotesListModel that match a NoteSearch over the same source
// (all rows while the search has no words), in the list's order. Stays
// applied while the entries change: inserted rows are filtered as they
// come. A change of one entry costs a shift of the rows shown after it, and
// no row is looked up in a map; a new answer of the search is one layout
// change that keeps the persistent indexes of the rows still shown.
class NotesFilterModel : public QAbstractProxyModel, public NoteRows {
    Q_OBJECT
public:
    NotesFilterModel(NotesListModel* model, NoteSearch* search, QObject* parent = nullptr);

    // The entry of a row of this model; null when the row is not there.
    const NoteEntry* entryAt(int row) const override;
    quint64 keyAt(int row) const override;
    NoteRowHeight* heightAt(int row) override;
    // The row in the source of a row of this model, -1 when not there.
    int sourceRow(int row) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    QModelIndex sibling(int row, int column, const QModelIndex& index) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QModelIndex mapToSource(const QModelIndex& proxyIndex) const override;
    QModelIndex mapFromSource(const QModelIndex& sourceIndex) const override;

private:
    // The row of this model that shows source row `row`, or where it would
    // stand.
    int lowerBound(int sourceRow) const;
    void sourceAboutToInsert(int first, int last);
    void sourceInserted(int first, int last);
    void sourceAboutToRemove(int first, int last);
    void sourceRemoved(int first, int last);
    void sourceAboutToReset();
    void sourceReset();
    void refilter();
    void changeEnded();
    std::vector<int> matchingRows() const;

    NotesListModel* model_;
    NoteSearch* search_;
    // The source rows shown, ascending, while the search is active; every
    // row otherwise (`all_`, `count_` of them).
    bool all_ = true;
    std::vector<int> rows_;
    int count_ = 0;
    bool inserting_ = false;      // between an insertion's signals, every row shown
    int removing_ = 0;            // rows of this model going between a removal's signals
    bool sourceChanging_ = false; // between a change's announcements in the list model
    bool refilter_ = false;       // the search answered meanwhile
};

} // namespace kestrova
