/*
 * Packs rows into a GridRowStore and, in the same pass, keeps each number column's values and
 * total and each column's longest cell.
 */
#include "GridRowBlock.h"

#include "platform/base/ValueText.h"

namespace orvane {

// Lengths start at -1, so even an empty first cell counts as the longest so far.
GridRowBlock::GridRowBlock(std::vector<bool> numberColumns)
    : m_numberColumns(std::move(numberColumns)), m_values(m_numberColumns.size()),
      m_totals(m_numberColumns.size(), 0.0), m_longestRow(m_numberColumns.size(), -1),
      m_longestLength(m_numberColumns.size(), -1) {}

double GridRowBlock::cellNumber(QByteArrayView utf8) {
    return textToFiniteNumber(std::string_view(utf8.data(), size_t(utf8.size()))).value_or(0.0);
}

void GridRowBlock::reserve(qsizetype rows, qsizetype bytesPerRow) {
    m_rows.reserve(rows, rows * bytesPerRow);
    for (size_t c = 0; c < m_numberColumns.size(); ++c)
        if (m_numberColumns[c])
            m_values[c].reserve(size_t(rows));
}

void GridRowBlock::add(std::span<const QByteArrayView> cells) {
    const qsizetype row = m_rows.rowCount();
    for (size_t c = 0; c < m_numberColumns.size(); ++c) {
        if (m_numberColumns[c]) {
            // A missing cell still adds a 0, which keeps one value per row in a number column.
            const double value = c < cells.size() ? cellNumber(cells[c]) : 0.0;
            m_values[c].push_back(value);
            m_totals[c] += value;
        }
        // Lengths are UTF-8 bytes, and of equally long cells the first one stays.
        if (c < cells.size() && cells[c].size() > m_longestLength[c]) {
            m_longestLength[c] = cells[c].size();
            m_longestRow[c] = row;
        }
    }
    m_rows.appendRow(cells, columnCount());
}

} // namespace orvane
