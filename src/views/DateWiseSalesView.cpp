/*
 * Lists sales by day, from the columns in memory if there are any and otherwise through one
 * grouped query. A day without counted lines yields no row.
 */
#include "DateWiseSalesView.h"

#include "NotSalesStatuses.h"
#include "columns/ColumnPasses.h"
#include "platform/base/ValueText.h"
#include "platform/db/Database.h"

namespace orvane {

GridRows DateWiseSalesView::rows(const QDate& from, const QDate& to) {
    // The day's bills come with its sums in one pass instead of one query per listed day.
    const NotSalesStatuses notSales = NotSalesStatuses::load(m_db);
    if (m_columns)
        return dateWiseColumnRows(*m_columns, from, to, countedStatuses(*m_columns, notSales));
    // The status condition stands before GROUP BY, so excluded lines are gone before anything is
    // summed; its parameters start at 3, after the two dates.
    Recordset rs = m_db.openRecordset(
        QStringLiteral("SELECT \"Date\", Sum(Qty) AS a, Sum(BasicAmount) AS b, Count(DISTINCT VchNo) AS c"
                       " FROM Inventory WHERE \"Date\" BETWEEN ?1 AND ?2 AND TransactionType = 'Order'") +
            notSales.condition(3) + QStringLiteral(" GROUP BY \"Date\" ORDER BY \"Date\""),
        QVariantList{from, to} + notSales.parameters());
    const int date = rs.fieldIndex(QStringLiteral("Date"));
    const int qty = rs.fieldIndex(QStringLiteral("A"));
    const int amount = rs.fieldIndex(QStringLiteral("B"));
    const int bills = rs.fieldIndex(QStringLiteral("C"));
    GridRows rows;
    for (; !rs.eof(); rs.moveNext()) {
        // Bills come second here though last in the query. Their number is left as NaN: an order
        // with lines on two days counts on both, so daily counts need not add up to the range's
        // bills.
        rows.appendRow({dayText(rs.value(date)), quantityText(rs.value(bills)), quantityText(rs.value(qty)),
                        amountText(rs.value(amount))},
                       {qQNaN(), qQNaN(), valueAsNumber(rs.value(qty)), valueAsNumber(rs.value(amount))});
    }
    return rows;
}

} // namespace orvane
