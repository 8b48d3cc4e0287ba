#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

namespace orvane {

class Database;

// When the orders were last downloaded, kept in the local file. It is written inside the download's own
// transaction, so it changes with a download that committed and with nothing else: a failed or cancelled
// download leaves the time of the last good one. A file of an earlier version has no such time.
class OrdersDownloadedAt {
public:
    // Copies older than this are shown as out of date.
    static constexpr qint64 kStaleAfterSeconds = qint64(12) * 3600;

    // Inside the caller's transaction.
    static void record(Database& db, const QDateTime& at);
    // The time of the last download that committed; none for a file never downloaded into.
    static std::optional<QDateTime> read(Database& db);

    // The header's line: "Orders downloaded 17-12-2026 14:05", "Orders never downloaded: press Refresh",
    // or, older than kStaleAfterSeconds, how old and that Refresh brings them up to date (stale).
    struct Line {
        QString text;
        bool stale = false;
    };
    static Line headerLine(const std::optional<QDateTime>& at, const QDateTime& now);
};

} // namespace orvane
