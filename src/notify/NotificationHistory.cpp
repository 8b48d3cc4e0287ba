/*
 * Reads and writes the Rack table, which holds the sent notifications: one query gives the grid
 * its rows for a range of days, another works out the next id, and a writer adds a record. The
 * functions keep no state and share just the table's columns, RackID for the id, OD1 for the day,
 * RackName for the title and OM1 for the message.
 */
#include "NotificationHistory.h"

#include "platform/base/ValueText.h"
#include "platform/db/Database.h"
#include "store/RowWriter.h"

namespace orvane {

QList<QStringList> loadNotificationHistoryRows(Database& db, QDate from, QDate to) {
    QList<QStringList> rows;
    // Records of one day share OD1; the later id goes first among them.
    Recordset rs = db.openRecordset(
        QStringLiteral("Select * From Rack  Where OD1 Between ?1 And ?2 Order By OD1 DESC, RackID DESC"),
        {from, to});
    for (; !rs.eof(); rs.moveNext()) {
        // The cells follow the order of notificationHistoryColumns; the Delete button column gets
        // no cell.
        rows.append({valueAsText(rs.value(QStringLiteral("RackID"))),
                     gridDateText(toDate(rs.value(QStringLiteral("OD1")))),
                     valueAsText(rs.value(QStringLiteral("RackName"))),
                     valueAsText(rs.value(QStringLiteral("OM1")))});
    }
    return rows;
}

std::optional<QString> nextNotificationId(Database& db) {
    Recordset rs =
        db.openRecordset(QStringLiteral("Select Max(RackID) AS HighestId, Count(*) AS Records From Rack"));
    // An aggregate query gives one row even for an empty table, where Max is null, so the count
    // tells the empty case apart. Ids 3 and 7 give "8"; gaps are not filled.
    if (rs.value(QStringLiteral("Records")).toLongLong() == 0)
        return std::nullopt;
    return numberToText(valueAsNumber(rs.value(QStringLiteral("HighestId"))) + 1);
}

void recordNotification(Database& db, const NotificationRecord& record) {
    RowWriter writer(db, QStringLiteral("Rack"));
    writer.addNew();
    writer.set(QStringLiteral("RackID"), record.id);
    writer.set(QStringLiteral("RackName"), record.title);
    writer.set(QStringLiteral("OM1"), record.message);
    writer.set(QStringLiteral("OD1"), record.sentOn);
    writer.update();
}

} // namespace orvane
