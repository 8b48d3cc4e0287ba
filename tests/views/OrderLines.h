/*
 * Fills Inventory with hand-written order lines: a test names just the fields it needs, and
 * addLines() appends one row for each line, in list order, through a single RowWriter.
 */
#pragma once

#include "platform/db/Database.h"
#include "store/RowWriter.h"

#include <QDate>
#include <QVariant>

namespace orvane::test {

// One Inventory row as the orders download writes it; fields left null stay empty.
struct OrderLine {
    // Designated initialisers must follow this order, so moving a field can stop a test compiling.
    QDate date = {};
    QVariant vchNo = {};
    QVariant name = {};
    QVariant item = {};
    QVariant group = {};
    QVariant qty = {};
    QVariant amount = {};
    QVariant mobile = {};
    // A line that sets neither this nor type counts as a pending order.
    QVariant status = QStringLiteral("Pending");
    QVariant address = {};
    QVariant city = {};
    QVariant remarks = {};
    QString type = QStringLiteral("Order");
};

inline void addLines(Database& db, const QList<OrderLine>& lines) {
    RowWriter writer(db, QStringLiteral("Inventory"));
    for (const OrderLine& line : lines) {
        writer.addNew();
        // An unset date is an invalid QDate, written as a null QVariant.
        writer.set(QStringLiteral("Date"), line.date.isValid() ? QVariant(line.date) : QVariant());
        writer.set(QStringLiteral("TransactionType"), line.type);
        writer.set(QStringLiteral("VchNo"), line.vchNo);
        writer.set(QStringLiteral("FarmerName"), line.name);
        writer.set(QStringLiteral("Address"), line.address);
        // The city goes into OT1 and the remarks into OM1.
        writer.set(QStringLiteral("OT1"), line.city);
        writer.set(QStringLiteral("ContactNo1"), line.mobile);
        writer.set(QStringLiteral("OM1"), line.remarks);
        writer.set(QStringLiteral("ItemName"), line.item);
        writer.set(QStringLiteral("ItemGroupName"), line.group);
        writer.set(QStringLiteral("Qty"), line.qty);
        writer.set(QStringLiteral("BasicAmount"), line.amount);
        writer.set(QStringLiteral("SubType"), line.status);
        writer.update();
    }
}

// day(2021, 1, 5) is 5 January; an impossible date such as day(2021, 2, 30) is invalid, so
// addLines() writes null.
inline QDate day(int y, int m, int d) {
    return QDate(y, m, d);
}

} // namespace orvane::test
