/*
 * Keeps the time of the last download of each list in a table of the local file and words it for
 * display. record writes the time, read gives it back in local time or nothing, and line turns
 * that result into text.
 */
#include "ListDownloadedAt.h"

#include "platform/db/Database.h"

namespace orvane {

namespace {

// The same table the orders' download time lives in, one row per kind of download.
const QString kTable = QStringLiteral("DownloadTimes");

// Stored as the primary key: with a changed text, times already recorded would no longer be found.
QString keyOf(SwitchTarget list) {
    return list == SwitchTarget::Item ? QStringLiteral("items") : QStringLiteral("itemGroups");
}

QString nameOf(SwitchTarget list) {
    return list == SwitchTarget::Item ? QStringLiteral("Items") : QStringLiteral("Item groups");
}

} // namespace

void ListDownloadedAt::record(Database& db, SwitchTarget list, const QDateTime& at) {
    db.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (What TEXT PRIMARY KEY, At TEXT NOT NULL)")
                   .arg(kTable));
    // In UTC, so that a change of time zone or summer time reads the same moment.
    db.execute(QStringLiteral("INSERT OR REPLACE INTO %1 (What, At) VALUES (?1, ?2)").arg(kTable),
               {keyOf(list), at.toUTC().toString(Qt::ISODate)});
}

std::optional<QDateTime> ListDownloadedAt::read(Database& db, SwitchTarget list) {
    // The table first appears with a recorded time; without this check the query would fail on a
    // file that has none.
    if (!db.tableExists(kTable))
        return std::nullopt;
    Recordset rs =
        db.openRecordset(QStringLiteral("SELECT At FROM %1 WHERE What = ?1").arg(kTable), {keyOf(list)});
    if (rs.eof())
        return std::nullopt;
    const QDateTime at = QDateTime::fromString(rs.value(0).toString(), Qt::ISODate);
    // A text that does not parse counts as no time at all.
    if (!at.isValid())
        return std::nullopt;
    // At UTC+5:30, 14:05 is stored as 08:35Z and comes back as 14:05.
    return at.toLocalTime();
}

QString ListDownloadedAt::line(SwitchTarget list, const std::optional<QDateTime>& at, bool hasRows) {
    if (at)
        return nameOf(list) + QStringLiteral(" downloaded ") + at->toString(u"dd-MM-yyyy HH:mm");
    if (hasRows)
        return nameOf(list) + QStringLiteral(" downloaded at a time not recorded: press Refresh for the "
                                             "latest");
    return nameOf(list) + QStringLiteral(" never downloaded: press Refresh");
}

} // namespace orvane
