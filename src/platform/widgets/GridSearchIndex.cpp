/*
 * Copies a grid's rows into a form that is quick to search and to add up. build() splits each row
 * at the store's separator, appends the folded texts of the searched columns to one buffer and
 * keeps the number columns as doubles. find() then looks for plain bytes, so its needle must have
 * gone through fold() as well. The index holds copies: a later change to the rows shows only after
 * another build().
 */
#include "GridSearchIndex.h"

#include "GridRowStore.h"
#include "platform/base/ValueText.h"

#include <QHash>
#include <string_view>

namespace orvane {

namespace {

bool isAscii(QByteArrayView bytes) {
    for (const char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

// Reads a cell's number without making a QString: number texts are short and ASCII.
double cellNumber(QByteArrayView cell) {
    constexpr qsizetype shortText = 64;
    // A cell of exactly 64 bytes still fits the array below; longer or non-ASCII cells take the
    // way through a QString.
    if (cell.size() > shortText || !isAscii(cell))
        return textToNumber(QString::fromUtf8(cell));
    char16_t wide[shortText];
    for (qsizetype i = 0; i < cell.size(); ++i)
        wide[i] = static_cast<unsigned char>(cell[i]);
    return textToNumber(QStringView(wide, cell.size()));
}

// Has to give the same bytes as fold(), which prepares the needle, or equal texts would not match.
void appendFolded(QByteArray& out, QByteArrayView cell, QHash<QByteArray, QByteArray>& folded) {
    if (isAscii(cell)) {
        const qsizetype from = out.size();
        out.resize(from + cell.size());
        char* to = out.data() + from;
        // In ASCII text folding changes only the letters A to Z, so "Den Haag" becomes "den haag"
        // without a QString.
        for (const char c : cell)
            *to++ = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c;
        return;
    }
    // Names and places repeat: each distinct text is decomposed once.
    const QByteArray key = cell.toByteArray();
    auto found = folded.constFind(key);
    if (found == folded.constEnd())
        found = folded.insert(key, GridSearchIndex::fold(QString::fromUtf8(cell)));
    out.append(*found);
}

} // namespace

QByteArray GridSearchIndex::fold(QStringView text) {
    // Decomposed, so an accented letter becomes its base letter and a mark that is then dropped.
    const QString decomposed = text.toString().normalized(QString::NormalizationForm_KD);
    // "Café" is decomposed into "Cafe" and an accent mark; the mark is left out here and the case
    // is folded last, giving "cafe".
    QString kept;
    kept.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        const auto category = c.category();
        if (category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining ||
            category == QChar::Mark_Enclosing)
            continue;
        // A separator in the needle becomes a blank too, so a needle cannot match across two
        // cells.
        kept.append(c == QLatin1Char(GridRowStore::separator) ? QChar(u' ') : c);
    }
    return kept.toCaseFolded().toUtf8();
}

void GridSearchIndex::build(const GridRowStore& rows, qsizetype rowCount, const QList<Column>& columns) {
    reset();
    m_start.reserve(static_cast<size_t>(rowCount) + 1);
    qsizetype bytes = 0;
    // The extra byte leaves room for a separator after the last cell. The sum is an estimate, as
    // folding can change a text's length.
    for (qsizetype row = 0; row < rowCount; ++row)
        bytes += rows.rowBytes(row).size() + 1;
    m_text.reserve(bytes);
    m_numbers.resize(static_cast<size_t>(columns.size()));
    for (qsizetype c = 0; c < columns.size(); ++c)
        if (columns.at(c).number)
            m_numbers[c].reserve(static_cast<size_t>(rowCount));
    QHash<QByteArray, QByteArray> folded;
    for (qsizetype row = 0; row < rowCount; ++row) {
        m_start.push_back(m_text.size());
        const QByteArrayView bytes = rows.rowBytes(row);
        qsizetype from = 0;
        for (qsizetype c = 0; c < columns.size(); ++c) {
            QByteArrayView cell;
            // After the last cell, from is one past the row's end, so the columns a short row
            // lacks get an empty cell.
            if (from <= bytes.size()) {
                qsizetype end = bytes.indexOf(GridRowStore::separator, from);
                if (end < 0)
                    end = bytes.size();
                cell = bytes.sliced(from, end - from);
                from = end + 1;
            }
            const Column& column = columns.at(c);
            if (column.searched && !cell.isEmpty()) {
                appendFolded(m_text, cell, folded);
                // Closes each text, so that "ab" followed by "cd" is not found by "bc".
                m_text.append(GridRowStore::separator);
            }
            // Done for an empty or missing cell too, so that a row's index is also its index in
            // the column's values.
            if (column.number)
                m_numbers[c].push_back(cellNumber(cell));
        }
    }
    m_built = true;
}

void GridSearchIndex::reset() {
    m_text = QByteArray();
    m_start = {};
    m_numbers = {};
    m_built = false;
}

bool GridSearchIndex::rowContains(qsizetype row, const QByteArray& needle) const {
    const qsizetype from = m_start[row];
    // The last row has no next start and ends with the buffer.
    const qsizetype to = row + 1 < rowCount() ? m_start[row + 1] : m_text.size();
    const std::string_view haystack(m_text.constData() + from, static_cast<size_t>(to - from));
    return haystack.find(std::string_view(needle.constData(), static_cast<size_t>(needle.size()))) !=
           std::string_view::npos;
}

// An empty needle is found in every row. Rows found for "an" can serve as among for "ann", since a
// row with the longer text also holds the shorter one.
std::vector<int> GridSearchIndex::find(const QByteArray& foldedNeedle, const std::vector<int>* among) const {
    std::vector<int> found;
    if (among) {
        for (const int row : *among)
            if (row < rowCount() && rowContains(row, foldedNeedle))
                found.push_back(row);
        return found;
    }
    for (qsizetype row = 0; row < rowCount(); ++row)
        if (rowContains(row, foldedNeedle))
            found.push_back(static_cast<int>(row));
    return found;
}

double GridSearchIndex::number(int column, int row) const {
    if (column < 0 || static_cast<size_t>(column) >= m_numbers.size())
        return 0;
    const std::vector<double>& values = m_numbers[column];
    // Columns of texts have no values and end here with 0, as does a negative row, which becomes a
    // huge number when cast.
    return static_cast<size_t>(row) < values.size() ? values[row] : 0;
}

} // namespace orvane
