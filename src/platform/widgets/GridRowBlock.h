#pragma once

#include "GridRowStore.h"

#include <span>
#include <vector>

namespace orvane {

// A grid's rows made ready away from the window's thread: their texts packed as the grid keeps them, each
// number column's values and total, each column's longest cell. The grid takes a block in whole, at the
// cost of a swap, so a list of hundreds of thousands of rows never holds the window while it is read.
class GridRowBlock {
public:
    // numberColumns[c]: column c is read as numbers (its totals); one entry per column of the grid.
    explicit GridRowBlock(std::vector<bool> numberColumns);

    // Room for about `rows` rows of `bytesPerRow` bytes of cells each: a block read from a list of
    // known length takes its memory once, never twice while a buffer grows by copying.
    void reserve(qsizetype rows, qsizetype bytesPerRow);
    // A row's UTF-8 cells, as LynxGrid::addRow takes them.
    void add(std::span<const QByteArrayView> cells);
    qsizetype rowCount() const { return m_rows.rowCount(); }
    int columnCount() const { return int(m_numberColumns.size()); }
    const std::vector<bool>& numberColumns() const { return m_numberColumns; }

    // A number cell's value, as the grid reads it: a text that is no number counts 0.
    static double cellNumber(QByteArrayView utf8);

private:
    friend class LynxGridModel;

    std::vector<bool> m_numberColumns;
    GridRowStore m_rows;
    std::vector<std::vector<double>> m_values; // per column; empty for a column of texts
    std::vector<double> m_totals;
    std::vector<qsizetype> m_longestRow;
    std::vector<qsizetype> m_longestLength;
};

} // namespace orvane
