#include "GridFill.h"

#include "platform/widgets/LynxGrid.h"

namespace orvane {

void fillGrid(LynxGrid& grid, const QList<QStringList>& rows) {
    GridFiller filler(grid);
    for (const QStringList& cells : rows)
        filler.add(cells);
    filler.finish();
}

GridFiller::GridFiller(LynxGrid& grid) : m_grid(grid) {}

GridFiller::~GridFiller() {
    if (m_started && !m_finished)
        finish();
}

void GridFiller::start() {
    m_started = true;
    m_grid.setRedraw(false);
    m_grid.Clear();
}

void GridFiller::add(const QStringList& cells) {
    if (cells.isEmpty())
        return;
    if (!m_started)
        start();
    m_grid.addRow(cells);
}

void GridFiller::add(std::span<const QByteArrayView> cells) {
    if (cells.empty())
        return;
    if (!m_started)
        start();
    m_grid.addRow(cells);
}

void GridFiller::finish() {
    if (!m_started)
        start();
    m_finished = true;
    m_grid.setRedraw(true);
    m_grid.Refresh();
    m_grid.ColForceFit();
}

} // namespace orvane
