#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace orvane {

// Rows of a grid as the window shows them: one list of cell texts per row, column 0 first, and beside
// them the exact number behind each cell shown rounded, so every total adds numbers and rounds once.
struct GridRows : QList<QStringList> {
    using QList<QStringList>::QList;
    // Texts alone: every number is read from its text.
    GridRows(const QList<QStringList>& rows) : QList<QStringList>(rows) {} // NOLINT: converts on purpose
    // exact[r][c]: row r's cell c before rounding; NaN, or a short or missing list, where the text is exact.
    QList<QList<double>> exact;

    void appendRow(const QStringList& cells, const QList<double>& exactCells) {
        exact.resize(size());
        append(cells);
        exact.append(exactCells);
    }
    // The exact sum of a column over every row.
    double columnSum(qsizetype column) const;
};

// A name, address or number as text; an empty value gives the empty text.
QString nameText(const QVariant& value);
// A quantity or count written with NumberToText; an empty value (a sum over nothing) gives "0".
QString quantityText(const QVariant& value);
// A stored day as "dd-MM-yyyy"; an empty value gives the empty text.
QString dayText(const QVariant& value);

} // namespace orvane
