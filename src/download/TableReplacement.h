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
class RowWriter;
class Transaction;

struct DownloadResult {
    enum class Kind {
        Replaced, // the table holds the reply's records (none for an empty list)
        Emptied,  // the service has nothing ("null"): the table is empty
    };
    Kind kind = Kind::Replaced;
    qsizetype rows = 0;
};

// Sets the fields of one new row from one record of the reply: members holds the record's members in
// the order of the download's keys; record counts from 1 for messages.
using RecordWriter = std::function<void(RowWriter& row, const JsonScalar* members, qsizetype record)>;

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
    // Runs after each record is written, with the number written so far, while its row is still in the
    // engine's memory: whatever is kept beside the table can be made a part at a time here (never a
    // trigger on the table).
    std::function<void(Database&, qsizetype)> afterWrite = nullptr;
};

// Replaces a table with what one reply holds, all or nothing, while the reply arrives: the old rows
// go and the new ones are written in one transaction through one prepared statement as the reply's
// batches are read, and the transaction commits only once the whole reply has been read and found
// valid, so a reply that fails part way, a database error, Cancel or a killed process leaves the
// previous copy whole. A body of exactly "null" (with status 200) empties the table.
// Throws ServiceStatusError for a status other than 200, ReplyError for an unusable reply, DbError.
class TableDownload : public ReplyReader {
public:
    TableDownload(Database& db, TableDownloadPlan plan, HttpProgressObserver* observer = nullptr);
    ~TableDownload() override;

    void replyStarted(int status) override;
    void replyData(const char* data, qsizetype size) override;
    // Once the whole reply has come: checks it and commits.
    DownloadResult finish();

    // Smaller batches for tests of the batch edges (default 1 MiB).
    void setBatchBytes(qsizetype bytes);

private:
    void begin();
    void writeRecord(qsizetype number, bool isObject, const JsonScalar* members);

    Database& m_db;
    TableDownloadPlan m_plan;
    HttpProgressObserver* m_observer;
    JsonArrayStream m_stream;
    std::unique_ptr<Transaction> m_transaction;
    std::unique_ptr<RowWriter> m_row;
    // The statements that make the dropped indexes and triggers again; each list is emptied as it is
    // used, so that nothing is made twice.
    QStringList m_droppedIndexes;
    QList<std::pair<QString, QString>> m_droppedTriggers;
    void makeIndexesAgain();
    void makeTriggersAgain();
    bool m_started = false;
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
