#pragma once
// The rows of a NotesListModel that belong to one page, newest first (by the
// date and time in their ids, same-second entries in list order). Rows are
// matched through the page index, so a change of page costs one string
// comparison per entry and no address parse. The rows shown are kept as a
// list of the source's rows: a note added or removed anywhere costs a pass
// over the page's rows, not over the whole list.
#include <QAbstractProxyModel>
#include <QString>

#include <vector>

namespace kestrova {

class NotesListModel;
class PageIndex;

class PageNotesModel : public QAbstractProxyModel {
    Q_OBJECT
public:
    PageNotesModel(NotesListModel* entries, PageIndex* index, QObject* parent = nullptr);

    // Shows the entries of the page with this key (a pageKey).
    void setPageKey(const QString& key);
    const QString& pageKey() const { return key_; }
    // The row showing the entry with this outer HTML, -1 when none.
    int rowOf(QStringView html) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex mapToSource(const QModelIndex& proxyIndex) const override;
    QModelIndex mapFromSource(const QModelIndex& sourceIndex) const override;

private:
    // Whether source row `a` is shown before source row `b`.
    bool before(int a, int b) const;
    // The page's rows, from the index (which must have taken in the list).
    std::vector<int> pageRows() const;
    void refilter();
    void sourceInserted(int first, int last);
    void sourceAboutToRemove(int first, int last);
    void sourceRemoved(int first, int last);

    NotesListModel* entries_;
    PageIndex* index_;
    QString key_;
    std::vector<int> rows_;        // the source rows shown, in their order
    bool awaitingIndex_ = false;   // the index builds the list anew: filled once it is in
};

} // namespace kestrova
