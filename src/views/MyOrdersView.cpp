/*
 * Produces the rows of the order list, one per order, as strings or as UTF-8 views. Reading starts
 * with KeptOrderRows; when that answers false, forEachRow() and forEachRowUtf8() turn to
 * forEachRowFromLines(), which groups the Inventory lines with the text from statement().
 * firstRowsUtf8() has no such fallback and passes the empty result on to its caller. In the
 * fallback, rows reach the callback one by one in buffers that are used again for the next order,
 * so a callback must copy what it wants to keep.
 */
#include "MyOrdersView.h"

#include "KeptOrderRows.h"

#include "platform/base/ValueText.h"
#include "platform/db/Database.h"

#include <array>

namespace orvane {

GridRows MyOrdersView::rows() {
    GridRows rows;
    forEachRow([&rows](const QStringList& row) { rows.append(row); });
    return rows;
}

void MyOrdersView::forEachRow(const std::function<void(const QStringList&)>& take) {
    // The fallback begins at the first row again, so false has to mean that take has seen no row;
    // otherwise the orders already handed over would appear twice.
    if (!KeptOrderRows::forEachRow(m_db, take))
        forEachRowFromLines(take);
}

void MyOrdersView::forEachRowUtf8(const std::function<void(std::span<const QByteArrayView>)>& take) {
    if (KeptOrderRows::forEachRowUtf8(m_db, take))
        return;
    // bytes owns the converted texts and cells only points into them. Each toUtf8() replaces a
    // buffer, so its view is set again straight after it.
    std::array<QByteArray, Count> bytes;
    std::array<QByteArrayView, Count> cells{};
    forEachRowFromLines([&](const QStringList& row) {
        for (size_t i = 0; i < bytes.size(); ++i) {
            bytes[i] = row.at(qsizetype(i)).toUtf8();
            cells[i] = bytes[i];
        }
        take(cells);
    });
}

std::optional<bool>
MyOrdersView::firstRowsUtf8(qsizetype count,
                            const std::function<void(std::span<const QByteArrayView>)>& take) {
    return KeptOrderRows::forFirstRowsUtf8(m_db, count, take);
}

// GROUP BY takes the plain terms, ORDER BY a copy that gets DESC on each term for NewestFirst;
// VchNo decides first and the others break ties. The text of lines is put in as it is after AND,
// so a condition with OR at its top level needs its own brackets. OldestFirst with "rowid <= 500"
// reads FROM Inventory NOT INDEXED WHERE TransactionType = 'Order' AND rowid <= 500.
QString MyOrdersView::statement(StatementOrder order, const QString& lines) {
    // Names compare without regard to case, as in every other view.
    static const QStringList terms = {QStringLiteral("VchNo"),
                                      QStringLiteral("\"Date\""),
                                      QStringLiteral("FarmerName COLLATE NOCASE"),
                                      QStringLiteral("Address COLLATE NOCASE"),
                                      QStringLiteral("OT1 COLLATE NOCASE"),
                                      QStringLiteral("OM1 COLLATE NOCASE"),
                                      QStringLiteral("ContactNo1 COLLATE NOCASE"),
                                      QStringLiteral("SubType COLLATE NOCASE")};
    QStringList orderBy = terms;
    if (order == StatementOrder::NewestFirst) {
        for (QString& term : orderBy)
            term += QStringLiteral(" DESC");
    }
    // Some of the lines are read by their own condition (a range of rowids), never through the
    // (type, day) index, which would walk every line for each part.
    return QStringLiteral("SELECT \"Date\", VchNo, SubType, FarmerName, Address, OT1, OM1, ContactNo1,"
                          " Sum(Qty) AS a, Sum(BasicAmount) AS c, Count(VchNo) AS b FROM Inventory") +
           (lines.isEmpty() ? QString() : QStringLiteral(" NOT INDEXED")) +
           QStringLiteral(" WHERE TransactionType = 'Order'") +
           (lines.isEmpty() ? QString() : QStringLiteral(" AND ") + lines) + QStringLiteral(" GROUP BY ") +
           terms.join(QStringLiteral(", ")) + QStringLiteral(" ORDER BY ") +
           orderBy.join(QStringLiteral(", "));
}

void MyOrdersView::forEachRowFromLines(const std::function<void(const QStringList&)>& take) {
    Recordset rs = m_db.openRecordset(statement(StatementOrder::NewestFirst));
    const int date = rs.fieldIndex(QStringLiteral("Date"));
    const int number = rs.fieldIndex(QStringLiteral("VchNo"));
    const int status = rs.fieldIndex(QStringLiteral("SubType"));
    const int name = rs.fieldIndex(QStringLiteral("FarmerName"));
    const int address = rs.fieldIndex(QStringLiteral("Address"));
    const int city = rs.fieldIndex(QStringLiteral("OT1"));
    const int remarks = rs.fieldIndex(QStringLiteral("OM1"));
    const int contact = rs.fieldIndex(QStringLiteral("ContactNo1"));
    // The statement's aliases: a is the summed quantity, c the summed amount, b the count of
    // lines. Count(VchNo) passes over nulls, so an order without a number counts 0 items however
    // many lines it has.
    const int qty = rs.fieldIndex(QStringLiteral("A"));
    const int value = rs.fieldIndex(QStringLiteral("C"));
    const int lines = rs.fieldIndex(QStringLiteral("B"));

    // Id and Delete are not written in the loop and keep the empty string they start with; the
    // other cells are all set anew for each order, so nothing carries over.
    QStringList row(Count);
    for (; !rs.eof(); rs.moveNext()) {
        row[Date] = dayText(rs.value(date));
        // An order without a number still shows one: "0", as the list always did.
        row[OrderNo] = quantityText(rs.value(number));
        row[Name] = nameText(rs.value(name));
        row[Address] = nameText(rs.value(address));
        row[City] = nameText(rs.value(city));
        row[Comment] = nameText(rs.value(remarks));
        row[Items] = quantityText(rs.value(lines));
        row[Qty] = quantityText(rs.value(qty));
        row[Value] = amountText(rs.value(value));
        row[Mobile] = nameText(rs.value(contact));
        row[Status] = nameText(rs.value(status));
        take(row);
    }
}

} // namespace orvane
