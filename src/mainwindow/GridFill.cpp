#include "GridFill.h"

#include "platform/widgets/LynxGrid.h"

#include <algorithm>

namespace orvane {

void fillGrid(LynxGrid& grid, const QList<QStringList>& rows) {
    GridFiller filler(grid);
    for (const QStringList& cells : rows)
        filler.add(cells);
    filler.finish();
}

GridFiller::GridFiller(LynxGrid& grid) : m_grid(grid) {
    m_grid.setRedraw(false);
    m_grid.Clear();
}

GridFiller::~GridFiller() {
    if (!m_finished)
        finish();
}

void GridFiller::add(const QStringList& cells) {
    if (cells.isEmpty())
        return;
    // AddItem takes a row's cells separated by tabs: one call stores the whole row instead of re-packing it
    // once per cell. A cell that holds a tab itself goes in on its own.
    if (std::none_of(cells.cbegin(), cells.cend(),
                     [](const QString& cell) { return cell.contains(QLatin1Char('\t')); })) {
        m_grid.AddItem(cells.join(QLatin1Char('\t')));
        return;
    }
    const int row = m_grid.AddItem(cells.first());
    for (int column = 1; column < cells.size(); ++column)
        m_grid.setCellText(row, column, cells.at(column));
}

void GridFiller::finish() {
    m_finished = true;
    m_grid.setRedraw(true);
    m_grid.Refresh();
    m_grid.ColForceFit();
}

} // namespace orvane
