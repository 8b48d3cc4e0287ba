/*
 * Keeps rows as separated UTF-8 cells in one buffer and finds them by offset and length.
 * appendRow() writes at the end, and cell() counts separators from the row's start. setCell()
 * edits the row that ends the buffer in place; for another row it appends a changed copy and
 * counts the old bytes in m_waste, which decides when the buffer is packed anew. Callers must pass
 * an existing row, and a view from rowBytes() must not be kept across a change.
 */
#include "GridRowStore.h"

#include <QVarLengthArray>
#include <algorithm>

namespace orvane {

namespace {

constexpr char separator = GridRowStore::separator;

// A separator inside a text would split the cell; it cannot be typed, so it becomes a blank.
QByteArray cellBytes(const QString& text) {
    QByteArray bytes = text.toUtf8();
    bytes.replace(separator, ' ');
    return bytes;
}

} // namespace

qsizetype GridRowStore::appendRow(const QStringList& cells, int maxCells) {
    const qsizetype count = std::min<qsizetype>(cells.size(), std::max(maxCells, 0));
    QVarLengthArray<QByteArray, 16> bytes;
    // The views borrow their bytes from the arrays above, which have to live until the row is
    // appended.
    QVarLengthArray<QByteArrayView, 16> views;
    for (qsizetype i = 0; i < count; ++i)
        bytes.append(cells.at(i).toUtf8());
    for (const QByteArray& cell : bytes)
        views.append(cell);
    return appendRow(std::span<const QByteArrayView>(views.constData(), size_t(views.size())), maxCells);
}

// Cells "a" and "bc" take four bytes, the separator between them included. A negative maxCells
// counts as 0 and still adds a row, with no bytes.
qsizetype GridRowStore::appendRow(std::span<const QByteArrayView> cells, int maxCells) {
    const auto start = m_buffer.size();
    const size_t count = std::min<size_t>(cells.size(), size_t(std::max(maxCells, 0)));
    for (size_t i = 0; i < count; ++i) {
        if (i > 0)
            m_buffer.append(separator);
        m_buffer.append(cells[i]);
        // As cellBytes does for texts: a separator inside a cell becomes a blank.
        char* const end = m_buffer.data() + m_buffer.size();
        std::replace(end - cells[i].size(), end, separator, ' ');
    }
    // An offset, not a pointer, so it stays valid when the buffer grows and moves.
    m_start.push_back(static_cast<quint64>(start));
    m_length.push_back(static_cast<quint32>(m_buffer.size() - start));
    return rowCount() - 1;
}

QByteArrayView GridRowStore::rowBytes(qsizetype row) const {
    return QByteArrayView(m_buffer.constData() + m_start[row], m_length[row]);
}

QString GridRowStore::cell(qsizetype row, int column) const {
    const QByteArrayView bytes = rowBytes(row);
    qsizetype from = 0;
    // Skips one separator per column: in the cells "ab", "c" and "d", column 1 starts at byte 3
    // and ends at byte 4. A column past the last cell gives a null string.
    for (int c = 0; c < column; ++c) {
        const qsizetype next = bytes.indexOf(separator, from);
        if (next < 0)
            return QString();
        from = next + 1;
    }
    qsizetype end = bytes.indexOf(separator, from);
    if (end < 0)
        end = bytes.size();
    return QString::fromUtf8(bytes.sliced(from, end - from));
}

QString GridRowStore::setCell(qsizetype row, int column, const QString& text) {
    const QByteArray bytes = cellBytes(text);
    const QByteArrayView current = rowBytes(row);
    qsizetype from = 0;
    int reached = 0;
    while (reached < column) {
        const qsizetype next = current.indexOf(separator, from);
        if (next < 0)
            break;
        from = next + 1;
        ++reached;
    }
    QByteArray replacement;
    qsizetype end = current.size();
    QString previous;
    if (reached < column) {
        // The row has fewer cells: the missing ones are added empty.
        from = current.size();
        // For a row holding just "a" and column 3, reached stays 0, so three separators go before
        // the text: "a", two empty cells, then the text.
        replacement = QByteArray(column - reached, separator) + bytes;
    } else {
        end = current.indexOf(separator, from);
        if (end < 0)
            end = current.size();
        if (end > from)
            previous = QString::fromUtf8(current.sliced(from, end - from));
        replacement = bytes;
    }

    // Loaders write the cells of the row they have just added: that row ends the buffer and changes in place.
    const qsizetype start = static_cast<qsizetype>(m_start[row]);
    // Putting "xyz" in place of "bc" in a row of 4 bytes gives 4 - 2 + 3 = 5.
    const qsizetype newLength = current.size() - (end - from) + replacement.size();
    if (start + current.size() == m_buffer.size()) {
        m_buffer.replace(start + from, end - from, replacement);
    } else {
        // Put together apart from the buffer, because current points into it and appending may
        // move it.
        QByteArray rebuilt;
        rebuilt.reserve(newLength);
        rebuilt.append(current.first(from)).append(replacement).append(current.sliced(end));
        m_waste += current.size();
        m_start[row] = static_cast<quint64>(m_buffer.size());
        m_buffer.append(rebuilt);
        compactIfWasteful();
    }
    m_length[row] = static_cast<quint32>(newLength);
    return previous;
}

void GridRowStore::compactIfWasteful() {
    // Packing waits until the waste is at least 1 MiB and at least half of the buffer: 1.5 MiB of
    // 4 MiB stays, 2 MiB of 4 MiB is packed.
    if (m_waste < (1 << 20) || m_waste * 2 < m_buffer.size())
        return;
    QByteArray packed;
    packed.reserve(m_buffer.size() - m_waste);
    for (qsizetype row = 0; row < rowCount(); ++row) {
        const auto start = packed.size();
        packed.append(rowBytes(row));
        // The old start is needed by rowBytes() just above, so it is replaced only after the row
        // is copied.
        m_start[row] = static_cast<quint64>(start);
    }
    m_buffer = std::move(packed);
    m_waste = 0;
}

void GridRowStore::clear() {
    m_buffer = QByteArray();
    m_start = {};
    m_length = {};
    m_waste = 0;
}

void GridRowStore::reserve(qsizetype rows, qsizetype bytes) {
    m_buffer.reserve(bytes);
    m_start.reserve(size_t(rows));
    m_length.reserve(size_t(rows));
}

qsizetype GridRowStore::bytesUsed() const {
    // Counts capacity rather than size, so room that is reserved but not yet filled is included.
    return m_buffer.capacity() + static_cast<qsizetype>(m_start.capacity() * sizeof(quint64) +
                                                        m_length.capacity() * sizeof(quint32));
}

} // namespace orvane
