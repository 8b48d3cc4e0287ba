#include "TableDownload.h"

#include "DownloadErrors.h"
#include "TableWriting.h"
#include "platform/base/BoundedQueue.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace orvane {

namespace {

// Tells the progress window about the records written this often.
constexpr qsizetype kProgressEvery = 2000;

// Bytes handed to the reading thread at a time, and how many such pieces may wait for it.
constexpr qsizetype kPieceBytes = qsizetype(1) << 20;
constexpr size_t kWaitingPieces = 2;
// Rows handed to the writing thread at a time, and how many such batches may wait for it: a few MiB.
constexpr qsizetype kBatchRows = 1024;
constexpr size_t kWaitingBatches = 4;
constexpr size_t kSpareBatches = 2;
// How often a waiting window's thread looks at the download: for Cancel, the progress, the threads' end.
constexpr std::chrono::milliseconds kLookEvery{10};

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
    std::atomic<int> running{0}; // threads started and not yet at their end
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
    // Whether the writing thread has begun its commit: from then on a Cancel no longer stops it.
    std::mutex commitMutex;
    bool committing = false;
    // Whether the writing thread is inside work that an interrupt of the engine may end (never its
    // commit, nor the rollback and the settings put back after a failure).
    std::mutex interruptMutex;
    bool interruptible = false;
    // Called (from the reading thread) when a piece has been taken and there is room for another.
    std::mutex noticeMutex;
    std::function<void()> roomNotice;

    // The writing thread starts once the request is out, so that setting the old copy aside (its
    // indexes and triggers dropped, its lines deleted: 380 of 940 ms at 100,000 lines) overlaps the
    // wait for the reply. Only a reply with status 200 starts the reading one.
    void startWriting() {
        if (writer.joinable())
            return;
        ++running;
        writer = std::thread([this] {
            writeAll();
            --running;
        });
    }
    void startReading() {
        ++running;
        reader = std::thread([this] {
            readAll();
            --running;
            tellRoom();
        });
    }

    bool ended() const { return running.load() == 0; }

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
        tellRoom();
    }

    void stop() {
        stopping = true;
        pieces.abort();
        batches.abort();
    }

    // A Cancel: the work stops unless its commit has begun (false then).
    bool stopUnlessCommitting() {
        const std::lock_guard lock(commitMutex);
        if (committing)
            return false;
        stop();
        return true;
    }

    bool beginCommit() {
        const std::lock_guard lock(commitMutex);
        if (stopping)
            return false;
        committing = true;
        return true;
    }

    // Called again and again while stopping: the engine forgets an interrupt that comes between two
    // statements, and a long one (emptying the table, making an index) would otherwise run to its end.
    void interruptWriting() {
        const std::lock_guard lock(interruptMutex);
        if (interruptible)
            db.interrupt();
    }

    void setInterruptible(bool on) {
        const std::lock_guard lock(interruptMutex);
        interruptible = on;
    }

    void tellRoom() {
        const std::lock_guard lock(noticeMutex);
        if (roomNotice)
            roomNotice();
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
                tellRoom();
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

    // Marks the writing thread's work that an interrupt may end, for the length of a scope.
    class Interruptible {
    public:
        explicit Interruptible(Pipeline& p) : m_p(p) { m_p.setInterruptible(true); }
        ~Interruptible() { m_p.setInterruptible(false); }
        Interruptible(const Interruptible&) = delete;
        Interruptible& operator=(const Interruptible&) = delete;

    private:
        Pipeline& m_p;
    };

    // Lends the database to the writing thread for its work, the rollback and the settings put back
    // included.
    class Loan {
    public:
        explicit Loan(Database& db) : m_db(db) { m_db.lendTo(std::this_thread::get_id()); }
        ~Loan() { m_db.lendTo(std::thread::id()); }
        Loan(const Loan&) = delete;
        Loan& operator=(const Loan&) = delete;

    private:
        Database& m_db;
    };

    // The writing thread: the only one to use the database until both have ended.
    void writeAll() {
        const Loan loan(db);
        try {
            TableWriting writing(db, plan);
            {
                // Ended before `writing`, whose rollback and settings must never be interrupted.
                const Interruptible interruptible(*this);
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
                writing.prepareCommit();
            }
            if (!beginCommit())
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
    d->stop();
    while (!d->ended()) {
        d->interruptWriting();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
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

void TableDownload::replyBuffer(QByteArray&& bytes) {
    if (bytes.size() > kPieceBytes)
        return replyData(bytes.constData(), bytes.size());
    d->rethrowIfFailed();
    d->bytesFed += bytes.size();
    d->pieces.push(std::move(bytes));
    d->rethrowIfFailed();
    reportProgress();
}

QByteArray TableDownload::spareBuffer() {
    return d->sparePieces.take().value_or(QByteArray());
}

// A stopped download takes what comes, so that its error reaches the client at once.
bool TableDownload::hasRoom() const {
    return d->stopping || !d->pieces.full();
}

qsizetype TableDownload::maximumPiece() const {
    return kPieceBytes;
}

void TableDownload::setRoomNotice(const std::function<void()>& notice) {
    const std::lock_guard lock(d->noticeMutex);
    d->roomNotice = notice;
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

// On the thread of an event loop the wait runs that loop: the window paints, its timers fire, and a
// Cancel is taken within kLookEvery. Elsewhere (a tool, a test without one) it only joins.
void TableDownload::waitForThreads(bool cancellable) {
    QCoreApplication* app = QCoreApplication::instance();
    if (app && QThread::currentThread() == app->thread() && !d->ended()) {
        QEventLoop loop;
        QTimer look;
        look.setInterval(kLookEvery);
        QObject::connect(&look, &QTimer::timeout, &loop, [&] {
            if (d->stopping)
                d->interruptWriting();
            if (d->ended())
                return loop.quit();
            reportProgress();
            if (!cancellable || d->stopping || !m_observer || !m_observer->cancelRequested())
                return;
            if (d->stopUnlessCommitting()) {
                m_cancelled = true;
                m_observer->cancelling();
                d->interruptWriting();
            } else if (!m_toldTooLate) {
                m_toldTooLate = true;
                m_observer->cancelTooLate(d->plan.whatItHolds);
            }
        });
        look.start();
        const bool observerGuardsInput = m_observer && m_observer->handlesUserInput();
        loop.exec(observerGuardsInput ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
    }
    d->join();
}

DownloadResult TableDownload::finish() {
    if (!m_started)
        throw ServiceStatusError(0, d->plan.whatItHolds);
    d->replyWhole = true;
    d->pieces.close();
    waitForThreads(true);
    if (m_cancelled)
        throw HttpError(HttpErrorCancelled, QStringLiteral("The download was cancelled by the user."));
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

void TableDownload::abandon() {
    d->stop();
    d->interruptWriting();
    waitForThreads(false);
}

} // namespace orvane
