#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <span>
#include <vector>

namespace orvane {

// The rows of a grid, packed: every row is its cells' UTF-8 texts joined by a unit separator, all rows in
// one buffer, plus a start and a length per row. A million rows cost their texts and 12 bytes each.
class GridRowStore {
public:
    qsizetype rowCount() const { return static_cast<qsizetype>(m_start.size()); }
    // Appends a row; cells past maxCells are dropped. Returns the new row's index.
    qsizetype appendRow(const QStringList& cells, int maxCells);
    // The same from cells that are UTF-8 already (a list read from the database as bytes).
    qsizetype appendRow(std::span<const QByteArrayView> cells, int maxCells);
    QString cell(qsizetype row, int column) const;
    // Replaces one cell and returns the text it held.
    QString setCell(qsizetype row, int column, const QString& text);
    void clear();
    // Room for `rows` rows of `bytes` bytes in all, so a long load grows nothing by copying.
    void reserve(qsizetype rows, qsizetype bytes);
    // Bytes held for texts and row positions (for measurements).
    qsizetype bytesUsed() const;
    // A row's cells as stored: UTF-8 texts joined by separator.
    QByteArrayView rowBytes(qsizetype row) const;
    static constexpr char separator = '\x1f';

private:
    void compactIfWasteful();

    QByteArray m_buffer;
    std::vector<quint64> m_start;
    std::vector<quint32> m_length;
    qsizetype m_waste = 0;
};

} // namespace orvane
