#pragma once
// The tags of the notes with their counts, as a list model for the tag list
// beside the notes: one row per tag, most used first (TagIndex::counts),
// "#reise (12)"; its colour (tag_colors.h) as the row's decoration. The rows
// follow the index's changes once the event loop turns (a rename of a tag on
// 1,000 notes is one reset, not 1,000).
#include "core/notes/note_tags.h"

#include <QAbstractListModel>
#include <QTimer>

#include <vector>

namespace kestrova {

class TagColors;
class TagIndex;

class TagCountsModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { TagRole = Qt::UserRole + 1, CountRole };

    TagCountsModel(const TagIndex* index, const TagColors* colors, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // The tag of a row (without "#"); empty when there is none.
    QString tagAt(int row) const;
    // Takes the index's counts now.
    void refresh();

private:
    const TagIndex* index_;
    const TagColors* colors_;
    std::vector<TagCount> counts_;
    QTimer refreshTimer_;
};

} // namespace kestrova
