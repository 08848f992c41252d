/*
 * Gives the list view a copy of the index's counts and looks up each row's colour when it is asked
 * for. Changes of the counts or the colours only start a timer, and its timeout calls refresh,
 * which replaces the copy in one model reset. The index must exist; the colours may be null, and
 * rows then have no swatch or tooltip.
 */
#include "app/notes/tag_counts_model.h"

#include "app/notes/tag_colors.h"
#include "app/widgets/app_theme.h"
#include "core/notes/tag_index.h"

#include <QPainter>
#include <QPixmap>

namespace kestrova {

namespace {
QPixmap swatch(const QColor& color)
{
    QPixmap p(12, 12);
    p.fill(Qt::transparent);
    QPainter painter(&p);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(QRectF(1, 1, 10, 10));
    return p;
}
} // namespace

TagCountsModel::TagCountsModel(const TagIndex* index, const TagColors* colors, QObject* parent)
    : QAbstractListModel(parent)
    , index_(index)
    , colors_(colors)
{
    refreshTimer_.setSingleShot(true);
    // An interval of 0 fires once the event loop is reached again. Starting a running timer only
    // restarts it, so many signals in a row end in one refresh.
    refreshTimer_.setInterval(0);
    connect(&refreshTimer_, &QTimer::timeout, this, &TagCountsModel::refresh);
    connect(index_, &TagIndex::countsChanged, &refreshTimer_, qOverload<>(&QTimer::start));
    if (colors_)
        connect(colors_, &TagColors::changed, &refreshTimer_, qOverload<>(&QTimer::start));
    // Fills the rows at once, so a view has them without waiting for the event loop.
    refresh();
}

void TagCountsModel::refresh()
{
    // A direct call makes a pending refresh needless; stopping the timer saves a second reset.
    refreshTimer_.stop();
    beginResetModel();
    // Must stand between the two reset calls, so that views drop their old indexes before the rows
    // change.
    counts_ = index_->counts();
    endResetModel();
}

int TagCountsModel::rowCount(const QModelIndex& parent) const
{
    // A flat list: rows have no children, so a valid parent has none to count.
    return parent.isValid() ? 0 : int(counts_.size());
}

QString TagCountsModel::tagAt(int row) const
{
    return row >= 0 && std::size_t(row) < counts_.size() ? counts_[std::size_t(row)].tag : QString();
}

QVariant TagCountsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || std::size_t(index.row()) >= counts_.size())
        return {};
    const TagCount& c = counts_[std::size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        return QStringLiteral("#%1 (%2)").arg(c.tag).arg(c.count);
    case Qt::AccessibleTextRole:
        return tr("Schlagwort %1, %n Notizen", nullptr, c.count).arg(c.tag);
    case Qt::DecorationRole:
        // Every row has its swatch, an empty one without a colour, so the names line up.
        if (colors_) {
            const std::optional<TagColor> color = colors_->colorOf(c.tag);
            // Uses the chip's text shade, which suits a light or dark card, rather than its pale
            // fill.
            return swatch(color ? chipColors(*color, AppTheme::colors()).text : QColor(Qt::transparent));
        }
        return {};
    case Qt::ToolTipRole:
        if (colors_) {
            if (const std::optional<TagColor> color = colors_->colorOf(c.tag))
                return tagColorName(*color);
        }
        return {};
    case TagRole:
        return c.tag;
    case CountRole:
        return c.count;
    default:
        return {};
    }
}

} // namespace kestrova
