#include "TopCustomersView.h"

#include "platform/base/ValueText.h"
#include "platform/db/Database.h"

namespace orvane {

GridRows TopCustomersView::rows(const QDate& from, const QDate& to, const QDate& today) {
    // One statement: each customer's last visit is a reverse walk of the (contact, day) index that stops at
    // the first order line, instead of a query per customer. A customer without a contact number is
    // looked up by the empty text.
    Recordset rs = m_db.openRecordset(
        QStringLiteral("SELECT c.FarmerName, c.ContactNo1, c.Cnt, c.TotalQty11, c.ItemsAmount1,"
                       " (SELECT i.\"Date\" FROM Inventory AS i"
                       "  WHERE i.ContactNo1 = IFNULL(c.ContactNo1, '') AND i.TransactionType = 'Order'"
                       "  AND i.\"Date\" IS NOT NULL ORDER BY i.\"Date\" DESC LIMIT 1) AS a"
                       " FROM (SELECT FarmerName, ContactNo1, Count(VchNo) AS Cnt, Sum(Qty) AS TotalQty11,"
                       "  Sum(BasicAmount) AS ItemsAmount1 FROM Inventory"
                       "  WHERE \"Date\" BETWEEN ?1 AND ?2 AND TransactionType = 'Order'"
                       "  GROUP BY FarmerName COLLATE NOCASE, ContactNo1) AS c"),
        {from, to});
    const int name = rs.fieldIndex(QStringLiteral("FarmerName"));
    const int contact = rs.fieldIndex(QStringLiteral("ContactNo1"));
    const int lines = rs.fieldIndex(QStringLiteral("Cnt"));
    const int qty = rs.fieldIndex(QStringLiteral("TotalQty11"));
    const int amount = rs.fieldIndex(QStringLiteral("ItemsAmount1"));
    const int lastVisit = rs.fieldIndex(QStringLiteral("A"));
    GridRows rows;
    for (; !rs.eof(); rs.moveNext()) {
        QStringList row{nameText(rs.value(name)),
                        nameText(rs.value(contact)),
                        quantityText(rs.value(lines)),
                        quantityText(rs.value(qty)),
                        amountText(rs.value(amount)),
                        QString(),
                        QString()};
        const QDate last = toDate(rs.value(lastVisit));
        if (last.isValid()) {
            row[5] = gridDateText(last);
            row[6] = numberToText(double(last.daysTo(today)));
        }
        rows.append(row);
    }
    return rows;
}

} // namespace orvane
