/*
 * Reads the items and item groups of the local copy as rows of text for their grids, and counts
 * the items of a group. Each row's cells follow the column list declared for that grid, so the two
 * must change together.
 */
#include "ItemLists.h"

#include "platform/base/ValueText.h"
#include "platform/db/Database.h"

namespace orvane {

QString activeStateText(const QVariant& on1) {
    // Null and invalid values are settled before the number is read: null and 0 give Active, 1
    // gives Inactive.
    if (on1.isNull() || !on1.isValid() || valueAsNumber(on1) == 0.0)
        return QStringLiteral("Active");
    return QStringLiteral("Inactive");
}

QList<QStringList> loadAllItemRows(Database& db) {
    QList<QStringList> rows;
    Recordset rs = db.openRecordset(QStringLiteral("Select * from Batch  Order By ItemName COLLATE NOCASE"));
    for (; !rs.eof(); rs.moveNext()) {
        // Eight cells for the nine itemColumns: the state falls at index 7, itemStateColumn, and
        // the Delete column gets no text from here.
        rows.append({valueAsText(rs.value(QStringLiteral("BatchID"))),
                     valueAsText(rs.value(QStringLiteral("ItemName"))),
                     valueAsText(rs.value(QStringLiteral("BatchNo"))),
                     valueAsText(rs.value(QStringLiteral("ItemGroupName"))),
                     amountText(rs.value(QStringLiteral("SalePrice"))),
                     amountText(rs.value(QStringLiteral("MRP"))),
                     valueAsText(rs.value(QStringLiteral("OT10"))),
                     activeStateText(rs.value(QStringLiteral("ON1")))});
    }
    return rows;
}

QList<QStringList> loadAllItemGroupRows(Database& db) {
    QList<QStringList> rows;
    Recordset rs =
        db.openRecordset(QStringLiteral("Select * from ItemGroup  Order By ItemGroupName COLLATE NOCASE"));
    for (; !rs.eof(); rs.moveNext()) {
        // Four cells for five columns, with the state at index 3, itemGroupStateColumn.
        rows.append({valueAsText(rs.value(QStringLiteral("ItemGroupId"))),
                     valueAsText(rs.value(QStringLiteral("ItemGroupName"))),
                     valueAsText(rs.value(QStringLiteral("OT10"))),
                     activeStateText(rs.value(QStringLiteral("ON1")))});
    }
    return rows;
}

// Count(*) gives one row even when nothing matches, so the value is read without an eof check and
// an unknown group counts 0.
int itemsInGroup(Database& db, const QString& groupName) {
    return db
        .openRecordset(QStringLiteral("Select Count(*) From Batch Where ItemGroupName = ?1 COLLATE NOCASE"),
                       {groupName})
        .value(0)
        .toInt();
}

} // namespace orvane
