#include "DashboardView.h"

#include "SumsByName.h"
#include "platform/base/ValueText.h"
#include "platform/db/Database.h"

namespace orvane {

GridRows DashboardView::topCustomers(const QDate& from, const QDate& to) {
    return sumsByName(m_db, QStringLiteral("FarmerName"), SumsOrder::ByQuantityDescending, from, to);
}

GridRows DashboardView::topItems(const QDate& from, const QDate& to) {
    return sumsByName(m_db, QStringLiteral("ItemName"), SumsOrder::ByQuantityDescending, from, to);
}

GridRows DashboardView::groupSales(const QDate& from, const QDate& to) {
    return sumsByName(m_db, QStringLiteral("ItemGroupName"), SumsOrder::ByQuantityDescending, from, to);
}

QString DashboardView::billsText(const QDate& from, const QDate& to) {
    Recordset rs =
        m_db.openRecordset(QStringLiteral("SELECT Count(DISTINCT VchNo) AS b FROM Inventory"
                                          " WHERE \"Date\" BETWEEN ?1 AND ?2 AND TransactionType = 'Order'"),
                           {from, to});
    return quantityText(rs.value(0));
}

QString DashboardView::salesText(const GridRows& customerRows) {
    // Added as the label shows it: each step rounds the running total to two decimals.
    QString caption = QStringLiteral("0");
    for (const QStringList& row : customerRows)
        caption = amountText(textToNumber(row.value(2)) + textToNumber(caption));
    return caption;
}

QString DashboardView::stockText(const GridRows& itemRows) {
    QString caption = QStringLiteral("0");
    for (const QStringList& row : itemRows)
        caption = numberToText(textToNumber(row.value(1)) + textToNumber(caption));
    return caption;
}

} // namespace orvane
