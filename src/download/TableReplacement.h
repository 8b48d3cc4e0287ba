#pragma once

#include "platform/net/HttpClient.h"
#include "platform/net/JsonStream.h"
#include "store/Schema.h"

#include <QString>
#include <array>
#include <functional>
#include <memory>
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
    // With rebuildIndexes, above this many records the indexes are made again at that record and kept
    // up from there on (0: never). Making an index sorts all its entries in memory, since the engine
    // keeps its temporary data in memory for the encrypted file: for a long reply that costs more
    // memory than keeping the indexes up costs time.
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
};

// Replaces a table with what one reply holds, all or nothing, while the reply arrives: the old rows
// go and the new ones are written in one transaction through one prepared statement as the reply's
// batches are read, and the transaction commits only once the whole reply has been read and found
// valid, so a reply that fails part way, a database error, Cancel or a killed process leaves the
// previous copy whole. A body of exactly "null" (with status 200) empties the table.
//
// The work runs on two threads of its own, so that reading and writing overlap: one reads the bytes
// handed to replyData (JSON, UTF-8, the plan's conversions) into batches of rows; the other owns the
// database for the download's length and writes them, with the plan's afterWrite, indexes, triggers
// and beforeCommit, and commits. Bounded queues between the three keep memory flat: replyData waits
// while the reader is behind. The writing thread starts once the request has gone out and sets the old
// rows aside while the request waits for its reply. The calling thread only hands over bytes, reports
// progress and waits; it must not use the database from then on until finish() returns or the download is
// destroyed. An error on either thread stops both and rolls back, and is thrown by the next replyData or by
// finish(). Throws ServiceStatusError for a status other than 200, ReplyError for an unusable reply, DbError.
class TableDownload : public ReplyReader {
public:
    TableDownload(Database& db, TableDownloadPlan plan, HttpProgressObserver* observer = nullptr);
    // Without finish(): stops both threads and rolls back (Cancel, an error of the request).
    ~TableDownload() override;

    void requestSent() override;
    void replyStarted(int status) override;
    void replyData(const char* data, qsizetype size) override;
    // Once the whole reply has come: waits for both threads, then the reply has been checked and committed.
    DownloadResult finish();

    // Smaller batches for tests of the batch edges (default 1 MiB).
    void setBatchBytes(qsizetype bytes);

private:
    struct Pipeline;
    std::unique_ptr<Pipeline> d;
    HttpProgressObserver* m_observer;
    bool m_started = false;
    void reportProgress();
};

// The reply as one piece, through the same path (the body is read as if it had arrived at once).
DownloadResult replaceTable(Database& db, TableDownloadPlan plan, const HttpReply& reply);
// A request whose reply goes through a TableDownload as it arrives. Every error says the local copy
// was kept.
DownloadResult downloadTable(Database& db, HttpClient& client, const QByteArray& url, TableDownloadPlan plan);

// Positions of fields in a table's rows (RowWriter::set(int, ...)), looked up once per download.
template <size_t N>
std::array<int, N> fieldIndexes(const QString& table, const std::array<const char16_t*, N>& names) {
    std::array<int, N> out{};
    for (size_t i = 0; i < N; ++i)
        out[i] = fieldPosition(table, QString::fromUtf16(names[i]));
    return out;
}

} // namespace orvane
