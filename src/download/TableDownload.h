#pragma once

#include "TableDownloadPlan.h"
#include "platform/net/HttpClient.h"

#include <functional>
#include <memory>

namespace orvane {

class Database;

// Replaces a table with what one reply holds, all or nothing, while the reply arrives: the old rows
// go and the new ones are written in one transaction through one prepared statement as the reply's
// batches are read, and the transaction commits only once the whole reply has been read and found
// valid, so a reply that fails part way, a database error, Cancel or a killed process leaves the
// previous copy whole. A body of exactly "null" (with status 200) empties the table.
//
// The work runs on two threads of its own, so that reading and writing overlap: one reads the bytes
// handed to replyData (JSON, UTF-8, the plan's conversions) into batches of rows; the other owns the
// database for the download's length and writes them, with the plan's afterWrite, indexes, triggers
// and beforeCommit, and commits. Bounded queues between the three keep memory flat. The writing thread
// starts once the request has gone out and sets the old rows aside while the request waits for its reply.
//
// The calling thread never waits on the other two while its event loop can run: it hands bytes over
// only while hasRoom() (the HTTP client leaves the reply unread otherwise), and finish() and abandon()
// wait in an event loop, so the window keeps painting and its Cancel is taken at any moment. A Cancel
// stops both threads and ends the engine's statement under way; one taken once the commit has begun
// is told to the observer, and the new copy is kept. The calling thread must not use the database from
// the request on until finish() or abandon() returns. An error on either thread stops both and rolls
// back, and is thrown by the next replyData or by finish(). Throws ServiceStatusError for a status other
// than 200, ReplyError for an unusable reply, DbError, HttpError for a Cancel.
class TableDownload : public ReplyReader {
public:
    TableDownload(Database& db, TableDownloadPlan plan, HttpProgressObserver* observer = nullptr);
    // Without finish() or abandon(): stops both threads and rolls back, waiting for them.
    ~TableDownload() override;
    TableDownload(const TableDownload&) = delete;
    TableDownload& operator=(const TableDownload&) = delete;

    void requestSent() override;
    void replyStarted(int status) override;
    // Without room it waits: only a caller without an event loop (a reply held whole) does that.
    void replyData(const char* data, qsizetype size) override;
    // A piece read into a buffer of spareBuffer() goes to the reading thread as it is.
    void replyBuffer(QByteArray&& bytes) override;
    QByteArray spareBuffer() override;
    bool hasRoom() const override;
    qsizetype maximumPiece() const override;
    void setRoomNotice(const std::function<void()>& notice) override;

    // Once the whole reply has come: waits for both threads, then the reply has been checked and committed.
    DownloadResult finish();
    // The request failed or was cancelled: stops both threads and waits for the rollback.
    void abandon();

    // Smaller batches for tests of the batch edges (default 1 MiB).
    void setBatchBytes(qsizetype bytes);

private:
    struct Pipeline;
    std::unique_ptr<Pipeline> d;
    HttpProgressObserver* m_observer;
    bool m_started = false;
    bool m_cancelled = false;
    bool m_toldTooLate = false;
    void reportProgress();
    void waitForThreads(bool cancellable);
};

} // namespace orvane
