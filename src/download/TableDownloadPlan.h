#pragma once

#include "platform/net/JsonStream.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>
#include <optional>
#include <utility>

namespace orvane {

class Database;
class RowBatch;

struct DownloadResult {
    enum class Kind {
        Replaced, // the table holds the reply's records (none for an empty list)
        Emptied,  // the service has nothing ("null"): the table is empty
    };
    Kind kind = Kind::Replaced;
    qsizetype rows = 0;
    // The orders download, when it wrote only the orders that changed: how many of the reply's orders
    // the file did not hold before. Nothing when every line was replaced (nothing to compare with).
    std::optional<qsizetype> newOrders;
};

// Where the writing thread of a download stands, for a test that stops or cancels it there.
enum class DownloadPhase {
    SettingAside, // the old rows about to be set aside, while the request waits for its reply
    Writing,      // the first new row written
    Indexing,     // the indexes about to be made again
    ReadyRows,    // what is kept beside the table about to be made
    Committing,   // the commit begun: a Cancel no longer stops it
};

// Sets the fields of one new row from one record of the reply: members holds the record's members in
// the order of the download's keys; record counts from 1 for messages. It runs on the download's reading
// thread: it must touch nothing but the row and its own copies.
using RecordWriter = std::function<void(RowBatch& row, const JsonScalar* members, qsizetype record)>;

// What one download replaces: the table, its records' members, how each record becomes a row.
struct TableDownloadPlan {
    QString table;
    QString whatItHolds;    // "orders": for messages ("The local copy of the orders was kept.")
    QString recordsAre;     // "order lines": for the progress window
    QList<QByteArray> keys; // the members the writer reads
    RecordWriter write;
    // Drop the table's indexes while writing and make them again before commit.
    bool rebuildIndexes = false;
    // With rebuildIndexes, at this many records the indexes are made again and kept up from there on
    // (0: made once every record is in). Keeping them up costs time; making them at the end costs the
    // memory of their sorts, which the download bounds with its cache and temporary files.
    qsizetype rebuildIndexesUpTo = 0;
    // The triggers the table has once the download commits, as (name, CREATE TRIGGER statement): each is
    // made from its statement, in place of one of that name the file had. While the download writes, the
    // table has no trigger at all (one would run once per row); the download alone drops them at its
    // start and makes them once before commit: those the file had and are not named here as they were.
    QList<std::pair<QString, QString>> triggers = {};
    // Runs inside the download's transaction once the table holds the reply (or is emptied), before commit:
    // whatever is kept beside the table is made from the new rows here, so both change together. The
    // table's triggers are back by then; it must not make any on the table.
    std::function<void(Database&)> beforeCommit = nullptr;
    // Runs after each record is written, with its row (`row` of `rows`) and the number written so far,
    // on the writing thread: whatever is kept beside the table can be made from the rows here, while they
    // are in memory (never a trigger on the table).
    std::function<void(Database&, const RowBatch& rows, qsizetype row, qsizetype written)> afterWrite =
        nullptr;
    // When set, asked on the writing thread once the transaction has begun: true keeps the table's rows
    // and indexes, and every row of the reply goes to refreshRow (in place of the plain write and
    // afterWrite), which writes what changed itself.
    std::function<bool(Database&)> refreshes = nullptr;
    std::function<void(Database&, const RowBatch& rows, qsizetype row)> refreshRow = nullptr;
    // Told on the writing thread as it reaches each phase (tests); it may hold the thread there.
    std::function<void(DownloadPhase)> phaseReached = nullptr;
};

} // namespace orvane
