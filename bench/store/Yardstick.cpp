#include "Yardstick.h"

#include "Measure.h"
#include "download/OrdersDownload.h"
#include "download/OrdersDownloadedAt.h"
#include "platform/base/Clock.h"
#include "platform/db/Database.h"
#include "platform/net/JsonStream.h"
#include "store/RowBatch.h"
#include "store/RowWriter.h"
#include "views/KeptOrderRows.h"

#include <QFile>
#include <cstdio>
#include <stdexcept>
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
    batches.emplace_back(plan.table).reserve(kBatchRows);
    JsonArrayStream stream(plan.keys, [&](qsizetype n, bool, const JsonScalar* members) {
        if (batches.back().rows() == kBatchRows)
            batches.emplace_back(plan.table).reserve(kBatchRows);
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
    QList<std::pair<QString, QString>> out;
    for (Recordset rs =
             db.openRecordset(QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = ? AND "
                                             "tbl_name = 'Inventory' AND sql IS NOT NULL"),
                              {QString::fromLatin1(type)});
         !rs.eof(); rs.moveNext())
        out.append({rs.value(0).toString(), rs.value(1).toString()});
    return out;
}

double write(Database& db, const std::vector<RowBatch>& batches, IndexWay way) {
    QElapsedTimer timer;
    timer.start();
    Transaction transaction(db);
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
    const auto makeIndexes = [&] {
        for (const QString& sql : indexes)
            db.execute(sql);
        indexes.clear();
    };
    {
        RowWriter writer(db, QStringLiteral("Inventory"));
        KeptOrderRows::Builder ready;
        qsizetype written = 0;
        for (const RowBatch& rows : batches)
            for (qsizetype row = 0; row < rows.rows(); ++row) {
                writer.insert(rows, row);
                ready.lineWritten(db, rows, row);
                if (++written == OrdersDownload::kRebuildIndexesUpTo && way == IndexWay::MadeAfterLimit)
                    makeIndexes();
            }
        makeIndexes();
        for (const auto& [name, sql] : KeptOrderRows::triggers())
            db.execute(sql);
        ready.finish(db);
    }
    OrdersDownloadedAt::record(db, Clock::now());
    transaction.commit();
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
        return QStringLiteral("indexes made again after %L1 lines").arg(OrdersDownload::kRebuildIndexesUpTo);
    }
    return {};
}

int yardstickChild(const QStringList& args) {
    const IndexWay way = IndexWay(args.value(2).toInt());
    auto db = Database::open(args.value(3), qEnvironmentVariable("ORVANE_BENCH_PASSWORD"));
    const std::vector<RowBatch> batches = rowsOf(args.value(4));
    qsizetype rows = 0;
    for (const RowBatch& b : batches)
        rows += b.rows();
    // The peak from here on is the write's: Linux resets the process's peak on "5" (bench only).
    QFile reset(QStringLiteral("/proc/self/clear_refs"));
    if (reset.open(QIODevice::WriteOnly))
        reset.write("5");
    reset.close();
    const double base = residentMiB();
    const double ms = write(*db, batches, way);
    std::printf("YARDSTICK %.1f %.1f %lld\n", ms, peakResidentMiB() - base, static_cast<long long>(rows));
    return 0;
}

YardstickRun yardstickInChild(IndexWay way, const QString& earlier, const QString& target,
                              const QString& reply, const QString& password) {
    copyOf(earlier, target);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ORVANE_BENCH_PASSWORD"), password);
    const QByteArrayList words = childSays(
        {QStringLiteral("--yardstick-child"), QString::number(int(way)), target, reply}, env, "YARDSTICK", 4);
    QFile::remove(target);
    return {words[1].toDouble(), words[2].toDouble()};
}

} // namespace orvane::bench
