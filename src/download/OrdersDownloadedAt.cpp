#include "OrdersDownloadedAt.h"

#include "platform/db/Database.h"

namespace orvane {

namespace {

// A table of the panel's own, beside the copied tables; one row per kind of download.
const QString kTable = QStringLiteral("DownloadTimes");
const QString kOrders = QStringLiteral("orders");

QString ageText(qint64 seconds) {
    const qint64 hours = seconds / 3600;
    if (hours < 48)
        return QStringLiteral("%1 hours ago").arg(hours);
    return QStringLiteral("%1 days ago").arg(hours / 24);
}

} // namespace

void OrdersDownloadedAt::record(Database& db, const QDateTime& at) {
    db.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (What TEXT PRIMARY KEY, At TEXT NOT NULL)")
                   .arg(kTable));
    // Kept in UTC, so that a change of the computer's time zone or summer time reads the same moment.
    db.execute(QStringLiteral("INSERT OR REPLACE INTO %1 (What, At) VALUES (?1, ?2)").arg(kTable),
               {kOrders, at.toUTC().toString(Qt::ISODate)});
}

std::optional<QDateTime> OrdersDownloadedAt::read(Database& db) {
    if (!db.tableExists(kTable))
        return std::nullopt;
    Recordset rs =
        db.openRecordset(QStringLiteral("SELECT At FROM %1 WHERE What = ?1").arg(kTable), {kOrders});
    if (rs.eof())
        return std::nullopt;
    QDateTime at = QDateTime::fromString(rs.value(0).toString(), Qt::ISODate);
    if (!at.isValid())
        return std::nullopt;
    return at.toLocalTime();
}

OrdersDownloadedAt::Line OrdersDownloadedAt::headerLine(const std::optional<QDateTime>& at,
                                                        const QDateTime& now) {
    if (!at)
        return {QStringLiteral("Orders never downloaded: press Refresh"), false};
    const QString when = at->toLocalTime().toString(u"dd-MM-yyyy HH:mm");
    const qint64 age = at->secsTo(now);
    if (age <= kStaleAfterSeconds)
        return {QStringLiteral("Orders downloaded ") + when, false};
    return {QStringLiteral("Orders downloaded %1, %2: press Refresh to bring them up to date")
                .arg(when, ageText(age)),
            true};
}

} // namespace orvane
