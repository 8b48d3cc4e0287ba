#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <vector>

namespace orvane {

class GridRowStore;

// A folded copy of a grid's searchable texts, kept for the find bar: per row the texts of the columns that
// show, in lower case and without accents, and the numbers of the number columns, so a filter pass and the
// totals of its rows read plain bytes and doubles instead of decoding every cell again.
class GridSearchIndex {
public:
    struct Column {
        bool searched = false; // visible: its texts are searched
        bool number = false;   // a number column: its values are kept for the totals
    };

    // Indexes the first rowCount rows of rows.
    void build(const GridRowStore& rows, qsizetype rowCount, const QList<Column>& columns);
    void reset();
    bool isBuilt() const { return m_built; }
    qsizetype rowCount() const { return static_cast<qsizetype>(m_start.size()); }

    // The rows, in order, whose searched texts contain the folded needle; only rows of among when given.
    std::vector<int> find(const QByteArray& foldedNeedle, const std::vector<int>* among = nullptr) const;
    // The value of a number column's cell (0 for other columns).
    double number(int column, int row) const;

    // Lower case, accents dropped, as UTF-8: what both the texts and the needle are compared as.
    static QByteArray fold(QStringView text);

private:
    bool rowContains(qsizetype row, const QByteArray& needle) const;

    QByteArray m_text;
    std::vector<qsizetype> m_start;             // row r's texts are m_text[m_start[r], m_start[r + 1])
    std::vector<std::vector<double>> m_numbers; // per column; empty for columns that are not numbers
    bool m_built = false;
};

} // namespace orvane
