#include "DownloadBench.h"

#include "Measure.h"
#include "StandInProcess.h"
#include "download/OrdersDownload.h"
#include "download/TableReplacement.h"
#include "platform/db/Database.h"
#include "platform/net/JsonStream.h"
#include "startup/Settings.h"
#include "store/Schema.h"
#include "views/KeptOrderRows.h"
#include "web/Requests.h"
#include "web/ServiceAddress.h"

#include <QFile>
#include <QJsonDocument>
#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace orvane::bench {

namespace {

const QString kChildPassword = QStringLiteral("bench-download-child");

struct WholeRun {
    double ms = 0;
    double peakMiB = 0;
    double baseMiB = 0;
};

// One run of `whole` in a fresh process of this program, into a copy of the earlier copy.
WholeRun wholeInChild(const QString& earlier, const QString& dbPath, const Settings& settings,
                      const QString& companyId) {
    copyOf(earlier, dbPath);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ORVANE_BENCH_HOST"), settings.serviceHost);
    env.insert(QStringLiteral("ORVANE_BENCH_CA"), settings.trustedCertificates);
    env.insert(QStringLiteral("ORVANE_BENCH_COMPANY"), companyId);
    const QByteArrayList words = childSays({QStringLiteral("--download-child"), dbPath}, env, "DOWNLOAD", 5);
    QFile::remove(dbPath);
    return {words[1].toDouble(), words[2].toDouble(), words[3].toDouble()};
}

double storeInEarlierCopy(const QString& earlier, const QString& path, const QByteArray& body, qint64& rows) {
    copyOf(earlier, path);
    auto db = Database::open(path, kChildPassword);
    QElapsedTimer timer;
    timer.start();
    rows = OrdersDownload::store(*db, {200, body}).rows;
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

DownloadFigures measureDownload(Database& db, const QString& dbDir, const Settings& settings, int pairs,
                                const QString& companyId, double memoryLimitMiB) {
    DownloadFigures f;
    QByteArray body;
    {
        HttpClient client(settings.trustedCertificates);
        client.setMaximumReplySize(OrdersDownload::kMaximumReplySize);
        const ServiceAddress address(settings);
        QElapsedTimer timer;
        timer.start();
        body = jsonDownload(client, address.allOrders(OrdersDownload::idText(companyId))).body;
        f.transferMs = msSince(timer);
    }
    f.replyBytes = body.size();
    const QString replyFile = dbDir + QStringLiteral("/orders-reply.json");
    {
        QFile out(replyFile);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(body) != body.size())
            throw std::runtime_error("the reply file could not be written");
    }

    const QString earlier = dbDir + QStringLiteral("/earlier.db");
    makeEarlierCopy(earlier, kChildPassword, body);

    f.streamParseMs = bestOf(2, [&] {
        JsonArrayStream stream(OrdersDownload::plan().keys, [](qsizetype, bool, const JsonScalar*) {});
        stream.feed(body);
        if (stream.finish() != JsonArrayStream::Outcome::Array)
            throw std::runtime_error("the reply did not read");
    });
    f.qtParseMs = bestOf(1, [&] { (void)QJsonDocument::fromJson(body); });

    const QString scratch = dbDir + QStringLiteral("/scratch.db");
    // Each way of the yardstick once; the fastest whose own memory, on top of what a download process
    // holds before its request, stays within the limit is the yardstick.
    {
        StandInProcess premade(replyFile);
        const WholeRun probe = wholeInChild(earlier, scratch, premade.settings(kChildPassword), companyId);
        f.wholeBaseMiB = probe.baseMiB;
    }
    double best = 1e300;
    for (const IndexWay way : {IndexWay::MadeAtEnd, IndexWay::KeptUp, IndexWay::MadeAfterLimit}) {
        const YardstickRun run = yardstickInChild(way, earlier, scratch, replyFile, kChildPassword);
        f.variants.append({way, run});
        if (run.ownMiB + f.wholeBaseMiB <= memoryLimitMiB && run.ms < best) {
            best = run.ms;
            f.chosen = way;
        }
    }
    if (best == 1e300) {
        // None stays within the limit: the one that needs least.
        const auto least =
            std::min_element(f.variants.begin(), f.variants.end(),
                             [](const auto& a, const auto& b) { return a.run.ownMiB < b.run.ownMiB; });
        f.chosen = least->way;
    }

    StandInProcess premade(replyFile);
    const Settings premadeSettings = premade.settings(kChildPassword);
    {
        // The floor under the whole download: the same bytes from the same stand-in, only received.
        HttpClient client(premadeSettings.trustedCertificates);
        client.setMaximumReplySize(OrdersDownload::kMaximumReplySize);
        const ServiceAddress address(premadeSettings);
        QElapsedTimer timer;
        timer.start();
        (void)jsonDownload(client, address.allOrders(OrdersDownload::idText(companyId)));
        f.premadeTransferMs = msSince(timer);
    }
    QList<double> storeRatios;
    QList<double> wholeRatios;
    for (int i = 0; i < pairs; ++i) {
        const double store = storeInEarlierCopy(earlier, scratch, body, f.rows);
        const WholeRun whole = wholeInChild(earlier, scratch, premadeSettings, companyId);
        const double yardstick = yardstickInChild(f.chosen, earlier, scratch, replyFile, kChildPassword).ms;
        f.storeMs << store;
        f.wholeMs << whole.ms;
        f.yardstickMs << yardstick;
        f.wholePeakMiB = std::max(f.wholePeakMiB, whole.peakMiB);
        storeRatios << store / yardstick;
        wholeRatios << whole.ms / yardstick;
    }
    f.storeRatio = median(storeRatios);
    f.wholeRatio = median(wholeRatios);
    QFile::remove(earlier);
    QFile::remove(replyFile);
    f.rows = OrdersDownload::store(db, {200, body}).rows;
    return f;
}

} // namespace orvane::bench
