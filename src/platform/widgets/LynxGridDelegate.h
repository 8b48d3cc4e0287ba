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

private:
    LynxGrid* m_grid;
};

} // namespace orvane
