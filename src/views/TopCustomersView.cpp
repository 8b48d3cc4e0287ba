#include "TopCustomersView.h"

#include "LineGroups.h"
#include "NotSalesStatuses.h"
#include "columns/ColumnPasses.h"
#include "platform/base/ValueText.h"
#include "platform/db/Database.h"

namespace orvane {

GridRows TopCustomersView::rows(const QDate& from, const QDate& to, const QDate& today) {
    // Customers are a name (without regard to case) and a contact number. Each one's last visit is a
    // reverse walk of the (contact, day) index that stops at the first order line; a customer without a
    // contact number is looked up by the empty text.
    if (m_columns)
        return topCustomersColumnRows(*m_columns, from, to, today,
                                      countedStatuses(*m_columns, NotSalesStatuses::load(m_db)));
    const ReadTransaction reading(m_db);
    QList<LineGroup> customers =
        groupOrderLines(m_db, QStringLiteral("FarmerName"), GroupContact::Yes, from, to);
    // Ranked by what they bought, largest amount first; equal amounts keep the name order.
    rankByAmount(customers);
    // A visit is a counted order: an order of a status that is not a sale is no visit either.
    const NotSalesStatuses notSales = NotSalesStatuses::load(m_db);
    Statement lastVisit = m_db.prepare(
        QStringLiteral("SELECT \"Date\" FROM Inventory WHERE ContactNo1 = ?1 AND TransactionType = 'Order'"
                       " AND \"Date\" IS NOT NULL") +
        notSales.condition(2) + QStringLiteral(" ORDER BY \"Date\" DESC LIMIT 1"));
    GridRows rows;
    for (const LineGroup& customer : customers) {
        QStringList row{nameText(customer.name),
                        nameText(customer.contact),
                        quantityText(qlonglong(customer.orders)),
                        quantityText(customer.quantity.value()),
                        amountText(customer.amount.value()),
                        QString(),
                        QString()};
        lastVisit.reset();
        lastVisit.bind(1, customer.contact.isNull() ? QVariant(QString()) : customer.contact);
        notSales.bind(lastVisit, 2);
        if (lastVisit.step()) {
            const QDate last = toDate(lastVisit.column(0));
            if (last.isValid()) {
                row[5] = gridDateText(last);
                row[6] = numberToText(double(last.daysTo(today)));
            }
        }
        rows.appendRow(row,
                       {qQNaN(), qQNaN(), qQNaN(), customer.quantity.number(), customer.amount.number()});
    }
    return rows;
}

} // namespace orvane
