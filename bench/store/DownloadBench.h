#pragma once

#include <QString>

namespace orvane {
class Database;
struct Settings;
} // namespace orvane

namespace orvane::bench {

// The orders download split into its parts. transfer: request and the whole reply on loopback;
// parse: ParseJson over the reply; qtParse: Qt's JSON reader alone over the same bytes; store: the
// reply into Inventory (ParseJson + rows + commit); write = store - parse.
struct DownloadFigures {
    double transferMs = 0;
    double parseMs = 0;
    double qtParseMs = 0;
    double storeMs = 0;
    double writeMs() const { return storeMs - parseMs; }
    double totalMs() const { return transferMs + storeMs; }
    qint64 replyBytes = 0;
    qint64 rows = 0;
};

DownloadFigures measureDownload(Database& db, const Settings& settings, const QString& companyId);

} // namespace orvane::bench
