// My Orders as the owner meets it in a program just started and signed in: from the side bar's click until
// the panel is painted with its rows, in a fresh process each run. Usage (under QT_QPA_PLATFORM=offscreen):
//   orvane-bench-myorders [--lines 100000,1000000] [--runs 5] [--dir FOLDER]
#include "Measure.h"
#include "StallWatch.h"
#include "StandInProcess.h"
#include "download/OrdersDownload.h"
#include "mainwindow/GridFill.h"
#include "mainwindow/frmAccounts.h"
#include "mainwindow/panels/Panel.h"
#include "mainwindow/panels/PanelParts.h"
#include "platform/db/Database.h"
#include "platform/net/HttpClient.h"
#include "platform/widgets/DatePicker.h"
#include "platform/widgets/FlatButton.h"
#include "platform/widgets/GridRowBlock.h"
#include "platform/widgets/LynxGrid.h"
#include "startup/Settings.h"
#include "startup/StoreProfile.h"
#include "store/Schema.h"
#include "views/KeptOrderRows.h"
#include "views/MyOrdersView.h"
#include "views/columns/SalesCopy.h"
#include "web/ServiceAddress.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <cstdio>
#include <stdexcept>

using namespace orvane;
using namespace orvane::bench;

namespace {

const QString kPassword = QStringLiteral("bench-myorders-password");
// A fixed day keeps the generated store the same whenever the bench runs. The date range set in
// clickChild is counted back from it, so the two must stay together.
const QDate kToday(2026, 6, 30);

// The generated store (two years, the stand-in's spread) downloaded into a new file, as a first Refresh
// leaves it; kept in the folder for later runs.
void makeStore(const QString& path, qint64 lines) {
    // A file already there is taken as it is, without a look inside. After a change to the schema
    // or to the generated data, files kept in the folder have to be deleted by hand.
    if (QFile::exists(path))
        return;
    // The store is built under another name and renamed only when complete, so a run that breaks
    // off leaves nothing under the final name that a later run would take for a whole store. The
    // remains of such a run are removed first.
    const QString making = path + QStringLiteral(".making");
    QFile::remove(making);
    {
        auto db = Database::open(making, kPassword, Database::OpenMode::CreateNew);
        createSchema(*db);
        if (!KeptOrderRows::ensureCurrent(*db))
            throw std::runtime_error("the ready rows could not be made");
        StandInProcess standIn(lines, 1, kToday);
        const Settings settings = standIn.settings(kPassword);
        HttpClient client(settings.trustedCertificates);
        client.setMaximumReplySize(OrdersDownload::kMaximumReplySize);
        OrdersDownload(*db, client, ServiceAddress(settings)).run(StandInProcess::companyId());
    }
    // The block above has ended, so the database is closed before its file gets the final name.
    QFile::rename(making, path);
}

// Counts through the same view that fills the grid. PaintClock compares the grid's row count with
// this number, so a count made another way could leave clickChild waiting until its time runs out.
int ordersIn(const QString& path) {
    auto db = Database::open(path, kPassword);
    int count = 0;
    MyOrdersView(*db).forEachRowUtf8([&count](std::span<const QByteArrayView>) { ++count; });
    return count;
}

// Times the first paint of the grid's rows and the first paint once every order is in.
class PaintClock : public QObject {
public:
    // The timer is kept by reference, so the clock can be set up before the timer starts. Both the
    // grid and the timer must outlive this object.
    PaintClock(LynxGrid& grid, int orders, const QElapsedTimer& since)
        : m_grid(grid), m_orders(orders), m_since(since) {
        grid.viewport()->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Paints of a still empty grid, and those after the whole list has been timed, take their
        // normal way.
        if (event->type() != QEvent::Paint || m_grid.AllItemCount() == 0 || wholeMs >= 0)
            return QObject::eventFilter(watched, event);
        // Painted first, then timed: the time includes the drawing.
        m_grid.viewport()->removeEventFilter(this);
        // The filter is off during this call, because sendEvent would otherwise come back into
        // eventFilter without end.
        QCoreApplication::sendEvent(watched, event);
        m_grid.viewport()->installEventFilter(this);
        const double ms = msSince(m_since);
        if (firstMs < 0)
            firstMs = ms;
        // The row count alone isn't enough: the grid must also expect no more rows. If the first
        // paint already shows the complete list, both times get the same value.
        if (m_grid.AllItemCount() == m_orders && !m_grid.rowsComing())
            wholeMs = ms;
        // The paint has been delivered above; passing the event on would draw the grid twice.
        return true;
    }
    // -1 means not yet painted. clickChild waits for wholeMs to reach 0 or more.
    double firstMs = -1;
    double wholeMs = -1;

private:
    LynxGrid& m_grid;
    const int m_orders;
    const QElapsedTimer& m_since;
};

// Runs the event loop between the checks, so that work which needs this thread can go on while it
// waits. The default limit is ten minutes. In a child the exception ends in main() with status 1
// and no figures are printed.
void waitFor(const std::function<bool()>& done, int ms = 600000) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > ms)
            throw std::runtime_error("waited too long");
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    }
}

// A fresh process: the file opened as at start-up, the main window on the Dashboard, then the click on My
// Orders. settled: the click waits until the sales views' columns have been read behind the window.
int clickChild(const QString& path, int orders, bool settled) {
    auto db = Database::open(path, qEnvironmentVariable("ORVANE_BENCH_PASSWORD"));
    Settings settings;
    settings.serviceHost = QStringLiteral("127.0.0.1");
    settings.dbPassword = qEnvironmentVariable("ORVANE_BENCH_PASSWORD");
    StoreProfile profile;
    profile.userId = StandInProcess::companyId();
    profile.companyId = profile.userId;
    frmAccounts window(*db, settings, profile);
    window.resize(1366, 768);
    window.show();
    QApplication::processEvents();
    if (settled)
        waitFor([&window] { return !window.panelOf(1)->salesCopy()->reading(); });
    // One more round of events lets work already queued finish before the memory is read and the
    // click is timed.
    QApplication::processEvents();
    auto* grid = window.findChild<LynxGrid*>(QStringLiteral("Grid1"));
    auto* button = window.findChild<FlatButton*>(QStringLiteral("cmdSideBar1"));
    const double baseMiB = residentMiB();
    const double peakBeforeMiB = peakResidentMiB();
    QElapsedTimer click;
    PaintClock clock(*grid, orders, click);
    StallWatch stalls;
    // Started only after the clock and the stall watch exist, so their set-up isn't counted.
    click.start();
    QTest::mouseClick(button, Qt::LeftButton);
    waitFor([&clock] { return clock.wholeMs >= 0; });
    // Read at once, so that stalls from the other views and from the hand-over below don't enter
    // the figure.
    const double stallMs = stalls.longestMs();
    const double peakMyOrdersMiB = peakResidentMiB();
    const double myOrdersMiB = residentMiB();
    // Then, once the columns are in, every grid of the sales views over the store's two years, as an owner
    // goes through them.
    if (settled) {
        // Two years with both ends included: 2024-07-01 to 2026-06-30.
        window.dtpFromDate->setDate(kToday.addYears(-2).addDays(1));
        window.dtpToDate->setDate(kToday);
        for (const int entry : {0, 2, 3, 4, 11}) {
            QTest::mouseClick(window.cmdSideBar[size_t(entry)], Qt::LeftButton);
            QApplication::processEvents();
        }
        waitFor([&window] { return !window.panelOf(1)->salesCopy()->reading(); });
        QApplication::processEvents();
    }
    // In a run that isn't settled no other view was opened, so these two repeat the state after My
    // Orders. measure() takes its memory target from the settled runs only.
    const double peakViewsMiB = peakResidentMiB();
    const double viewsMiB = residentMiB();
    // The hand-over alone, as the window's thread does it: the same rows taken in once more, laid out and
    // painted.
    double handOverMs = 0;
    {
        // Building the block is preparation and stays outside the time. The cells are views into
        // bytes, which therefore has to keep its contents until add() returns. A row with fewer
        // texts than columns is filled up with empty cells.
        GridRowBlock again(grid->numberColumns());
        QList<QByteArray> bytes(grid->ColumnCount());
        QList<QByteArrayView> cells(grid->ColumnCount());
        for (int r = 0; r < grid->AllItemCount(); ++r) {
            const QStringList texts = grid->RowTexts(r);
            for (qsizetype c = 0; c < cells.size(); ++c) {
                bytes[c] = texts.value(c).toUtf8();
                cells[c] = bytes[c];
            }
            again.add(std::span<const QByteArrayView>(cells.constData(), size_t(cells.size())));
        }
        // The ticket ties the rows handed over below to this request. Events are processed before
        // the timer starts, so what the request itself sets off isn't counted.
        const int ticket = grid->expectRows();
        QApplication::processEvents();
        QElapsedTimer handOver;
        handOver.start();
        grid->takeRows(ticket, std::move(again));
        grid->viewport()->repaint();
        handOverMs = msSince(handOver);
    }
    // The order is fixed by measure(), which reads word k + 1 into f[k]: the hand-over goes to
    // f[0], the first paint to f[1] and the last figure to f[9]. A new figure also needs a larger
    // array there and a higher word count than 11.
    std::printf("MYORDERS %.1f %.1f %.1f %.1f %.1f %.1f %.1f %.1f %.1f %.1f\n", handOverMs, clock.firstMs,
                clock.wholeMs, stallMs, baseMiB, peakBeforeMiB, peakMyOrdersMiB, myOrdersMiB, peakViewsMiB,
                viewsMiB);
    return 0;
}

// The same steps apart, each in a fresh process of its own for the reading: the file opened (the key
// derived), the ready rows read, then the grid filled from rows in memory and painted.
int partsChild(const QString& path) {
    QElapsedTimer timer;
    timer.start();
    auto db = Database::open(path, qEnvironmentVariable("ORVANE_BENCH_PASSWORD"));
    const double openMs = msSince(timer);
    timer.start();
    // The sum makes the loop touch every cell while it is timed, and it later gives the exact size
    // of the buffer.
    qsizetype bytes = 0;
    MyOrdersView(*db).forEachRowUtf8([&bytes](std::span<const QByteArrayView> row) {
        for (const QByteArrayView cell : row)
            bytes += cell.size();
    });
    const double readMs = msSince(timer);
    // The rows once more, kept in memory untimed for the fill: every cell's bytes in one buffer.
    QByteArray texts;
    texts.reserve(bytes);
    // Holds the end of each cell in the buffer; a cell starts where the one before it ended. The
    // cells "ab", "" and "cde" give 2, 2 and 5, so the empty one has length 0.
    std::vector<qsizetype> ends;
    MyOrdersView(*db).forEachRowUtf8([&](std::span<const QByteArrayView> row) {
        for (const QByteArrayView cell : row) {
            texts.append(cell);
            ends.push_back(texts.size());
        }
    });
    LynxGrid grid;
    addColumns(grid, MyOrdersView::columns);
    grid.resize(1200, 600);
    grid.show();
    QApplication::processEvents();
    timer.start();
    {
        GridFiller filler(grid);
        std::array<QByteArrayView, MyOrdersView::Count> cells{};
        qsizetype from = 0;
        // Goes on one row at a time, which needs every row to have brought exactly Count cells.
        // from runs on across rows, since the buffer has no gaps.
        for (size_t at = 0; at < ends.size(); at += cells.size()) {
            for (size_t i = 0; i < cells.size(); ++i) {
                // A view into texts, not a copy, so the buffer must not change while the filler is
                // at work.
                cells[i] = QByteArrayView(texts.constData() + from, ends[at + i] - from);
                from = ends[at + i];
            }
            filler.add(cells);
        }
        filler.finish();
    }
    // Read after the block, so the filler's destruction is part of the fill time.
    const double fillMs = msSince(timer);
    timer.start();
    grid.viewport()->repaint();
    const double paintMs = msSince(timer);
    std::printf("PARTS %.1f %.1f %.1f %.1f\n", openMs, readMs, fillMs, paintMs);
    return 0;
}

// Median of `runs` starts of orvane-bench-startup on the file: from the start call to its line saying the
// login window was painted.
double startToLogin(const QString& dbPath, const QString& folder, int runs) {
    QList<double> times;
    for (int i = 0; i < runs; ++i) {
        // A negative time means that the login window never reported itself; it must not enter the
        // median.
        const double ms = startToLoginOnce(dbPath, folder, kPassword).first;
        if (ms < 0)
            throw std::runtime_error("orvane-bench-startup did not show the login window");
        times << ms;
    }
    return median(times);
}

// Whole units only: 250000 becomes 250k, while 1000000 and 1500000 both become 1M and would give
// targets of the same name.
QString sizeName(qint64 lines) {
    return lines >= 1000000 ? QStringLiteral("%1M").arg(lines / 1000000)
                            : QStringLiteral("%1k").arg(lines / 1000);
}

std::string listed(const QList<double>& values) {
    QStringList out;
    for (const double v : values)
        out << QString::number(v, 'f', 0);
    return out.join(QStringLiteral(", ")).toStdString();
}

// Makes or reuses the store, then starts this program again for each reading, so that no run
// profits from caches or memory of an earlier one in the same process. The password goes to the
// children through the environment, where clickChild and partsChild look for it.
void measure(const QString& dir, qint64 lines, int runs) {
    const QString path = dir + QStringLiteral("/myorders-%1.db").arg(lines);
    makeStore(path, lines);
    const int orders = ordersIn(path);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ORVANE_BENCH_PASSWORD"), kPassword);
    std::printf("\n## %lld order lines, %d orders\n\n", static_cast<long long>(lines), orders);

    QList<double> open, read, fill, paint;
    for (int i = 0; i < runs; ++i) {
        // Five words are expected: the tag PARTS at index 0 and the four times after it.
        const QByteArrayList w = childSays({QStringLiteral("--parts"), path}, env, "PARTS", 5);
        open << w[1].toDouble();
        read << w[2].toDouble();
        fill << w[3].toDouble();
        paint << w[4].toDouble();
    }
    std::printf("| Part (fresh process, median of %d) | ms |\n|---|---:|\n", runs);
    std::printf("| Opening the file (the key derived) | %.1f |\n", median(open));
    std::printf("| Reading the ready rows | %.1f |\n", median(read));
    std::printf("| The grid filled from rows in memory | %.1f |\n", median(fill));
    std::printf("| Its first paint | %.1f |\n\n", median(paint));

    double targetMs = 0;
    double memoryMiB = 0;
    // Each way of clicking supplies one target: the click at once gives the time to the first
    // painted rows, the settled one gives the peak memory over all the views.
    for (const bool settled : {false, true}) {
        std::array<QList<double>, 10> f; // f[0]: the hand-over alone
        for (int i = 0; i < runs; ++i) {
            const QByteArrayList w =
                childSays({QStringLiteral("--click"), path, QString::number(orders),
                           settled ? QStringLiteral("settled") : QStringLiteral("at-once")},
                          env, "MYORDERS", 11);
            for (size_t k = 0; k < f.size(); ++k)
                f[k] << w[qsizetype(k) + 1].toDouble();
        }
        std::printf("Click %s:\n\n", settled ? "once the sales views' columns are read behind the window"
                                             : "as soon as the window shows");
        std::printf("- painted with its rows: median %.1f ms (%s)\n", median(f[1]), listed(f[1]).c_str());
        std::printf("- every order in and painted: median %.1f ms (%s)\n", median(f[2]),
                    listed(f[2]).c_str());
        std::printf("- longest stall of the window's thread (10 ms ticks): median %.1f ms (%s)\n",
                    median(f[3]), listed(f[3]).c_str());
        std::printf("- the hand-over of the whole list on the window's thread (taken in, laid out, painted): "
                    "median %.1f ms (%s)\n",
                    median(f[0]), listed(f[0]).c_str());
        std::printf(
            "- resident before the click %.0f MiB (peak so far %.0f); with every order peak %.0f MiB, "
            "resident %.0f MiB\n",
            median(f[4]), median(f[5]), median(f[6]), median(f[7]));
        std::printf(
            "- then every sales grid over the two years: peak %.0f MiB, resident %.0f MiB (medians)\n\n",
            median(f[8]), median(f[9]));
        if (!settled)
            targetMs = median(f[1]);
        if (settled)
            memoryMiB = median(f[8]);
    }
    const double startMs = startToLogin(path, dir + QStringLiteral("/start-%1").arg(lines), runs);
    std::printf("Start to the login window painted (orvane-bench-startup): median %.1f ms\n\n", startMs);
    // The fields are name, measured value, limit, ratio and verdict: 240 ms against 300 prints
    // 0.80 and met, 330 ms prints 1.10 and MISSED. The limit stands in the text, the division and
    // the comparison, so a change has to reach all three. A missed target doesn't alter the exit
    // status.
    std::printf("    TARGET my_orders_fresh_process_%s %.1f 300.0 %.2f %s\n", qPrintable(sizeName(lines)),
                targetMs, targetMs / 300.0, targetMs <= 300 ? "met" : "MISSED");
    std::printf("    TARGET my_orders_every_view_peak_mib_%s %.0f 200 %.2f %s\n", qPrintable(sizeName(lines)),
                memoryMiB, memoryMiB / 200.0, memoryMiB <= 200 ? "met" : "MISSED");
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    // Line buffering makes each line appear as soon as it is complete, even when the output goes
    // to a pipe or a file.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const QStringList args = QCoreApplication::arguments();
    try {
        // The two child modes come before the options, because measure() starts this same program
        // with them.
        if (args.value(1) == QStringLiteral("--click"))
            return clickChild(args.value(2), args.value(3).toInt(),
                              args.value(4) == QStringLiteral("settled"));
        if (args.value(1) == QStringLiteral("--parts"))
            return partsChild(args.value(2));
        QList<qint64> sizes{100000, 1000000};
        int runs = 5;
        QString dir;
        // Options are read in pairs. An option at the end without its value is passed over, and so
        // is a pair with an unknown name.
        for (int i = 1; i + 1 < args.size(); i += 2) {
            if (args[i] == QStringLiteral("--lines")) {
                sizes.clear();
                for (const QString& n : args[i + 1].split(QLatin1Char(',')))
                    sizes.append(n.toLongLong());
            } else if (args[i] == QStringLiteral("--runs")) {
                // Five is the least: --runs 3, or a word that isn't a number, still gives five.
                runs = std::max(5, args[i + 1].toInt());
            } else if (args[i] == QStringLiteral("--dir")) {
                dir = args[i + 1];
            }
        }
        // Lives until all sizes are measured and then deletes its folder. Stores are therefore
        // kept for later runs only when --dir names a folder.
        QTemporaryDir temporary;
        if (dir.isEmpty())
            dir = temporary.path();
        QDir().mkpath(dir);
        for (const qint64 lines : sizes)
            measure(dir, lines, runs);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "orvane-bench-myorders: %s\n", error.what());
        return 1;
    }
    return 0;
}
