#include "TableReplacement.h"

#include "DownloadErrors.h"
#include "platform/base/BoundedQueue.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "store/RowBatch.h"
#include "store/RowWriter.h"
#include "store/Schema.h"
#include "web/Requests.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace orvane {

namespace {

// Tells the progress window about the records written this often.
constexpr qsizetype kProgressEvery = 2000;

QString keptText(const QString& whatItHolds) {
    return QStringLiteral(" The local copy of the %1 was kept.").arg(whatItHolds);
}

// Bytes handed to the reading thread at a time, and how many such pieces may wait for it.
constexpr qsizetype kPieceBytes = qsizetype(1) << 20;
constexpr size_t kWaitingPieces = 2;
// Rows handed to the writing thread at a time, and how many such batches may wait for it: a few MiB.
constexpr qsizetype kBatchRows = 1024;
constexpr size_t kWaitingBatches = 4;
constexpr size_t kSpareBatches = 2;

// Ends the reading thread's work quietly when the download is being stopped.
struct Stopped {};

// Up to `capacity` things one thread is done with, for another to take instead of making new ones.
template <class T> class Spares {
public:
    explicit Spares(size_t capacity) : m_capacity(capacity) {}
    std::optional<T> take() {
        const std::lock_guard lock(m_mutex);
        if (m_items.empty())
            return std::nullopt;
        std::optional<T> item(std::move(m_items.back()));
        m_items.pop_back();
        return item;
    }
    void give(T&& item) {
        const std::lock_guard lock(m_mutex);
        if (m_items.size() < m_capacity)
            m_items.push_back(std::move(item));
    }

private:
    const size_t m_capacity;
    std::mutex m_mutex;
    std::vector<T> m_items;
};

// A setting of the connection changed for the download's length and put back afterwards, whatever the
// outcome.
class ConnectionSetting {
public:
    ConnectionSetting(Database& db, const char* pragma, qint64 value)
        : m_db(db), m_pragma(QString::fromLatin1(pragma)) {
        m_before = m_db.openRecordset(QStringLiteral("PRAGMA ") + m_pragma).value(0).toLongLong();
        set(value);
    }
    ~ConnectionSetting() {
        try {
            set(m_before);
        } catch (const DbError&) {
            // The connection keeps the download's setting: slower, nothing lost.
        }
    }
    void set(qint64 value) { m_db.execute(QStringLiteral("PRAGMA %1 = %2").arg(m_pragma).arg(value)); }
    ConnectionSetting(const ConnectionSetting&) = delete;
    ConnectionSetting& operator=(const ConnectionSetting&) = delete;

private:
    Database& m_db;
    QString m_pragma;
    qint64 m_before = 0;
};

// The engine's page cache held small while a download appends rows without indexes: pages once written
// are not read again until the indexes are made, and a large cache would only add to the download's
// memory (measured: 77 against 99 MiB at 100,000 lines). Once the indexes are kept up row by row, their
// pages are read again and again: a larger cache then, still below the connection's own (measured at
// 300,000 lines: 8 MiB 1.5x the yardstick at 82 MiB, 32 MiB 1.3x at 103 MiB).
constexpr qint64 kDownloadCacheKiB = 8192;
constexpr qint64 kIndexCacheKiB = 16384;

// What the writing thread holds while it writes: the transaction, the statement, and what it dropped
// and must make again. Made and destroyed on that thread, so a failure rolls back there.
class TableWriting {
public:
    TableWriting(Database& db, TableDownloadPlan& plan)
        : m_db(db), m_plan(plan), m_cache(db, "cache_size", -kDownloadCacheKiB) {}

    void begin() {
        keepFreedPagesBelowThreshold();
        m_transaction = std::make_unique<Transaction>(m_db);
        {
            // Triggers always go while writing: one would run once per row. Indexes go when the plan
            // says so.
            Recordset rs = m_db.openRecordset(
                QStringLiteral(
                    "SELECT type, name, sql FROM sqlite_master WHERE (type = 'trigger' OR (type = 'index'"
                    " AND ?2)) AND tbl_name = ?1 AND sql IS NOT NULL"),
                {m_plan.table, m_plan.rebuildIndexes});
            QStringList drops;
            for (; !rs.eof(); rs.moveNext()) {
                const QString name = rs.value(1).toString();
                QString quoted = name;
                drops << QStringLiteral("DROP %1 \"%2\"")
                             .arg(rs.value(0).toString().toUpper(),
                                  quoted.replace(u'"', QStringLiteral("\"\"")));
                if (rs.value(0).toString() == u"index")
                    m_droppedIndexes << rs.value(2).toString();
                else
                    m_droppedTriggers.append({name, rs.value(2).toString()});
            }
            for (const QString& drop : drops)
                m_db.execute(drop);
        }
        // Without triggers the engine empties a table at once instead of row by row.
        emptyTable(m_db, m_plan.table);
        m_row = std::make_unique<RowWriter>(m_db, m_plan.table);
    }

    void write(const RowBatch& batch, qsizetype row, qsizetype number) {
        m_row->insert(batch, row);
        if (m_plan.afterWrite)
            m_plan.afterWrite(m_db, batch, row, number);
        if (number == m_plan.rebuildIndexesUpTo) {
            makeIndexesAgain();
            m_cache.set(-kIndexCacheKiB);
        }
    }

    void commit() {
        m_row.reset();
        makeIndexesAgain();
        makeTriggersAgain();
        if (m_plan.beforeCommit)
            m_plan.beforeCommit(m_db);
        m_transaction->commit();
    }

private:
    void makeIndexesAgain() {
        for (const QString& sql : m_droppedIndexes)
            m_db.execute(sql);
        m_droppedIndexes.clear();
    }

    void makeTriggersAgain() {
        // The plan's own definitions replace those of the same name the file had (an earlier version's).
        QStringList made;
        for (const auto& [name, sql] : m_plan.triggers) {
            m_db.execute(sql);
            made << name;
        }
        for (const auto& [name, sql] : m_droppedTriggers) {
            if (!made.contains(name, Qt::CaseInsensitive))
                m_db.execute(sql);
        }
        m_droppedTriggers.clear();
    }

    // The engine as built here overwrites every page it frees. Emptying an old copy that is written
    // again without indexes (fewer lines than the plan's threshold) then dirties every page of it, and
    // the small cache writes those zeroed pages out before the new lines fill them again: at 100,000
    // lines the whole download took 1.28x the yardstick without it against 1.37-1.42x with it. Past the
    // threshold the freed pages are reused while the indexes are kept up, and reading them back then
    // cost more than the zeroing (a million lines: 19.3 s against 16.6 s), so the setting stays there.
    // The freed pages hold an older copy of the same store's orders, encrypted as every page of the file.
    void keepFreedPagesBelowThreshold() {
        if (!m_plan.rebuildIndexes || m_plan.rebuildIndexesUpTo <= 0)
            return;
        // The old lines' count, from the highest row id: the table is always emptied before it is filled.
        const qint64 oldLines =
            m_db.openRecordset(QStringLiteral("SELECT max(rowid) FROM \"%1\"").arg(m_plan.table))
                .value(0)
                .toLongLong();
        if (oldLines < m_plan.rebuildIndexesUpTo)
            m_secureDelete.emplace(m_db, "secure_delete", 0);
    }

    Database& m_db;
    TableDownloadPlan& m_plan;
    ConnectionSetting m_cache;
    std::optional<ConnectionSetting> m_secureDelete;
    std::unique_ptr<Transaction> m_transaction;
    std::unique_ptr<RowWriter> m_row;
    // The statements that make the dropped indexes and triggers again; each list is emptied as it is
    // used, so that nothing is made twice.
    QStringList m_droppedIndexes;
    QList<std::pair<QString, QString>> m_droppedTriggers;
};

} // namespace

struct TableDownload::Pipeline {
    Pipeline(Database& database, TableDownloadPlan p)
        : db(database), plan(std::move(p)), filling(plan.table),
          stream(plan.keys, [this](qsizetype number, bool isObject, const JsonScalar* members) {
              take(number, isObject, members);
          }) {
        filling.reserve(kBatchRows);
    }

    Database& db;
    TableDownloadPlan plan;
    RowBatch filling; // the reading thread's batch being filled
    JsonArrayStream stream;
    BoundedQueue<QByteArray> pieces{kWaitingPieces};
    BoundedQueue<RowBatch> batches{kWaitingBatches};
    std::thread reader;
    std::thread writer;
    std::atomic<bool> stopping{false};
    std::atomic<qsizetype> written{0};
    qsizetype reported = 0;
    // Set by the reading thread before it closes `batches`; read once both threads have ended.
    JsonArrayStream::Outcome outcome = JsonArrayStream::Outcome::Unreadable;
    qsizetype records = 0;
    // The reply's bytes handed over so far and whether that was all of it, for a full disk's message.
    qint64 bytesFed = 0;
    bool replyWhole = false;
    std::mutex errorMutex;
    std::exception_ptr error;

    // The writing thread starts once the request is out, so that setting the old copy aside (its
    // indexes and triggers dropped, its lines deleted: 380 of 940 ms at 100,000 lines) overlaps the
    // wait for the reply. Only a reply with status 200 starts the reading one.
    void startWriting() {
        if (!writer.joinable())
            writer = std::thread([this] { writeAll(); });
    }
    void startReading() {
        reader = std::thread([this] { readAll(); });
    }

    void join() {
        if (reader.joinable())
            reader.join();
        if (writer.joinable())
            writer.join();
    }

    // The first error ends both threads' work; the writing thread then rolls back.
    void fail(std::exception_ptr e) {
        {
            const std::lock_guard lock(errorMutex);
            if (!error)
                error = std::move(e);
        }
        stop();
    }

    void stop() {
        stopping = true;
        pieces.abort();
        batches.abort();
    }

    void rethrowIfFailed() {
        const std::lock_guard lock(errorMutex);
        if (error)
            std::rethrow_exception(namingTheRoom(error, {db.path(), plan.whatItHolds, bytesFed, replyWhole}));
    }

    // The reading thread.
    void readAll() {
        try {
            while (std::optional<QByteArray> piece = pieces.pop()) {
                if (!stream.feed(*piece))
                    throw ReplyError::unreadable();
                sparePieces.give(std::move(*piece));
            }
            if (stopping)
                return;
            const JsonArrayStream::Outcome out = stream.finish();
            if (out == JsonArrayStream::Outcome::Unreadable)
                throw ReplyError::unreadable();
            if (out == JsonArrayStream::Outcome::NotAnArray)
                throw ReplyError::notAList();
            handOver();
            records = stream.records();
            outcome = out;
            batches.close();
        } catch (const Stopped&) {
        } catch (...) {
            fail(std::current_exception());
        }
    }

    void take(qsizetype number, bool isObject, const JsonScalar* members) {
        if (stopping)
            throw Stopped();
        if (!isObject)
            throw ReplyError::recordNotAnObject(number);
        filling.addNew();
        plan.write(filling, members, number);
        filling.update();
        if (filling.rows() >= kBatchRows)
            handOver();
    }

    // Pieces and batches that their thread is done with, kept to be filled again: their memory is
    // reused, where new memory would be asked of the system and faulted in for every megabyte and
    // every 1,024 rows.
    Spares<QByteArray> sparePieces{kWaitingPieces};
    Spares<RowBatch> spareBatches{kSpareBatches};

    QByteArray pieceOf(const char* data, qsizetype size) {
        QByteArray piece = sparePieces.take().value_or(QByteArray());
        piece.resize(size);
        std::memcpy(piece.data(), data, size_t(size));
        return piece;
    }

    RowBatch emptyBatch() {
        if (std::optional<RowBatch> batch = spareBatches.take())
            return std::move(*batch);
        RowBatch batch(plan.table);
        batch.reserve(kBatchRows);
        return batch;
    }

    void handOver() {
        if (filling.rows() == 0)
            return;
        RowBatch full = emptyBatch();
        std::swap(full, filling);
        if (!batches.push(std::move(full)))
            throw Stopped();
    }

    // The writing thread: the only one to use the database until both have ended.
    void writeAll() {
        try {
            TableWriting writing(db, plan);
            writing.begin();
            qsizetype number = 0;
            while (std::optional<RowBatch> batch = batches.pop()) {
                for (qsizetype row = 0; row < batch->rows(); ++row) {
                    if (stopping)
                        return;
                    writing.write(*batch, row, ++number);
                    written.store(number, std::memory_order_relaxed);
                }
                batch->clear();
                spareBatches.give(std::move(*batch));
            }
            if (stopping)
                return;
            writing.commit();
        } catch (...) {
            fail(std::current_exception());
        }
    }
};

TableDownload::TableDownload(Database& db, TableDownloadPlan plan, HttpProgressObserver* observer)
    : d(std::make_unique<Pipeline>(db, std::move(plan))), m_observer(observer) {}

TableDownload::~TableDownload() {
    // Without finish() (Cancel, a failed request): both threads stop and the writing one rolls back.
    d->stop();
    d->join();
}

void TableDownload::setBatchBytes(qsizetype bytes) {
    d->stream.setBatchBytes(bytes);
}

// A request that failed before it went out (no connection, no trust) never touches the file, and is
// told at once.
void TableDownload::requestSent() {
    d->startWriting();
}

void TableDownload::replyStarted(int status) {
    // An error status with any body, "null" included, is a failed request: nothing is read.
    if (status != 200)
        throw ServiceStatusError(status, d->plan.whatItHolds);
    if (!m_started) {
        m_started = true;
        d->startWriting();
        d->startReading();
    }
}

void TableDownload::replyData(const char* data, qsizetype size) {
    d->rethrowIfFailed();
    d->bytesFed += size;
    // In pieces, so that a reply held whole in memory is never copied whole.
    for (qsizetype at = 0; at < size; at += kPieceBytes) {
        if (!d->pieces.push(d->pieceOf(data + at, std::min(kPieceBytes, size - at))))
            break;
    }
    d->rethrowIfFailed();
    reportProgress();
}

void TableDownload::reportProgress() {
    if (!m_observer)
        return;
    const qsizetype done = d->written.load(std::memory_order_relaxed);
    const qsizetype step = done - done % kProgressEvery;
    if (step > d->reported) {
        d->reported = step;
        m_observer->recordsWritten(step, d->plan.recordsAre);
    }
}

DownloadResult TableDownload::finish() {
    if (!m_started)
        throw ServiceStatusError(0, d->plan.whatItHolds);
    d->replyWhole = true;
    d->pieces.close();
    d->join();
    d->rethrowIfFailed();
    DownloadResult result;
    if (d->outcome == JsonArrayStream::Outcome::Nothing)
        result.kind = DownloadResult::Kind::Emptied;
    else
        result.rows = d->records;
    if (m_observer && result.kind == DownloadResult::Kind::Replaced)
        m_observer->recordsWritten(result.rows, d->plan.recordsAre);
    return result;
}

DownloadResult replaceTable(Database& db, TableDownloadPlan plan, const HttpReply& reply) {
    TableDownload download(db, std::move(plan));
    download.replyStarted(reply.status);
    download.replyData(reply.body.constData(), reply.body.size());
    return download.finish();
}

DownloadResult downloadTable(Database& db, HttpClient& client, const QByteArray& url,
                             TableDownloadPlan plan) {
    const QString kept = keptText(plan.whatItHolds);
    try {
        // Busy until the table is written and committed, not only until the last byte: for a long reply,
        // making the indexes and the ready rows again takes seconds after it.
        const BusyScope busy(client.progressObserver());
        TableDownload download(db, std::move(plan), client.progressObserver());
        jsonDownload(client, url, download);
        return download.finish();
    } catch (const HttpError& error) {
        throw HttpError(error.number(), error.description() + kept);
    } catch (const DbError& error) {
        if (error.description().contains(QStringLiteral("local copy")))
            throw;
        throw DbError(error.number(), error.description() + kept);
    }
}

} // namespace orvane
