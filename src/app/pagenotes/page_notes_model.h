#pragma once
// The rows of a NotesListModel that belong to one page, newest first (by the
// date and time in their ids, same-second entries in list order). Rows are
// matched through the page index, so a change of page costs one string
// comparison per entry and no address parse.
#include <QSortFilterProxyModel>

namespace kestrova {

class NotesListModel;
class PageIndex;

class PageNotesModel : public QSortFilterProxyModel {
    Q_OBJECT
public:
    PageNotesModel(NotesListModel* entries, PageIndex* index, QObject* parent = nullptr);

    // Shows the entries of the page with this key (a pageKey).
    void setPageKey(const QString& key);
    const QString& pageKey() const { return key_; }
    // The row showing the entry with this outer HTML, -1 when none.
    int rowOf(QStringView html) const;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    NotesListModel* entries_;
    PageIndex* index_;
    QString key_;
};

} // namespace kestrova
