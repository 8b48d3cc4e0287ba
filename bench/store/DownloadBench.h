#pragma once

#include "Measure.h"
#include "Yardstick.h"

#include <QList>
#include <QString>

namespace orvane {
class Database;
struct Settings;
} // namespace orvane

namespace orvane::bench {

// The orders download against its yardstick (Yardstick.h), in pairs run in turn (A B A B ...), so that
// a slow minute of a shared machine weighs on both sides of a pair alike; each ratio is the median of
// the pairs' ratios. Every download and every yardstick run writes into a copy of a started file that
// holds an earlier copy of the orders, as a Refresh meets it.
//   transfer: the request and the whole reply held in memory, nothing read (from the generating stand-in);
//   store:    the reply already in memory through the download's own path (parse + write + commit);
//   whole:    the download as the program runs it, in a fresh process, against a stand-in that sends a
//             reply it made before (a file), with that process's peak resident memory;
//   parse:    the streamed reader alone over the reply in memory, and Qt's JSON reader alone.
struct DownloadFigures {
    struct Variant {
        YardstickWay way;
        YardstickRun run;
    };
    QList<Variant> variants; // each way of the yardstick, once
    YardstickWay chosen;
    QList<double> yardstickMs;
    QList<double> storeMs;
    QList<double> wholeMs;
    double storeRatio = 0;         // median of store / yardstick over the pairs
    double wholeRatio = 0;         // median of whole / yardstick over the pairs
    double wholePeakMiB = 0;       // the largest of the pairs
    double replacementPeakMiB = 0; // the largest of the whole replacements alone, without the refreshes
    double wholeBaseMiB = 0;
    QList<double> wholePages; // pages the engine wrote (its own counter)
    // A Refresh into a copy that holds the same reply (nothing changed), and into one that lacks 0.1% of
    // its orders and holds another 0.1% in an earlier state, each in the pairs; ratios to `whole`.
    QList<double> refreshNothingMs;
    QList<double> refreshSomeMs;
    QList<double> refreshNothingPages;
    QList<double> refreshSomePages;
    double refreshNothingRatio = 0;
    double refreshSomeRatio = 0;
    double refreshSomePagesShare = 0; // of the whole download's pages (medians)
    double transferMs = 0;
    double premadeTransferMs = 0; // the same request against the reply made before, received only
    double streamParseMs = 0;
    double qtParseMs = 0;
    qint64 replyBytes = 0;
    qint64 rows = 0;
};

// db: a started file with the program's tables; it holds the orders afterwards. `pairs` pairs at least.
DownloadFigures measureDownload(Database& db, const QString& dbDir, const Settings& settings, int pairs,
                                const QString& companyId, double memoryLimitMiB);

// The child's part of `whole`: prints "DOWNLOAD <ms> <peak MiB> <base MiB> <rows> <pages written>".
int downloadChild(const QString& dbPath);

// Keeps one core busy until the parent ends it (--busy): an unrelated process, as an owner's laptop runs.
int busyChild();

} // namespace orvane::bench
