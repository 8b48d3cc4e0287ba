#pragma once

#include "views/ViewTexts.h"
#include <QList>
#include <QStringList>
#include <span>

namespace orvane {

class LynxGrid;

// Loads a grid the one way every list loads: painting off and Clear; per row AddItem with the text of
// column 0 and CellText for the others; painting on, Refresh, ColForceFit.
// Each rounded cell's exact number, where the rows carry one, goes to the grid so its totals add before
// rounding.
void fillGrid(LynxGrid& grid, const GridRows& rows);

// The same loading sequence one row at a time, for lists too long to hold as texts twice (My Orders with
// hundreds of thousands of orders): painting goes off and the grid is cleared at the first row (or at
// finish() for none), so a list whose statement fails before its first row leaves the grid as it was;
// painting comes back, with Refresh and ColForceFit, at finish() or, after a failure part way, when the
// filler goes.
class GridFiller {
public:
    explicit GridFiller(LynxGrid& grid);
    ~GridFiller();
    GridFiller(const GridFiller&) = delete;
    GridFiller& operator=(const GridFiller&) = delete;

    void add(const QStringList& cells);
    void add(const QStringList& cells, const QList<double>& exact);
    void add(std::span<const QByteArrayView> cells);
    void finish();

private:
    void start();

    LynxGrid& m_grid;
    bool m_started = false;
    bool m_finished = false;
};

} // namespace orvane
