#pragma once

#include <QString>

namespace orvane {
class Database;
struct Settings;
} // namespace orvane

namespace orvane::bench {

// The orders download in its parts.
//   whole:    the download as the program runs it (request, reply read as it arrives, rows written,
//             commit), in a fresh process, with that process's peak resident memory;
//   transfer: the request and the whole reply held in memory, nothing read;
//   store:    the reply already in memory into Inventory (parse + write + commit), with the indexes
//             dropped and made again at the end (what the download does) and kept throughout;
// Every download is measured into a started file that holds an earlier copy of the orders, as a Refresh
// meets it.
//   parse:    the streamed reader alone over the reply in memory, and Qt's JSON reader alone.
struct DownloadFigures {
    double wholeMs = 0;
    double wholePeakMiB = 0;
    double wholeBaseMiB = 0;
    double transferMs = 0;
    double storeMs = 0;
    double storeKeepingIndexesMs = 0;
    double storeWithoutReadyRowsMs = 0; // the same without My Orders' ready rows
    double streamParseMs = 0;
    double qtParseMs = 0;
    qint64 replyBytes = 0;
    qint64 rows = 0;
};

// db: a started file with the program's tables; it holds the orders afterwards.
// The stores from memory are best of `repeats`, taken in turn so that a slow minute touches each alike.
DownloadFigures measureDownload(Database& db, const QString& dbDir, const Settings& settings, int repeats,
                                const QString& companyId);

// The child's part of `whole`: prints "DOWNLOAD <ms> <peak MiB> <base MiB> <rows>".
int downloadChild(const QString& dbPath);

} // namespace orvane::bench
