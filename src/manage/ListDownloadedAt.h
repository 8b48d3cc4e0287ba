#pragma once

#include "SwitchRequest.h"

#include <QDateTime>
#include <QString>
#include <optional>

namespace orvane {

class Database;

// When the items or the item groups were last downloaded, kept in the local file beside the orders'
// time, and the line Manage Items and Manage Group show of it. Throws DbError.
class ListDownloadedAt {
public:
    // After a download of that list has committed.
    static void record(Database& db, SwitchTarget list, const QDateTime& at);
    // None for a list never downloaded by this version.
    static std::optional<QDateTime> read(Database& db, SwitchTarget list);
    // "Items downloaded 17-12-2026 14:05", "Items never downloaded: press Refresh", or, for rows copied
    // by an earlier version that kept no time, that the time is not known.
    static QString line(SwitchTarget list, const std::optional<QDateTime>& at, bool hasRows);
};

} // namespace orvane
