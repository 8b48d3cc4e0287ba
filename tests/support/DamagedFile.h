#pragma once

#include <QDate>
#include <QString>

namespace orvane {
class Database;
}

namespace orvane::test {

// The page size of the program's database files.
constexpr qint64 kPageSize = 4096;

// Writes `count` notifications (RackID 1..count) dated `day`, each with a message of about half a page,
// so that Rack's rows spread over many pages at the end of the file.
void addLongNotifications(Database& db, int count, const QDate& day);
// The message of notification `id` as addLongNotifications writes it.
QString longNotificationMessage(int id);

// Inverts one byte in the middle of page `pageNumber` (counted from 1) of the closed file, as a failing
// disk would; the page then fails its check when read.
void flipByteInPage(const QString& path, qint64 pageNumber);
qint64 pageCount(const QString& path);

} // namespace orvane::test
