#pragma once

#include "views/GridColumn.h"

#include <QDate>
#include <QList>
#include <QStringList>
#include <optional>

namespace orvane {

class Database;

// Grid10 rows of the notifications sent from `from` to `to`, both days included, newest day first:
// id, date "dd-MM-yyyy", title, message.
QList<QStringList> loadNotificationHistoryRows(Database& db, QDate from, QDate to);
inline constexpr GridColumn notificationHistoryColumns[] = {
    {u"ID", 0, GridColumn::Align::Left, GridColumn::Type::Text, false},
    {u"Date", 1100},
    {u"Title", 2000},
    {u"Notification Message", 3500},
    {u"Delete", 700, GridColumn::Align::Center, GridColumn::Type::Button}};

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
