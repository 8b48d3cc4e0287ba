#pragma once

#include <QStyledItemDelegate>

namespace orvane {

class LynxGrid;

// Paints the cells of a LynxGrid: alternating backgrounds, the selected row, button cells, the totals
// line in the header colours, the grid lines and the focus rectangle.
class LynxGridDelegate : public QStyledItemDelegate {
public:
    explicit LynxGridDelegate(LynxGrid* grid);
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // A cell whose text is cut shows it whole in a tooltip.
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

private:
    LynxGrid* m_grid;
};

} // namespace orvane
