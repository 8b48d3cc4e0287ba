/*
 * Loads rows into a grid while its painting is off, either a whole list through fillGrid() or row
 * by row through GridFiller. The first row with cells starts the load and finish() ends it.
 */
#include "GridFill.h"

#include "platform/widgets/LynxGrid.h"
#include "views/ViewTexts.h"

namespace orvane {

void fillGrid(LynxGrid& grid, const GridRows& rows) {
    GridFiller filler(grid);
    // The exact numbers may be fewer than the rows, or absent; a row past their end goes in with
    // an empty list.
    for (qsizetype r = 0; r < rows.size(); ++r)
        filler.add(rows.at(r), r < rows.exact.size() ? rows.exact.at(r) : QList<double>());
    filler.finish();
}

GridFiller::GridFiller(LynxGrid& grid) : m_grid(grid) {}

GridFiller::~GridFiller() {
    // Covers an exception thrown between add() and finish(), which would otherwise leave the grid
    // with painting off.
    if (m_started && !m_finished)
        finish();
}

void GridFiller::start() {
    m_started = true;
    m_grid.setRedraw(false);
    m_grid.Clear();
}

void GridFiller::add(const QStringList& cells) {
    // A row without cells is skipped before start(), so on its own it does not clear the grid.
    if (cells.isEmpty())
        return;
    if (!m_started)
        start();
    m_grid.addRow(cells);
}

void GridFiller::add(const QStringList& cells, const QList<double>& exact) {
    if (cells.isEmpty())
        return;
    if (!m_started)
        start();
    m_grid.addRow(cells, std::span<const double>(exact.constData(), size_t(exact.size())));
}

void GridFiller::add(std::span<const QByteArrayView> cells) {
    if (cells.empty())
        return;
    if (!m_started)
        start();
    m_grid.addRow(cells);
}

void GridFiller::finish() {
    // With no rows added, the old list still has to go, so the clearing happens here.
    if (!m_started)
        start();
    m_finished = true;
    m_grid.setRedraw(true);
    m_grid.Refresh();
    m_grid.ColForceFit();
}

} // namespace orvane
