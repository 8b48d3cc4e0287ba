#include "DownloadBench.h"

#include "Measure.h"
#include "download/OrdersDownload.h"
#include "download/TableReplacement.h"
#include "platform/db/Database.h"
#include "platform/net/JsonStream.h"
#include "startup/Settings.h"
#include "store/Schema.h"
#include "views/KeptOrderRows.h"
#include "web/Requests.h"
#include "web/ServiceAddress.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <cstdio>
#include <stdexcept>

#include <algorithm>
#include <limits>

namespace orvane::bench {

namespace {

const QString kChildPassword = QStringLiteral("bench-download-child");

// A started file that holds an earlier copy of the orders: what every download but a store's very first
// writes into. Each measured download writes into a copy of it.
void makeEarlierCopy(const QString& path, const QByteArray& body) {
    QFile::remove(path);
    auto db = Database::open(path, kChildPassword, Database::OpenMode::CreateNew);
    createSchema(*db);
    if (!KeptOrderRows::ensureCurrent(*db))
        throw std::runtime_error("the ready rows could not be made");
    OrdersDownload::store(*db, {200, body});
}

void copyOf(const QString& from, const QString& to) {
    QFile::remove(to);
    if (!QFile::copy(from, to))
        throw std::runtime_error("the earlier copy could not be copied");
}

// One run of `whole` in a fresh process of this program, into a copy of the earlier copy.
void wholeInChild(DownloadFigures& f, const QString& earlier, const QString& dbPath, const Settings& settings,
                  const QString& companyId) {
    copyOf(earlier, dbPath);
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ORVANE_BENCH_HOST"), settings.serviceHost);
    env.insert(QStringLiteral("ORVANE_BENCH_CA"), settings.trustedCertificates);
    env.insert(QStringLiteral("ORVANE_BENCH_COMPANY"), companyId);
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--download-child"), dbPath});
    if (!child.waitForFinished(1800000) || child.exitCode() != 0)
        throw std::runtime_error("the download child failed");
    const QList<QByteArray> words = child.readAllStandardOutput().trimmed().split(' ');
    if (words.size() != 5 || words.first() != "DOWNLOAD")
        throw std::runtime_error("the download child said nothing usable");
    f.wholeMs = words[1].toDouble();
    f.wholePeakMiB = words[2].toDouble();
    f.wholeBaseMiB = words[3].toDouble();
    QFile::remove(dbPath);
}

double storeInEarlierCopy(const QString& earlier, const QString& path, const QByteArray& body,
                          bool rebuildIndexes, qint64& rows, bool readyRows = true) {
    copyOf(earlier, path);
    auto db = Database::open(path, kChildPassword);
    TableDownloadPlan plan = OrdersDownload::plan();
    plan.rebuildIndexes = rebuildIndexes;
    if (!readyRows) {
        plan.afterWrite = nullptr;
        plan.beforeCommit = nullptr;
    }
    QElapsedTimer timer;
    timer.start();
    rows = replaceTable(*db, std::move(plan), {200, body}).rows;
    const double ms = msSince(timer);
    db.reset();
    QFile::remove(path);
    return ms;
}

} // namespace

int downloadChild(const QString& dbPath) {
    Settings settings;
    settings.serviceHost = qEnvironmentVariable("ORVANE_BENCH_HOST");
    settings.trustedCertificates = qEnvironmentVariable("ORVANE_BENCH_CA");
    settings.dbPassword = kChildPassword;
    auto db = Database::open(dbPath, kChildPassword);
    HttpClient client(settings.trustedCertificates);
    const ServiceAddress address(settings);
    const double baseMiB = residentMiB();
    QElapsedTimer timer;
    timer.start();
    const qint64 rows =
        OrdersDownload(*db, client, address).run(qEnvironmentVariable("ORVANE_BENCH_COMPANY")).rows;
    const double ms = msSince(timer);
    std::printf("DOWNLOAD %.1f %.1f %.1f %lld\n", ms, peakResidentMiB(), baseMiB,
                static_cast<long long>(rows));
    return 0;
}

DownloadFigures measureDownload(Database& db, const QString& dbDir, const Settings& settings, int repeats,
                                const QString& companyId) {
    DownloadFigures f;
    HttpClient client(settings.trustedCertificates);
    client.setMaximumReplySize(OrdersDownload::kMaximumReplySize);
    const ServiceAddress address(settings);
    QElapsedTimer timer;
    timer.start();
    const HttpReply reply = jsonDownload(client, address.allOrders(OrdersDownload::idText(companyId)));
    f.transferMs = msSince(timer);
    f.replyBytes = reply.body.size();

    const QString earlier = dbDir + QStringLiteral("/earlier.db");
    makeEarlierCopy(earlier, reply.body);
    wholeInChild(f, earlier, dbDir + QStringLiteral("/whole.db"), settings, companyId);

    f.streamParseMs = bestOf(2, [&] {
        JsonArrayStream stream(OrdersDownload::plan().keys, [](qsizetype, bool, const JsonScalar*) {});
        stream.feed(reply.body);
        if (stream.finish() != JsonArrayStream::Outcome::Array)
            throw std::runtime_error("the reply did not read");
    });
    f.qtParseMs = bestOf(1, [&] { (void)QJsonDocument::fromJson(reply.body); });

    // The way the download writes (indexes made again at the end) and with the indexes kept, each into
    // a copy of the earlier copy; then once more into the bench's own file, which the views read
    // afterwards.
    const QString scratch = dbDir + QStringLiteral("/store.db");
    f.storeMs = f.storeKeepingIndexesMs = f.storeWithoutReadyRowsMs = std::numeric_limits<double>::max();
    for (int i = 0; i < std::max(1, repeats); ++i) {
        f.storeMs = std::min(f.storeMs, storeInEarlierCopy(earlier, scratch, reply.body, true, f.rows));
        f.storeKeepingIndexesMs = std::min(f.storeKeepingIndexesMs,
                                           storeInEarlierCopy(earlier, scratch, reply.body, false, f.rows));
        f.storeWithoutReadyRowsMs = std::min(
            f.storeWithoutReadyRowsMs, storeInEarlierCopy(earlier, scratch, reply.body, true, f.rows, false));
    }
    QFile::remove(earlier);
    f.rows = OrdersDownload::store(db, reply).rows;
    return f;
}

} // namespace orvane::bench
