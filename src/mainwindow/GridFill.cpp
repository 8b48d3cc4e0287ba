#include "GridFill.h"

#include "platform/LynxGrid.h"

namespace orvane {

void fillGrid(LynxGrid& grid, const QList<QStringList>& rows) {
    grid.setRedraw(false);
    grid.Clear();
    for (const QStringList& cells : rows) {
        if (cells.isEmpty())
            continue;
        const int row = grid.AddItem(cells.first());
        for (int column = 1; column < cells.size(); ++column)
            grid.setCellText(row, column, cells.at(column));
    }
    grid.setRedraw(true);
    grid.Refresh();
    grid.ColForceFit();
}

} // namespace orvane
