#include "MyOrdersView.h"

#include "platform/base/ValueText.h"
#include "platform/db/Database.h"

namespace orvane {

GridRows MyOrdersView::rows() {
    GridRows rows;
    forEachRow([&rows](const QStringList& row) { rows.append(row); });
    return rows;
}

void MyOrdersView::forEachRow(const std::function<void(const QStringList&)>& take) {
    Recordset rs = m_db.openRecordset(
        QStringLiteral("SELECT \"Date\", VchNo, SubType, FarmerName, Address, OT1, OM1, ContactNo1,"
                       " Sum(Qty) AS a, Sum(BasicAmount) AS c, Count(VchNo) AS b FROM Inventory"
                       " WHERE TransactionType = 'Order'"
                       " GROUP BY \"Date\", VchNo, FarmerName, Address, OT1, OM1, ContactNo1, SubType"
                       " ORDER BY VchNo DESC"));
    const int date = rs.fieldIndex(QStringLiteral("Date"));
    const int number = rs.fieldIndex(QStringLiteral("VchNo"));
    const int status = rs.fieldIndex(QStringLiteral("SubType"));
    const int name = rs.fieldIndex(QStringLiteral("FarmerName"));
    const int address = rs.fieldIndex(QStringLiteral("Address"));
    const int city = rs.fieldIndex(QStringLiteral("OT1"));
    const int remarks = rs.fieldIndex(QStringLiteral("OM1"));
    const int contact = rs.fieldIndex(QStringLiteral("ContactNo1"));
    const int qty = rs.fieldIndex(QStringLiteral("A"));
    const int value = rs.fieldIndex(QStringLiteral("C"));
    const int lines = rs.fieldIndex(QStringLiteral("B"));

    for (; !rs.eof(); rs.moveNext()) {
        // An order without a number still shows one: "0", as the list always did.
        take({dayText(rs.value(date)), QString(), quantityText(rs.value(number)), nameText(rs.value(name)),
              nameText(rs.value(address)), nameText(rs.value(city)), nameText(rs.value(remarks)),
              quantityText(rs.value(lines)), quantityText(rs.value(qty)), amountText(rs.value(value)),
              nameText(rs.value(contact)), nameText(rs.value(status)), QString()});
    }
}

} // namespace orvane
