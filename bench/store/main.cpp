// The panel at store scale: for each size, the orders download from the stand-in against its yardstick
// (the engine's fastest way to the same file), every sales view against its bare statement, the memory of My
// Orders with every order, and the time from start to the login window. Usage (under
// QT_QPA_PLATFORM=offscreen):
//   orvane-bench-store [--lines 10000,100000,1000000] [--seed 1] [--runs 3] [--dir FOLDER] [--busy]
//                      [--download-only]
#include "DownloadBench.h"
#include "Measure.h"
#include "MemoryBench.h"
#include "PerformanceBench.h"
#include "Report.h"
#include "StandInProcess.h"
#include "ViewBench.h"
#include "Yardstick.h"
#include "download/OrdersDownload.h"
#include "mainwindow/frmAccounts.h"
#include "mainwindow/panels/StorePerformancePanel.h"
#include "platform/db/Database.h"
#include "platform/net/HttpClient.h"
#include "startup/StoreProfile.h"
#include "store/Schema.h"
#include "views/KeptOrderRows.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>
#include <limits>
#include <memory>
#include <stdexcept>

using namespace orvane;
using namespace orvane::bench;

namespace {

const QString kPassword = QStringLiteral("bench-store-password");
// The newest generated orders fall on this day, so every run sees the same store.
const QDate kToday(2026, 6, 30);

// Only the first "model name" line is used, as the file repeats it for each processor. Where the
// file or the line is absent the name stays empty and the rest is still printed.
QString machine() {
    QString cpu;
    QFile info(QStringLiteral("/proc/cpuinfo"));
    if (info.open(QIODevice::ReadOnly))
        for (const QByteArray& line : info.readAll().split('\n'))
            if (line.startsWith("model name")) {
                cpu = QString::fromLatin1(line.mid(line.indexOf(':') + 1).trimmed());
                break;
            }
    return QStringLiteral("%1, %2 cores, %3")
        .arg(cpu)
        .arg(QThread::idealThreadCount())
        .arg(QSysInfo::prettyProductName());
}

// Best of `runs` starts of orvane-bench-startup on the file: from the parent's start call to the line
// saying the login window was painted.
std::pair<double, double> startToLogin(const QString& dbPath, const QString& folder, int runs) {
    double bestOutside = 1e300;
    double bestInside = 1e300;
    for (int i = 0; i < runs; ++i) {
        const auto [outside, inside] = startToLoginOnce(dbPath, folder, kPassword);
        // A negative time stands for a failed start. One failure gives up the whole series, and
        // the pair of -1 is later reported as a missed target.
        if (outside < 0)
            return {-1, -1};
        // The two minimums are taken apart from each other and may come from different starts.
        bestOutside = std::min(bestOutside, outside);
        bestInside = std::min(bestInside, inside);
    }
    return {bestOutside, bestInside};
}

void measureSize(Report& report, const QString& dir, qint64 lines, quint32 seed, int runs, bool busy,
                 bool downloadOnly) {
    // Opens the section that every figure below is added to, here and in the functions that are
    // handed the report.
    report.startSection(QStringLiteral("%L1 order lines").arg(lines));
    const QString dbPath = dir + QStringLiteral("/orders-%1.db").arg(lines);
    // A file left in the folder by an earlier run is removed, so that the store is created new at
    // this path.
    QFile::remove(dbPath);
    auto db = Database::open(dbPath, kPassword, Database::OpenMode::CreateNew);
    createSchema(*db);
    // As the panel leaves a new file once started.
    if (!KeptOrderRows::ensureCurrent(*db))
        throw std::runtime_error("the ready rows could not be made");

    // Pairs of download and yardstick run in turn: at least three, two at a million lines (each side
    // takes seconds there).
    const int pairs = lines >= 1000000 ? std::max(2, runs) : std::max(3, runs);
    constexpr double kMemoryLimitMiB = 90;
    DownloadFigures d;
    Settings settings;
    {
        StandInProcess standIn(lines, seed, kToday);
        settings = standIn.settings(kPassword);
        d = measureDownload(*db, dir, settings, pairs, StandInProcess::companyId(), kMemoryLimitMiB);
    }

    // The tag ends the target names: 100000 lines give "100k", a million gives "1M".
    const QString size = lines >= 1000000 ? QStringLiteral("1M") : QStringLiteral("%1k").arg(lines / 1000);
    const double mib = double(d.replyBytes) / (1024.0 * 1024.0);
    report.add(QStringLiteral("Reply"), QStringLiteral("%1 MiB, %L2 rows").arg(mib, 0, 'f', 1).arg(d.rows));
    const double yardstick = median(d.yardstickMs);
    // The ways that were tried are all listed, and the chosen one is found by comparing both of
    // its fields, the index way and raw.
    for (const DownloadFigures::Variant& v : d.variants)
        report.add(
            QStringLiteral("Yardstick tried: %1 (rows in memory, one transaction, ready rows in memory)")
                .arg(yardstickWayName(v.way)),
            Report::ms(v.run.ms), QStringLiteral("own memory %1 MiB").arg(v.run.ownMiB, 0, 'f', 1),
            v.way.indexes == d.chosen.indexes && v.way.raw == d.chosen.raw
                ? QStringLiteral("the yardstick (fastest within %1 MiB with the process)")
                      .arg(kMemoryLimitMiB)
                : QString());
    const auto list = [](const QList<double>& values) {
        QStringList out;
        for (const double v : values)
            out << QString::number(v, 'f', 0);
        return out.join(QStringLiteral(", "));
    };
    report.add(QStringLiteral("Yardstick (%1), %2 pairs").arg(yardstickWayName(d.chosen)).arg(pairs),
               QStringLiteral("median %1 (%2 ms)").arg(Report::ms(yardstick), list(d.yardstickMs)));
    // The limit is for the whole process, not for what the download adds to it; the size before
    // the request is printed beside it for comparison. Unlike the time ratios below, this target
    // line is written at every size.
    const bool memoryMet = d.wholePeakMiB <= kMemoryLimitMiB;
    report.add(
        QStringLiteral("Download: peak resident memory of the whole download (fresh process, largest of "
                       "the pairs)"),
        QStringLiteral("%1 MiB (process before the request %2 MiB; the whole replacements alone %3 MiB)")
            .arg(d.wholePeakMiB, 0, 'f', 1)
            .arg(d.wholeBaseMiB, 0, 'f', 1)
            .arg(d.replacementPeakMiB, 0, 'f', 1),
        QString(), QStringLiteral("<= %1 MiB: ").arg(kMemoryLimitMiB) + Report::verdict(memoryMet));
    report.target(QStringLiteral("download_peak_rss_mib_") + size, d.wholePeakMiB, kMemoryLimitMiB,
                  memoryMet);
    constexpr double kStoreLimit = 1.15;
    // With one core kept busy the whole download is allowed 1.4 times the yardstick instead of
    // 1.2. The limit for parsing and writing from memory stays at 1.15 either way.
    const double kWholeLimit = busy ? 1.4 : 1.2;
    const bool storeMet = d.storeRatio <= kStoreLimit;
    const bool wholeMet = d.wholeRatio <= kWholeLimit;
    report.add(QStringLiteral("Download: parse + write from memory, the download's own path (two threads)"),
               QStringLiteral("median %1 (%2 ms)").arg(Report::ms(median(d.storeMs)), list(d.storeMs)),
               Report::times(d.storeRatio) + QStringLiteral(" of the yardstick (median of pairs)"),
               QStringLiteral("<= %1x: ").arg(kStoreLimit) + Report::verdict(storeMet));
    report.add(
        QStringLiteral("Download: whole (request, reply read as it arrives, rows, commit; loopback TLS, "
                       "a reply made before)"),
        QStringLiteral("median %1 (%2 ms)").arg(Report::ms(median(d.wholeMs)), list(d.wholeMs)),
        Report::times(d.wholeRatio) + QStringLiteral(" of the yardstick (median of pairs)"),
        QStringLiteral("<= %1x: ").arg(kWholeLimit) + Report::verdict(wholeMet));
    // Below 100000 lines the ratios appear in the table with their verdicts but give no target
    // lines.
    if (lines >= 100000) {
        report.target(QStringLiteral("download_parse_write_ratio_") + size, d.storeRatio, kStoreLimit,
                      storeMet);
        report.target(QStringLiteral("download_whole_ratio_") + size, d.wholeRatio, kWholeLimit, wholeMet);
    }
    report.add(QStringLiteral("Download: pages the engine wrote (whole download)"),
               QStringLiteral("median %L1").arg(median(d.wholePages), 0, 'f', 0));
    constexpr double kNothingLimit = 0.25;
    constexpr double kSomeLimit = 0.3;
    constexpr double kSomePagesLimit = 0.03;
    // The refresh is judged against the whole download, not the yardstick: if the download takes
    // 2000 ms, a refresh that finds nothing new may take about 500.
    const bool nothingMet = d.refreshNothingRatio <= kNothingLimit;
    const bool someMet = d.refreshSomeRatio <= kSomeLimit;
    const bool somePagesMet = d.refreshSomePagesShare <= kSomePagesLimit;
    report.add(QStringLiteral("Refresh, nothing changed (whole, fresh process)"),
               QStringLiteral("median %1 (%2 ms), %L3 pages written")
                   .arg(Report::ms(median(d.refreshNothingMs)), list(d.refreshNothingMs))
                   .arg(median(d.refreshNothingPages), 0, 'f', 0),
               Report::times(d.refreshNothingRatio) +
                   QStringLiteral(" of the whole download (median of pairs)"),
               QStringLiteral("<= %1x: ").arg(kNothingLimit) + Report::verdict(nothingMet));
    // The row reads "met" only when time and pages both hold, while the target lines below give
    // the two separately and show which one failed. A page share of 0.03 is the 3% in the text.
    report.add(
        QStringLiteral("Refresh, 0.1% of the orders new or changed (whole, fresh process)"),
        QStringLiteral("median %1 (%2 ms), %L3 pages written")
            .arg(Report::ms(median(d.refreshSomeMs)), list(d.refreshSomeMs))
            .arg(median(d.refreshSomePages), 0, 'f', 0),
        Report::times(d.refreshSomeRatio) + QStringLiteral(" of the whole download (median of pairs), ") +
            QStringLiteral("pages %1% of its").arg(d.refreshSomePagesShare * 100, 0, 'f', 2),
        QStringLiteral("<= %1x, pages <= 3%: ").arg(kSomeLimit) + Report::verdict(someMet && somePagesMet));
    if (lines >= 100000) {
        report.target(QStringLiteral("refresh_nothing_changed_ratio_") + size, d.refreshNothingRatio,
                      kNothingLimit, nothingMet);
        report.target(QStringLiteral("refresh_0.1pct_changed_ratio_") + size, d.refreshSomeRatio, kSomeLimit,
                      someMet);
        report.target(QStringLiteral("refresh_0.1pct_changed_pages_share_") + size, d.refreshSomePagesShare,
                      kSomePagesLimit, somePagesMet);
    }
    // The sections on ready rows, views, memory and start are left out; the figures added so far
    // stay in the report.
    if (downloadOnly)
        return;
    double keptMs = 0;
    {
        // Times the rebuild alone. The block calls no commit, so the figure does not contain the
        // cost of one.
        QElapsedTimer timer;
        timer.start();
        Transaction transaction(*db);
        KeptOrderRows::rebuild(*db);
        keptMs = msSince(timer);
    }
    report.add(
        QStringLiteral("My Orders' ready rows made from all the lines at once (order numbers not rising)"),
        Report::ms(keptMs), Report::times(keptMs / yardstick) + QStringLiteral(" of the yardstick"));
    // These rows split the download into its parts: the transfer with the reply made on the way,
    // the transfer with it made before, and the parsing alone by both readers. They carry no
    // target.
    report.add(
        QStringLiteral("Transfer alone (request + reply into memory, loopback TLS, reply made while sent)"),
        Report::ms(d.transferMs));
    report.add(QStringLiteral("Transfer alone, the reply made before (the floor under the whole download)"),
               Report::ms(d.premadeTransferMs),
               Report::times(d.premadeTransferMs / yardstick) + QStringLiteral(" of the yardstick"));
    report.add(QStringLiteral("JSON: streamed reader (batches through simdjson) alone"),
               Report::ms(d.streamParseMs),
               Report::times(d.streamParseMs / d.qtParseMs) + QStringLiteral(" of Qt's reader"));
    report.add(QStringLiteral("JSON: Qt's reader alone, same bytes"), Report::ms(d.qtParseMs));

    StoreProfile profile;
    profile.userId = StandInProcess::companyId();
    profile.companyId = profile.userId;
    {
        // The window works on *db, so this block has to end before db is reset.
        frmAccounts window(*db, settings, profile);
        window.show();
        QApplication::processEvents();
        // At a million lines the views are run once, whatever --runs says.
        measureViews(report, *db, window, kToday, lines, lines >= 1000000 ? 1 : runs, size);
        // static_cast checks nothing at run time, so panel 9 has to be the Store Performance
        // panel. If the panels are numbered anew, this index must change with them.
        auto* performance = static_cast<StorePerformancePanel*>(window.panelOf(9));
        performance->show();
        performance->raise();
        // The callback handles the pending events after the recompute, so the painting falls
        // inside the measured time. It holds the panel's pointer and may be called only while the
        // window lives.
        measurePerformance(report, *db, kToday, lines, lines >= 1000000 ? 1 : runs,
                           [performance](const QDate& from, const QDate& to) {
                               performance->recompute(from, to);
                               QApplication::processEvents();
                           });
    }
    // Closes this process's connection before the child processes open the same file.
    db.reset();

    // The two ways of filling the grid each get a process of their own, because a peak once
    // reached would hide the smaller peak of the second.
    for (const bool streamed : {false, true}) {
        const MemoryFigures m = memoryInChild(dbPath, kPassword, streamed);
        // The peak is in MiB and the limit in MB, hence the factor: 286.1 MiB is just under 300 MB
        // and passes, 286.2 MiB is just over.
        report.add(QStringLiteral("Memory: My Orders holding all %L1 orders, %2 (fresh process)")
                       .arg(m.orders)
                       .arg(streamed ? QStringLiteral("streamed into the grid")
                                     : QStringLiteral("list, then fillGrid")),
                   QStringLiteral("peak %1 MiB (window alone %2, after %3); loaded in %4")
                       .arg(m.peakMiB, 0, 'f', 0)
                       .arg(m.baseMiB, 0, 'f', 0)
                       .arg(m.afterMiB, 0, 'f', 0)
                       .arg(Report::ms(m.loadMs)),
                   QString(),
                   QStringLiteral("<= 300 MB resident: ") + Report::verdict(m.peakMiB * 1.048576 <= 300));
        // What the panel does, timed where nothing before it (a long list to clear, a heap left by the
        // download) weighs on it.
        if (streamed && lines >= 1000000)
            report.target(QStringLiteral("view_my_orders_fresh_process_") + size, m.loadMs, 800,
                          m.loadMs <= 800);
    }

    // A start that failed comes back as -1, which is below 300, so the verdict also asks for a
    // time of at least zero.
    const auto [outside, inside] = startToLogin(dbPath, dir + QStringLiteral("/start-%1").arg(lines), runs);
    report.add(QStringLiteral("Start to login window painted"),
               QStringLiteral("%1 (in-process %2)").arg(Report::ms(outside), Report::ms(inside)), QString(),
               QStringLiteral("<= 300 ms: ") + Report::verdict(outside >= 0 && outside <= 300));
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    // The program starts itself again for work that needs a fresh process, and the first argument
    // says which part to play. These tests come before the ordinary options are read, and each one
    // returns without printing a report.
    if (args.value(1) == QStringLiteral("--download-child"))
        return downloadChild(args.value(2));
    if (args.value(1) == QStringLiteral("--yardstick-child"))
        return yardstickChild(args);
    if (args.value(1) == QStringLiteral("--busy-child"))
        return busyChild();
    if (args.value(1) == QStringLiteral("--memory-child")) {
        const MemoryFigures m =
            memoryWithAllOrders(args.value(2), qEnvironmentVariable("ORVANE_BENCH_PASSWORD"),
                                args.value(3) == QStringLiteral("stream"));
        // The parent reads these words by position: base, peak, after, number of orders, load
        // time. A new figure has to be added on both sides.
        std::printf("MEMORY %.1f %.1f %.1f %d %.1f\n", m.baseMiB, m.peakMiB, m.afterMiB, m.orders, m.loadMs);
        return 0;
    }
    QList<qint64> sizes{10000, 100000, 1000000};
    quint32 seed = 1;
    int runs = 3;
    QString dir;
    const bool busy = args.contains(QStringLiteral("--busy"));
    const bool downloadOnly = args.contains(QStringLiteral("--download-only"));
    // The loop stops one short of the end because the options handled below take a value from the
    // next argument.
    for (int i = 1; i + 1 < args.size(); ++i) {
        // These two have no value and were found above with contains. Going on without the extra
        // step keeps "--busy --runs 5" from losing --runs.
        if (args[i] == QStringLiteral("--busy") || args[i] == QStringLiteral("--download-only"))
            continue;
        if (args[i] == QStringLiteral("--lines")) {
            // The list given replaces the default sizes instead of adding to them.
            sizes.clear();
            for (const QString& n : args[i + 1].split(QLatin1Char(',')))
                sizes.append(n.toLongLong());
        } else if (args[i] == QStringLiteral("--seed")) {
            seed = args[i + 1].toUInt();
        } else if (args[i] == QStringLiteral("--runs")) {
            // At least one run, since the best-of loops would otherwise report their start values.
            runs = std::max(1, args[i + 1].toInt());
        } else if (args[i] == QStringLiteral("--dir")) {
            dir = args[i + 1];
        }
        ++i;
    }
    // Declared here so that the folder lasts until main returns. Without --dir the databases go
    // with it; with --dir they stay in the folder named.
    QTemporaryDir temporary;
    if (dir.isEmpty())
        dir = temporary.path();
    QDir().mkpath(dir);

    // One core kept busy by an unrelated process while everything is measured.
    QProcess spinner;
    if (busy) {
        spinner.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--busy-child")});
        spinner.waitForStarted();
    }
    // Runs on every return below, the failed ones included, so the busy process does not outlive
    // the benchmark. It is declared after spinner and so acts before spinner is destroyed.
    const auto stopSpinner = qScopeGuard([&spinner] {
        if (spinner.state() != QProcess::NotRunning) {
            spinner.kill();
            spinner.waitForFinished();
        }
    });
    Report report;
    // Nothing is printed to standard output until every size is done, so a failure at a later size
    // also drops the figures of the earlier ones and leaves only the message and exit code 1.
    try {
        for (const qint64 lines : sizes) {
            measureSize(report, dir, lines, seed, runs, busy, downloadOnly);
            // Progress goes to the error stream, which keeps standard output to the report alone.
            std::fprintf(stderr, "%lld lines done\n", static_cast<long long>(lines));
        }
    } catch (const AppError& e) {
        std::fprintf(stderr, "failed: %s\n", qPrintable(e.description()));
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "failed: %s\n", e.what());
        return 1;
    }
    std::printf(
        "## Store scale, %s\n\nMachine: %s. Seed %u, best of %d runs (1 at a million lines)%s.\n%s",
        qPrintable(QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-dd HH:mm 'UTC'"))),
        qPrintable(machine()), seed, runs, busy ? ", one core kept busy by another process" : "",
        qPrintable(report.markdown()));
    // The target lines come after the tables, where a script can pick them out by their first
    // word. A missed target does not change the exit code, so the script has to read the last word
    // of the line.
    std::printf("\n%s", qPrintable(report.targetLines()));
    return 0;
}
