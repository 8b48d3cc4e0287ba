#pragma once

#include <QDate>
#include <QList>
#include <QStringList>
#include <optional>

namespace orvane {

class Database;

// Grid10 rows of the notifications sent from `from` to `to`, both days included, newest day first:
// id, date "dd-MM-yyyy", title, message.
QList<QStringList> loadNotificationHistoryRows(Database& db, QDate from, QDate to);

// The id for the next Rack record: the highest id plus one. Nothing when Rack is empty, so that
// the caller keeps the id it holds (an empty id reads as 0).
std::optional<QString> nextNotificationId(Database& db);

struct NotificationRecord {
    double id = 0;
    QString title;
    QString message;
    QDate sentOn; // the calendar day, no time of day
};

void recordNotification(Database& db, const NotificationRecord& record);

} // namespace orvane
