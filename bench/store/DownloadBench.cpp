/*
 * Measures an orders download against a yardstick that writes the same reply into the same earlier
 * copy. measureDownload fetches the reply once, keeps it in a file and makes two earlier copies of
 * the store from it; each run then works on a fresh duplicate of one of them. Complete downloads
 * run in a new process: wholeInChild starts this program again, and downloadChild answers with a
 * single DOWNLOAD line, so its memory peak belongs to that run alone. Ratios are formed within a
 * round, and their medians are reported.
 */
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
#include <sqlcipher/sqlite3.h>
#include <stdexcept>

namespace orvane::bench {

namespace {

const QString kChildPassword = QStringLiteral("bench-download-child");

struct WholeRun {
    double ms = 0;
    double peakMiB = 0;
    double baseMiB = 0;
    double pages = 0;
};

// With changesOnly off the lines are replaced whole. A refresh run leaves the thresholds as they
// are.
OrdersDownload::Thresholds wholeReplacement() {
    OrdersDownload::Thresholds t;
    t.changesOnly = false;
    return t;
}

// One run of `whole` in a fresh process of this program, into a copy of the earlier copy: the lines
// replaced whole, or (refresh) only the orders that changed.
WholeRun wholeInChild(const QString& earlier, const QString& dbPath, const Settings& settings,
                      const QString& companyId, bool refresh = false) {
    // Every run starts from the same state, because the download changes the file it is given.
    copyOf(earlier, dbPath);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ORVANE_BENCH_HOST"), settings.serviceHost);
    env.insert(QStringLiteral("ORVANE_BENCH_CA"), settings.trustedCertificates);
    env.insert(QStringLiteral("ORVANE_BENCH_COMPANY"), companyId);
    env.insert(QStringLiteral("ORVANE_BENCH_REFRESH"), refresh ? QStringLiteral("1") : QStringLiteral("0"));
    const QByteArrayList words = childSays({QStringLiteral("--download-child"), dbPath}, env, "DOWNLOAD", 6);
    QFile::remove(dbPath);
    // Word 0 is the tag and word 4 the row count, which isn't needed here. The order must match
    // the printf in downloadChild.
    return {words[1].toDouble(), words[2].toDouble(), words[3].toDouble(), words[5].toDouble()};
}

// The reply as an earlier download saw it: the last `share / 2` of its orders not yet there, and
// another `share / 2`, spread over the store, with another status.
QByteArray earlierStateOf(const QByteArray& body, double share) {
    QList<QByteArrayView> records;
    QList<qint64> orders;
    const QByteArrayView all(body);
    qsizetype start = all.indexOf('{');
    while (start >= 0) {
        const qsizetype end = all.indexOf("},{", start);
        // The closing brace belongs to the record, hence end + 1; the next record opens at end +
        // 2. The last record has no separator and ends at the last brace of the reply.
        const qsizetype stop = end >= 0 ? end + 1 : all.lastIndexOf('}') + 1;
        const QByteArrayView record = all.sliced(start, stop - start);
        const qsizetype at = record.indexOf("\"vchno\":\"");
        qint64 number = 0;
        if (at >= 0) {
            const QByteArrayView digits = record.sliced(at + 9);
            // The 9 is the length of the key with its quotes and colon. A missing key or closing
            // quote gives order number 0.
            number = digits.first(std::max<qsizetype>(0, digits.indexOf('"'))).toLongLong();
        }
        orders << number;
        records << record;
        start = end >= 0 ? end + 2 : -1;
    }
    // An order is counted wherever the number differs from the line before, so 7, 7, 8 makes two.
    qsizetype count = 0;
    for (qsizetype i = 0; i < orders.size(); ++i)
        count += i == 0 || orders[i] != orders[i - 1];
    // With 100000 orders and a share of 0.001, each is 50 and every is 2000. Orders 99951 and up
    // are left out, and orders 1000, 3000 and so on to 99000, again 50, get the other status. The
    // lower bounds keep both divisions valid and change something even in a small store.
    const qsizetype each = std::max<qsizetype>(1, qsizetype(double(count) * share / 2));
    const qsizetype every = std::max<qsizetype>(2, count / each);
    QByteArray out = "[";
    qsizetype order = 0;
    for (qsizetype i = 0; i < records.size(); ++i) {
        order += i == 0 || orders[i] != orders[i - 1];
        if (order > count - each)
            break;
        if (out.size() > 1)
            out += ',';
        QByteArray record = records[i].toByteArray();
        if (order % every == every / 2)
            record.replace("\"status\":\"", "\"status\":\"Earlier ");
        out += record;
    }
    return out + "]";
}

double storeInEarlierCopy(const QString& earlier, const QString& path, const QByteArray& body, qint64& rows) {
    copyOf(earlier, path);
    auto db = Database::open(path, kChildPassword);
    QElapsedTimer timer;
    timer.start();
    rows = OrdersDownload::store(*db, {200, body}, wholeReplacement()).rows;
    const double ms = msSince(timer);
    // The database has to be closed before its file is removed; this happens after the time was
    // taken.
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
    if (qEnvironmentVariable("ORVANE_BENCH_REFRESH") != u"1")
        OrdersDownload::setForTests(wholeReplacement(), {});
    // Taken with the file open and the client made but before the request, so it is what the
    // process holds without the download.
    const double baseMiB = residentMiB();
    QElapsedTimer timer;
    timer.start();
    const qint64 rows =
        OrdersDownload(*db, client, address).run(qEnvironmentVariable("ORVANE_BENCH_COMPANY")).rows;
    const double ms = msSince(timer);
    int pages = 0;
    int highest = 0;
    // Counts the pages this connection has written from its cache to the file. The final 0 leaves
    // the counter running.
    sqlite3_db_status(db->handle(), SQLITE_DBSTATUS_CACHE_WRITE, &pages, &highest, 0);
    std::printf("DOWNLOAD %.1f %.1f %.1f %lld %d\n", ms, peakResidentMiB(), baseMiB,
                static_cast<long long>(rows), pages);
    return 0;
}

// Keeps one core busy and never returns, so whoever starts it has to end the process. volatile
// stops the compiler from dropping the loop.
int busyChild() {
    volatile quint64 spin = 0;
    for (;;)
        spin = spin + 1;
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
    // Made from the complete reply, so a refresh on it finds nothing new. The second copy differs
    // in about one order in a thousand.
    makeEarlierCopy(earlier, kChildPassword, body);
    const QString earlierSome = dbDir + QStringLiteral("/earlier-some.db");
    makeEarlierCopy(earlierSome, kChildPassword, earlierStateOf(body, 0.001));

    f.streamParseMs = bestOf(2, [&] {
        // The row callback does nothing, so only the reading of the JSON is timed.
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
        // This run is made for its base memory alone; its time isn't used.
        StandInProcess premade(replyFile);
        const WholeRun probe = wholeInChild(earlier, scratch, premade.settings(kChildPassword), companyId);
        f.wholeBaseMiB = probe.baseMiB;
    }
    double best = 1e300;
    for (const bool raw : {false, true})
        for (const IndexWay indexes : {IndexWay::MadeAtEnd, IndexWay::KeptUp, IndexWay::MadeAfterLimit}) {
            const YardstickWay way{indexes, raw};
            const YardstickRun run = yardstickInChild(way, earlier, scratch, replyFile, kChildPassword);
            f.variants.append({way, run});
            // With a limit of 100 MiB and a base of 30, a way that needs 75 of its own is out
            // however fast it is, while one that needs 60 may be chosen.
            if (run.ownMiB + f.wholeBaseMiB <= memoryLimitMiB && run.ms < best) {
                best = run.ms;
                f.chosen = way;
            }
        }
    // best still has its starting value, so no way passed. The list holds all six ways by now, so
    // there is a least one to take.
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
    QList<double> nothingRatios;
    QList<double> someRatios;
    // All five runs of a round follow one another, so a machine that slows down over time affects
    // both sides of a ratio. Store and whole are divided by the yardstick, the two refreshes by
    // the whole replacement.
    for (int i = 0; i < pairs; ++i) {
        const double store = storeInEarlierCopy(earlier, scratch, body, f.rows);
        const WholeRun whole = wholeInChild(earlier, scratch, premadeSettings, companyId);
        const double yardstick = yardstickInChild(f.chosen, earlier, scratch, replyFile, kChildPassword).ms;
        const WholeRun nothing = wholeInChild(earlier, scratch, premadeSettings, companyId, true);
        const WholeRun some = wholeInChild(earlierSome, scratch, premadeSettings, companyId, true);
        f.storeMs << store;
        f.wholeMs << whole.ms;
        f.wholePages << whole.pages;
        f.yardstickMs << yardstick;
        f.refreshNothingMs << nothing.ms;
        f.refreshNothingPages << nothing.pages;
        f.refreshSomeMs << some.ms;
        f.refreshSomePages << some.pages;
        // The first peak covers the refreshes as well, the second only the whole replacement.
        f.wholePeakMiB = std::max({f.wholePeakMiB, whole.peakMiB, nothing.peakMiB, some.peakMiB});
        f.replacementPeakMiB = std::max(f.replacementPeakMiB, whole.peakMiB);
        storeRatios << store / yardstick;
        wholeRatios << whole.ms / yardstick;
        nothingRatios << nothing.ms / whole.ms;
        someRatios << some.ms / whole.ms;
    }
    f.storeRatio = median(storeRatios);
    f.wholeRatio = median(wholeRatios);
    f.refreshNothingRatio = median(nothingRatios);
    f.refreshSomeRatio = median(someRatios);
    // The lower bound of 1 avoids a division by zero when no pages were written.
    f.refreshSomePagesShare = median(f.refreshSomePages) / std::max(1.0, median(f.wholePages));
    QFile::remove(earlier);
    QFile::remove(earlierSome);
    QFile::remove(replyFile);
    // Leaves the reply stored in the caller's database, outside any timing.
    f.rows = OrdersDownload::store(db, {200, body}).rows;
    return f;
}

} // namespace orvane::bench
