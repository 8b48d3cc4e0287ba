/*
 * Computes the dashboard's lists and labels for a range of days, either by a pass over the columns
 * held in memory or, without them, from the database. The totals for sales and stock are not read
 * again: they add up the exact numbers kept in the rows of topCustomers() and topItems(), so those
 * lists must be made first and handed in.
 */
#include "DashboardView.h"

#include "LineGroups.h"
#include "NotSalesStatuses.h"
#include "SumsByName.h"
#include "columns/ColumnPasses.h"
#include "platform/base/ValueText.h"
#include "platform/db/Database.h"

namespace orvane {

GridRows DashboardView::topCustomers(const QDate& from, const QDate& to) {
    // A customer is a name and a contact number, as in the Top Customers list: two customers who share a
    // name are two rows, ranked as that list ranks them.
    if (m_columns)
        return customerSumsColumnRows(*m_columns, from, to,
                                      countedStatuses(*m_columns, NotSalesStatuses::load(m_db)));
    QList<LineGroup> customers =
        groupOrderLines(m_db, QStringLiteral("FarmerName"), GroupContact::Yes, from, to);
    rankByAmount(customers);
    // Each row carries its texts and, beside them, the exact numbers that salesText() later adds
    // up. The name has no number, so its place holds NaN.
    GridRows rows;
    for (const LineGroup& customer : customers)
        rows.appendRow({nameText(customer.name), quantityText(customer.quantity.value()),
                        amountText(customer.amount.value())},
                       {qQNaN(), customer.quantity.number(), customer.amount.number()});
    return rows;
}

// Lines are grouped by item name alone, without the contact, so an item bought by several
// customers is one row. NameField::Item and "ItemName" below must go on meaning the same field, or
// the two paths would differ.
GridRows DashboardView::topItems(const QDate& from, const QDate& to) {
    if (m_columns)
        return sumsRows(groupColumnLines(*m_columns, NameField::Item, GroupContact::No, from, to,
                                         countedStatuses(*m_columns, NotSalesStatuses::load(m_db))),
                        SumsOrder::ByQuantityDescending);
    return sumsByName(m_db, QStringLiteral("ItemName"), SumsOrder::ByQuantityDescending, from, to);
}

GridRows DashboardView::groupSales(const QDate& from, const QDate& to) {
    if (m_columns)
        return sumsRows(groupColumnLines(*m_columns, NameField::Group, GroupContact::No, from, to,
                                         countedStatuses(*m_columns, NotSalesStatuses::load(m_db))),
                        SumsOrder::ByQuantityDescending);
    return sumsByName(m_db, QStringLiteral("ItemGroupName"), SumsOrder::ByQuantityDescending, from, to);
}

// Counts order numbers, not lines: an order with three item lines is one bill.
QString DashboardView::billsText(const QDate& from, const QDate& to) {
    const NotSalesStatuses notSales = NotSalesStatuses::load(m_db);
    if (m_columns)
        return quantityText(
            qlonglong(countBills(*m_columns, from, to, countedStatuses(*m_columns, notSales))));
    // The dates take ?1 and ?2, so the status condition is numbered from 3 and its values follow
    // the dates in the list. Another parameter before it would shift both. A count without GROUP
    // BY gives one row even for an empty range, so the value is read without a check for the end.
    Recordset rs =
        m_db.openRecordset(QStringLiteral("SELECT Count(DISTINCT VchNo) AS b FROM Inventory"
                                          " WHERE \"Date\" BETWEEN ?1 AND ?2 AND TransactionType = 'Order'") +
                               notSales.condition(3),
                           QVariantList{from, to} + notSales.parameters());
    return quantityText(rs.value(0));
}

// Expects the rows of topCustomers(), with the amount in column 2. Two amounts of 10.004 each show
// as 10.00, but their total of 20.008 shows as 20.01.
QString DashboardView::salesText(const GridRows& customerRows) {
    // The exact amounts added, rounded once, so the label matches every other total of the range.
    return amountText(customerRows.columnSum(2));
}

QString DashboardView::topCustomersTitle(const QDate& from, const QDate& to) {
    return from == to ? QStringLiteral("Top Customers of the Day")
                      : QStringLiteral("Top Customers of the Range");
}

QString DashboardView::topItemsTitle(const QDate& from, const QDate& to) {
    return from == to ? QStringLiteral("Top Selling Items of the Day")
                      : QStringLiteral("Top Selling Items of the Range");
}

// Expects the rows of topItems(), where column 1 is the quantity.
QString DashboardView::stockText(const GridRows& itemRows) {
    return numberToText(itemRows.columnSum(1));
}

} // namespace orvane
