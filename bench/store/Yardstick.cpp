/*
 * Writes an orders reply into a database file by the shortest route and times it. yardstickInChild
 * copies the earlier file and starts this program again; in that process yardstickChild turns the
 * reply into batches in memory, takes the resident size as a base and calls write, which replaces
 * the whole table in one transaction. The result travels back as one printed line, so the words
 * printed and the words read must keep the same order. Only write is timed, so reading and
 * converting the reply must stay outside it.
 */
#include "Yardstick.h"

#include "Measure.h"
#include "download/OrdersDownload.h"
#include "download/OrdersDownloadedAt.h"
#include "platform/base/Clock.h"
#include "platform/db/Database.h"
#include "platform/net/JsonStream.h"
#include "store/RowBatch.h"
#include "store/RowWriter.h"
#include "store/Schema.h"
#include "views/KeptOrderRows.h"

#include <QFile>
#include <cstdio>
#include <optional>
#include <sqlcipher/sqlite3.h>
#include <stdexcept>
#include <string>
#include <vector>

namespace orvane::bench {

namespace {

// The rows handed to the writer at a time, as the download's writing thread gets them.
constexpr qsizetype kBatchRows = 1024;

std::vector<RowBatch> rowsOf(const QString& replyPath) {
    QFile file(replyPath);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("the reply file cannot be read");
    const TableDownloadPlan plan = OrdersDownload::plan();
    std::vector<RowBatch> batches;
    // The first batch is made up front because the callback uses batches.back() at once; a reply
    // with no rows therefore gives one empty batch. 2500 rows give batches of 1024, 1024 and 452.
    batches.emplace_back(plan.table).reserve(kBatchRows);
    JsonArrayStream stream(plan.keys, [&](qsizetype n, bool, const JsonScalar* members) {
        if (batches.back().rows() == kBatchRows)
            batches.emplace_back(plan.table).reserve(kBatchRows);
        // Taken after the possible emplace_back, which may move the batches and would leave an
        // earlier reference dangling.
        RowBatch& rows = batches.back();
        rows.addNew();
        plan.write(rows, members, n);
        rows.update();
    });
    // Read a piece at a time: the whole reply is never held besides the rows.
    while (!file.atEnd())
        if (!stream.feed(file.read(qint64(1) << 20)))
            throw std::runtime_error("the reply does not read");
    if (stream.finish() != JsonArrayStream::Outcome::Array)
        throw std::runtime_error("the reply is not a list");
    return batches;
}

// Inventory's triggers or indexes of the file, as (name, CREATE statement).
QList<std::pair<QString, QString>> schemaOf(Database& db, const char* type) {
    // The automatic indexes behind UNIQUE and PRIMARY KEY have no SQL text and cannot be dropped,
    // so the query leaves them out. The answer is collected in full first, so the caller's DROP
    // statements do not run while this query is still open.
    QList<std::pair<QString, QString>> out;
    for (Recordset rs =
             db.openRecordset(QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = ? AND "
                                             "tbl_name = 'Inventory' AND sql IS NOT NULL"),
                              {QString::fromLatin1(type)});
         !rs.eof(); rs.moveNext())
        out.append({rs.value(0).toString(), rs.value(1).toString()});
    return out;
}

// The rows through the engine's C functions, bound as RowBatch binds them.
class RawInsert {
public:
    explicit RawInsert(Database& db) {
        const TableDef& def = tableDef(QStringLiteral("Inventory"));
        QStringList names;
        QStringList marks;
        // Columns are named in the order of the table definition, and insert binds field f to
        // parameter f + 1, so the two stay in step.
        for (const FieldDef& f : def.fields) {
            names << QLatin1Char('"') + f.name + QLatin1Char('"');
            marks << QStringLiteral("?");
        }
        m_fields = int(def.fields.size());
        const QByteArray sql = QStringLiteral("INSERT INTO Inventory (%1) VALUES (%2)")
                                   .arg(names.join(QLatin1Char(',')), marks.join(QLatin1Char(',')))
                                   .toUtf8();
        if (sqlite3_prepare_v2(db.handle(), sql.constData(), int(sql.size()), &m_stmt, nullptr) != SQLITE_OK)
            throw std::runtime_error("the raw insert does not prepare");
    }
    ~RawInsert() { sqlite3_finalize(m_stmt); }
    // A copy would finalize the same statement twice.
    RawInsert(const RawInsert&) = delete;
    RawInsert& operator=(const RawInsert&) = delete;

    void insert(const RowBatch& rows, qsizetype row) {
        for (int f = 0; f < m_fields; ++f) {
            const RowBatch::Bound b = rows.bound(row, f, m_scratch);
            switch (b.type) {
            case RowBatch::Bound::Type::Null:
            case RowBatch::Bound::Type::Other:
                sqlite3_bind_null(m_stmt, f + 1);
                break;
            case RowBatch::Bound::Type::Integer:
                sqlite3_bind_int64(m_stmt, f + 1, b.integer);
                break;
            case RowBatch::Bound::Type::Real:
                sqlite3_bind_double(m_stmt, f + 1, b.real);
                break;
            case RowBatch::Bound::Type::Text:
                // The engine stores NULL when given a null pointer, and an empty view may hold
                // one; passing a real pointer keeps an empty text a text. The bytes are not
                // copied, so they must stay put until the step below.
                sqlite3_bind_text64(m_stmt, f + 1, b.text.empty() ? "" : b.text.data(),
                                    sqlite3_uint64(b.text.size()), SQLITE_STATIC, SQLITE_UTF8);
                break;
            }
        }
        if (sqlite3_step(m_stmt) != SQLITE_DONE)
            throw std::runtime_error("the raw insert failed");
        // A statement that has been stepped must be reset before it takes new bindings. The old
        // ones need no clearing, since every parameter is bound again for the next row.
        sqlite3_reset(m_stmt);
    }

private:
    sqlite3_stmt* m_stmt = nullptr;
    int m_fields = 0;
    std::string m_scratch;
};

double write(Database& db, const std::vector<RowBatch>& batches, YardstickWay yardstick) {
    const IndexWay way = yardstick.indexes;
    // The engine's fastest settings for the work: freed pages left as they are, sorts within a bounded
    // cache that spill to temporary files.
    db.execute(QStringLiteral("PRAGMA secure_delete = 0"));
    db.execute(QStringLiteral("PRAGMA temp_store = FILE"));
    // A negative size is in KiB, so this is 16 MiB. The settings are made before the clock starts
    // and before the transaction opens.
    db.execute(QStringLiteral("PRAGMA cache_size = -16384"));
    QElapsedTimer timer;
    timer.start();
    Transaction transaction(db);
    // The triggers go first, so that neither the DELETE nor the inserts fire them. With no
    // triggers in the way the engine can also empty the table without visiting each row.
    for (const auto& [name, sql] : schemaOf(db, "trigger"))
        db.execute(QStringLiteral("DROP TRIGGER \"%1\"").arg(name));
    QStringList indexes;
    if (way != IndexWay::KeptUp) {
        for (const auto& [name, sql] : schemaOf(db, "index")) {
            indexes << sql;
            db.execute(QStringLiteral("DROP INDEX \"%1\"").arg(name));
        }
    }
    db.execute(QStringLiteral("DELETE FROM Inventory"));
    // Clearing the list makes a second call do nothing. That matters for MadeAfterLimit, where the
    // call after the loop makes the indexes only if the limit was never reached; for KeptUp the
    // list is empty from the start.
    const auto makeIndexes = [&] {
        for (const QString& sql : indexes)
            db.execute(sql);
        indexes.clear();
    };
    {
        RowWriter writer(db, QStringLiteral("Inventory"));
        std::optional<RawInsert> raw;
        if (yardstick.raw)
            raw.emplace(db);
        KeptOrderRows::Builder ready;
        qsizetype written = 0;
        for (const RowBatch& rows : batches)
            for (qsizetype row = 0; row < rows.rows(); ++row) {
                if (raw)
                    raw->insert(rows, row);
                else
                    writer.insert(rows, row);
                ready.lineWritten(db, rows, row);
                // The count runs across batches: 131072 lines are 128 full batches of 1024, so the
                // indexes are made right after the last row of the 128th.
                if (++written == kIndexesAfterLines && way == IndexWay::MadeAfterLimit)
                    makeIndexes();
            }
        makeIndexes();
        for (const auto& [name, sql] : KeptOrderRows::triggers())
            db.execute(sql);
        ready.finish(db);
    }
    OrdersDownloadedAt::record(db, Clock::now());
    transaction.commit();
    // Read after the commit, so the time includes bringing the file up to date.
    return msSince(timer);
}

} // namespace

QString indexWayName(IndexWay way) {
    switch (way) {
    case IndexWay::MadeAtEnd:
        return QStringLiteral("indexes made at the end");
    case IndexWay::KeptUp:
        return QStringLiteral("indexes kept up from the first row");
    case IndexWay::MadeAfterLimit:
        return QStringLiteral("indexes made again after %L1 lines").arg(kIndexesAfterLines);
    }
    return {};
}

QString yardstickWayName(YardstickWay way) {
    return indexWayName(way.indexes) +
           (way.raw ? QStringLiteral(", rows through the engine's C functions") : QString());
}

int yardstickChild(const QStringList& args) {
    // One number carries both choices: the units are the index way and ten is added for raw. 12
    // means MadeAfterLimit with raw inserts, which is how yardstickInChild writes it.
    const YardstickWay way{IndexWay(args.value(2).toInt() % 10), args.value(2).toInt() >= 10};
    auto db = Database::open(args.value(3), qEnvironmentVariable("ORVANE_BENCH_PASSWORD"));
    const std::vector<RowBatch> batches = rowsOf(args.value(4));
    qsizetype rows = 0;
    for (const RowBatch& b : batches)
        rows += b.rows();
    // The peak from here on is the write's: Linux resets the process's peak on "5" (bench only).
    QFile reset(QStringLiteral("/proc/self/clear_refs"));
    if (reset.open(QIODevice::WriteOnly))
        reset.write("5");
    // QFile buffers what is written, so the reset is sure to have reached the kernel only once the
    // file is closed. The base must be read after that.
    reset.close();
    const double base = residentMiB();
    const double ms = write(*db, batches, way);
    std::printf("YARDSTICK %.1f %.1f %lld\n", ms, peakResidentMiB() - base, static_cast<long long>(rows));
    return 0;
}

YardstickRun yardstickInChild(YardstickWay way, const QString& earlier, const QString& target,
                              const QString& reply, const QString& password) {
    // A fresh copy for each run, since the write replaces the table's contents and the next way
    // must start from the same file.
    copyOf(earlier, target);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ORVANE_BENCH_PASSWORD"), password);
    const QByteArrayList words =
        childSays({QStringLiteral("--yardstick-child"),
                   QString::number(int(way.indexes) + (way.raw ? 10 : 0)), target, reply},
                  env, "YARDSTICK", 4);
    QFile::remove(target);
    return {words[1].toDouble(), words[2].toDouble()};
}

} // namespace orvane::bench
