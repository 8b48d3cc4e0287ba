// The sales views at store scale, three ways: the statements as the views send them, the same with one
// covering index over what the views read, and passes over the columns read once per copy. Usage (under
// QT_QPA_PLATFORM=offscreen):
//   orvane-bench-views [--lines 100000,1000000] [--runs 5] [--dir FOLDER]
// Each size's file is made through the orders download, then measured in a fresh process of its own, so
// that the resident memory is the panel's and not the generator's.
#include "Measure.h"
#include "download/OrdersDownload.h"
#include "mainwindow/frmAccounts.h"
#include "mainwindow/panels/Panel.h"
#include "platform/db/Database.h"
#include "platform/net/HttpClient.h"
#include "platform/widgets/DatePicker.h"
#include "startup/Settings.h"
#include "startup/StoreProfile.h"
#include "store/Schema.h"
#include "views/DashboardView.h"
#include "views/DateWiseSalesView.h"
#include "views/GroupWiseSalesView.h"
#include "views/ItemWiseSalesView.h"
#include "views/KeptOrderRows.h"
#include "views/NotSalesStatuses.h"
#include "views/StorePerformanceView.h"
#include "views/TopCustomersView.h"
#include "views/columns/SalesColumns.h"
#include "views/columns/SalesCopy.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <ctime>
#include <functional>
#include <random>
#include <stdexcept>
#include <string_view>

using namespace orvane;
using namespace orvane::bench;

namespace {

// The files are made with this password and later opened with it, also by the child process and
// through the window's settings. A file kept with --dir from an earlier run opens only while this
// value stays the same.
const QString kPassword = QStringLiteral("bench-views-password");
// A fixed day instead of the clock's, because both the generated orders and the measured ranges
// count back from it. With the real date, a kept file would slowly slide out of the ranges.
const QDate kToday(2026, 6, 30);

// Two years of orders ending today: three lines an order on average, 20,000 customers (some spelled in
// capitals), 500 items in 40 groups, prices with cents, a few cancelled orders.
QByteArray reply(qint64 lines) {
    // The seed is fixed, so two runs for the same size draw the same sequence of numbers and their
    // timings can be compared.
    std::mt19937 random(1);
    const QDate first = kToday.addDays(-729);
    // Lines are spread evenly over 730 days, both ends included: day 0 is 2024-07-01 and day 729
    // is 2026-06-30. For 100,000 lines that is about 137 lines a day.
    const double perDay = double(lines) / 730.0;
    QByteArray body = "[";
    body.reserve(lines * 260);
    qint64 line = 0;
    for (int order = 1; line < lines; ++order) {
        // The day comes from the lines written before the order starts, so an order's lines share
        // one date. The cap at 729 keeps a rounded-up quotient from landing on the day after
        // kToday.
        const int day = std::min(729, int(double(line) / perDay));
        const QByteArray date = first.addDays(day).toString(Qt::ISODate).toLatin1();
        const int customer = int(random() % 20000);
        // The spelling hangs on the customer number, so one customer keeps one spelling: 14 is
        // "CUSTOMER 14" in each order, 15 is "Customer 15".
        const QByteArray name =
            (customer % 7 == 0 ? "CUSTOMER " : "Customer ") + QByteArray::number(customer);
        // One draw from 0 to 99 sets the shares: 0 to 3 give "Cancelled", 4 gives the lower-case
        // "cancelled", 5 to 9 give "Pending" and the other 90 give "Delivered".
        const unsigned s = random() % 100;
        const char* status = s < 4 ? "Cancelled" : (s < 5 ? "cancelled" : (s < 10 ? "Pending" : "Delivered"));
        const int orderLines = 1 + int(random() % 5);
        // The line count is tested here as well as in the outer loop, so the last order is cut
        // short where needed and the reply holds exactly the number of lines asked for.
        for (int i = 0; i < orderLines && line < lines; ++i, ++line) {
            const int item = int(random() % 500);
            if (line)
                body += ',';
            // The group follows from the item, so an item stays in one group: item 85 is in group
            // 5. Items divisible by 9 sell in quantities of 1.5, the others in 1 to 4, and prices
            // run from 0.50 to 1000.49.
            body += "{\"entrydate\":\"" + date + "\",\"vchno\":\"" + QByteArray::number(order) +
                    "\",\"name\":\"" + name + "\",\"mobile\":\"98" + QByteArray::number(customer) +
                    "\",\"itemname\":\"Item " + QByteArray::number(item) + "\",\"itemgroupname\":\"Group " +
                    QByteArray::number(item % 40) + "\",\"qty\":\"" +
                    (item % 9 == 0 ? QByteArray("1.5") : QByteArray::number(1 + random() % 4)) +
                    "\",\"saleprice\":\"" + QByteArray::number(double(50 + random() % 100000) / 100, 'f', 2) +
                    "\",\"status\":\"" + status + "\"}";
        }
    }
    body += ']';
    return body;
}

// The thread's own processor time: what a view costs on a quiet machine, whatever else runs.
double threadCpuMs() {
    // The clock counts the calling thread alone, so work that a view handed to another thread
    // would not show here. A single reading means little; callers subtract two.
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// One view to time. The columns pointer may be null, which is how the statement designs are run,
// and the returned row count goes into the printed table.
struct View {
    const char* name;
    std::function<qsizetype(Database&, const SalesColumns*, const QDate&, const QDate&)> run;
};

QList<View> views() {
    return {
        {"dashboard",
         [](Database& db, const SalesColumns* c, const QDate& f, const QDate& t) {
             // The text of the bills adds no rows to the count but is still asked for, so that its
             // cost is part of the dashboard's time.
             DashboardView v(db, c);
             const qsizetype n =
                 v.topCustomers(f, t).size() + v.topItems(f, t).size() + v.groupSales(f, t).size();
             v.billsText(f, t);
             return n;
         }},
        {"item_wise", [](Database& db, const SalesColumns* c, const QDate& f,
                         const QDate& t) { return ItemWiseSalesView(db, c).rows(f, t).size(); }},
        {"group_wise", [](Database& db, const SalesColumns* c, const QDate& f,
                          const QDate& t) { return GroupWiseSalesView(db, c).rows(f, t).size(); }},
        {"date_wise", [](Database& db, const SalesColumns* c, const QDate& f,
                         const QDate& t) { return DateWiseSalesView(db, c).rows(f, t).size(); }},
        {"top_customers", [](Database& db, const SalesColumns* c, const QDate& f,
                             const QDate& t) { return TopCustomersView(db, c).rows(f, t, kToday).size(); }},
        {"store_performance",
         [](Database& db, const SalesColumns* c, const QDate& f, const QDate& t) {
             return StorePerformanceView(db, c).compute(f, t).salesByStatus.size();
         }},
    };
}

// Just the start is kept, since the measured ranges end at kToday. Both ends count, so 29 days
// back makes a range of 30 days.
struct Range {
    const char* name;
    QDate from;
};

QString list(const QList<double>& values) {
    QStringList out;
    for (const double v : values)
        out << QString::number(v, 'f', 1);
    return out.join(QStringLiteral(", "));
}

// One design over every view, range and status choice: the first run apart, then the median of `runs`.
// Returns the largest median.
double measureDesign(const char* design, Database& db, const SalesColumns* columns, int runs,
                     const QString& size, double limit, bool targets) {
    const QList<Range> ranges = {{"2_years", kToday.addDays(-729)}, {"1_month", kToday.addDays(-29)}};
    double worst = 0;
    // The status choice is stored through the same database the views are given, so it has to be
    // saved before the views below are run.
    for (const QStringList& notCounted : {QStringList{}, QStringList{QStringLiteral("Cancelled")}}) {
        NotSalesStatuses::save(db, notCounted);
        // The skip below goes by the design's text: with null columns and targets off, any name
        // other than exactly "statements" leaves top_customers out. Renaming a design in measure()
        // changes what is run here.
        for (const View& view : views()) {
            // With the covering index the planner walks it for each customer's last visit (minutes).
            if (!targets && !columns && std::string_view(design) != "statements" &&
                std::string_view(view.name) == "top_customers")
                continue;
            for (const Range& range : ranges) {
                QList<double> times;
                QList<double> cpu;
                qsizetype rows = 0;
                // The loop runs once more than asked, because the first run is taken out below.
                // With runs at 5 there are six passes and the median is over five.
                for (int i = 0; i <= runs; ++i) {
                    const double cpuStart = threadCpuMs();
                    QElapsedTimer timer;
                    timer.start();
                    rows = view.run(db, columns, range.from, kToday);
                    times.append(msSince(timer));
                    cpu.append(threadCpuMs() - cpuStart);
                }
                const double first = times.takeFirst();
                cpu.removeFirst();
                const double med = median(times);
                // The runs with Cancelled not counted enter the worst figure too, although they
                // get no TARGET line of their own.
                worst = std::max(worst, med);
                std::printf(
                    "| %s | %s, %s%s | %lld rows | first %.1f ms | median %.1f ms (%s) | CPU %.1f ms |\n",
                    design, view.name, range.name, notCounted.isEmpty() ? "" : ", Cancelled not counted",
                    static_cast<long long>(rows), first, med, qPrintable(list(times)), median(cpu));
                // The ratio is the median over the limit: 50 ms against 100 prints 0.50 and "met",
                // and a median equal to the limit still meets it.
                if (targets && notCounted.isEmpty())
                    std::printf("TARGET view_%s_%s_%s %.1f %.1f %.2f %s\n", view.name, range.name,
                                qPrintable(size), med, limit, med / limit, med <= limit ? "met" : "MISSED");
            }
        }
    }
    // Puts back the empty choice, so the next design and the panels start with no status left out.
    NotSalesStatuses::save(db, {});
    std::fflush(stdout);
    return worst;
}

// The panels as the owner meets them: from the side bar's click (load) until drawn, columns ready.
void measurePanels(Database& db, int runs, const QString& size, double limit) {
    Settings settings;
    // A loopback address keeps the window's requests to the service on this machine.
    settings.serviceHost = QStringLiteral("127.0.0.1:1");
    settings.dbPassword = kPassword;
    StoreProfile profile;
    frmAccounts window(db, settings, profile);
    window.resize(1366, 768);
    window.show();
    QApplication::processEvents();
    SalesCopy* copy = window.panelOf(0)->salesCopy();
    QElapsedTimer ready;
    ready.start();
    // The reading is waited for first, then posted events are delivered by hand because no event
    // loop is running here. The check on current() relies on both having happened.
    copy->waitForReading();
    QCoreApplication::sendPostedEvents();
    if (!copy->current())
        throw std::runtime_error("the columns were not read");
    std::printf("| columns | read behind the window, from its start | %.0f ms |\n", msSince(ready));
    const QList<std::pair<int, const char*>> panels = {
        {0, "dashboard"}, {2, "item_wise"}, {3, "group_wise"}, {4, "date_wise"}, {11, "top_customers"}};
    for (const QDate& from : {kToday.addDays(-729), kToday.addDays(-29)}) {
        // The date bar's range, as the owner sets it before OK.
        const QList<DatePicker*> pickers = window.findChildren<DatePicker*>();
        if (pickers.size() < 2)
            throw std::runtime_error("the date bar has no pickers");
        pickers[0]->setDate(from);
        pickers[1]->setDate(kToday);
        for (const auto& [entry, name] : panels) {
            Panel* panel = window.panelOf(entry);
            // A hidden widget ignores repaint(), so the panel must be shown and on top before
            // timing, or the drawing would be missing from the figures.
            panel->show();
            panel->raise();
            QList<double> times;
            for (int i = 0; i <= runs; ++i) {
                QElapsedTimer timer;
                timer.start();
                panel->load();
                // repaint() draws at once instead of queueing, and processEvents() then handles
                // what load() left in the queue, so the time covers both.
                panel->repaint();
                QApplication::processEvents();
                times.append(msSince(timer));
            }
            const double first = times.takeFirst();
            const double med = median(times);
            // Any cut between 29 and 729 days would tell the two ranges apart; 40 does so with
            // some room.
            const bool years = from < kToday.addDays(-40);
            std::printf("| panel | %s drawn, %s | first %.1f ms | median %.1f ms (%s) |\n", name,
                        years ? "2 years" : "1 month", first, med, qPrintable(list(times)));
            if (years)
                std::printf("TARGET panel_%s_drawn_2_years_%s %.1f %.1f %.2f %s\n", name, qPrintable(size),
                            med, limit, med / limit, med <= limit ? "met" : "MISSED");
            panel->hide();
        }
    }
    std::printf("| memory | every panel shown, columns held | %.0f MiB resident (peak %.0f) |\n",
                residentMiB(), peakResidentMiB());
    // The target is judged by the peak and not by the present figure, so memory held just briefly
    // counts as well.
    std::printf("TARGET memory_every_view_rss_mib_%s %.1f 200.0 %.2f %s\n", qPrintable(size),
                peakResidentMiB(), peakResidentMiB() / 200.0, peakResidentMiB() <= 200 ? "met" : "MISSED");
    std::fflush(stdout);
}

int measure(const QString& path, const QString& size, int runs, bool statements, bool indexDesign) {
    // The limit is picked by the label's text as main() builds it: "1M" gets 150 ms, other labels
    // such as "100k" get 100.
    const double limit = size == QStringLiteral("1M") ? 150 : 100;
    const double base = residentMiB();
    auto db = Database::open(path, kPassword);
    std::printf("| file | %s | %.0f MiB |\n", qPrintable(size), double(QFile(path).size()) / 1048576.0);

    // Reading the columns on a fresh connection, as the panel's reader does.
    std::atomic<bool> stop{false};
    // The timer starts before the connection is opened, so the printed time includes opening the
    // file. The inner scope ends the reader before the columns are used; they must not lean on its
    // connection.
    QElapsedTimer timer;
    timer.start();
    const double readCpuStart = threadCpuMs();
    std::shared_ptr<const SalesColumns> columns;
    {
        auto reader = Database::open(path, kPassword);
        columns = SalesColumns::read(*reader, stop);
    }
    if (!columns)
        throw std::runtime_error("the columns could not be read");
    std::printf(
        "| columns | read once per copy (fresh connection) | %.0f ms (CPU %.0f ms) | %zu lines, %.1f MiB of "
        "columns, process %.0f -> %.0f MiB |\n",
        msSince(timer), threadCpuMs() - readCpuStart, columns->lines(), double(columns->bytes()) / 1048576.0,
        base, residentMiB());
    const double worst = measureDesign("columns", *db, columns.get(), runs, size, limit, true);
    // This target stays at 100 ms whatever the size: a median of 120 ms at 1M meets the view's
    // limit of 150 but misses here.
    std::printf("TARGET window_thread_longest_view_ms_%s %.1f 100.0 %.2f %s\n", qPrintable(size), worst,
                worst / 100.0, worst <= 100 ? "met" : "MISSED");
    std::fflush(stdout);
    // Gives up this function's hold on the columns before the other designs run and before the
    // window reads a copy of its own, so that two copies do not count towards the memory.
    columns.reset();
    if (statements)
        measureDesign("statements", *db, nullptr, runs, size, limit, false);
    if (statements && indexDesign) {
        const qint64 before = QFile(path).size();
        timer.restart();
        db->execute(QStringLiteral(
            "CREATE INDEX bench_views_covering ON Inventory (TransactionType, \"Date\", VchNo, FarmerName,"
            " ContactNo1, ItemName, ItemGroupName, Qty, BasicAmount, SubType)"));
        std::printf("| covering index | built | %.0f ms | +%.0f MiB of file |\n", msSince(timer),
                    double(QFile(path).size() - before) / 1048576.0);
        measureDesign("statements + covering index", *db, nullptr, runs, size, limit, false);
        // The index is dropped again so that the panels are measured without it and a file kept
        // with --dir has its earlier schema at the next run.
        db->execute(QStringLiteral("DROP INDEX bench_views_covering"));
    }
    measurePanels(*db, runs, size, limit);
    return 0;
}

} // namespace

// The program plays two parts. Without --measure it makes the files and starts itself again for
// each size; with it, it measures one file. The words are then path, size label, runs and design,
// in the order the parent passes them.
int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    try {
        // The design word sets two switches: "columns" turns both off, "statements" adds the
        // statements, and "index" adds the statements and the covering index.
        if (args.value(1) == QStringLiteral("--measure"))
            return measure(args.value(2), args.value(3), args.value(4).toInt(),
                           args.value(5) != QStringLiteral("columns"),
                           args.value(5) == QStringLiteral("index"));
        QList<qint64> sizes{100000, 1000000};
        int runs = 5;
        QString designs = QStringLiteral("index");
        QString dir;
        // An option that lacks its value, or one not known here, is passed over without a message.
        // If both --no-index and --columns-only are given, the later one wins.
        for (int i = 1; i < args.size(); ++i) {
            if (args[i] == QStringLiteral("--lines") && i + 1 < args.size()) {
                sizes.clear();
                for (const QString& n : args[++i].split(QLatin1Char(',')))
                    sizes.append(n.toLongLong());
            } else if (args[i] == QStringLiteral("--runs") && i + 1 < args.size()) {
                // Five is the least: --runs 3, or a word that is not a number, still gives 5.
                runs = std::max(5, args[++i].toInt());
            } else if (args[i] == QStringLiteral("--dir") && i + 1 < args.size()) {
                dir = args[++i];
            } else if (args[i] == QStringLiteral("--no-index")) {
                designs = QStringLiteral("statements");
            } else if (args[i] == QStringLiteral("--columns-only")) {
                designs = QStringLiteral("columns");
            }
        }
        // Declared outside the loop because its folder is deleted with it, and the children need
        // their files until they have finished.
        QTemporaryDir temporary;
        if (dir.isEmpty())
            dir = temporary.path();
        QDir().mkpath(dir);
        for (const qint64 lines : sizes) {
            // Whole-number division shortens the label, so 1,500,000 lines also read "1M". The
            // path carries the full count, so two sizes do not share a file.
            const QString size = lines >= 1000000 ? QStringLiteral("%1M").arg(lines / 1000000)
                                                  : QStringLiteral("%1k").arg(lines / 1000);
            const QString path = dir + QStringLiteral("/views-%1.db").arg(lines);
            // An existing file is used as it is, and its name tells just the line count. After a
            // change to reply() or kToday, kept files must be deleted or the old data is measured.
            if (!QFile::exists(path))
                makeEarlierCopy(path, kPassword, reply(lines));
            std::printf("\n## %lld order lines\n\n", static_cast<long long>(lines));
            // The child writes to the same output, so the heading is flushed first; left in the
            // buffer, it could come out after the child's lines.
            std::fflush(stdout);
            QProcess child;
            child.setProcessChannelMode(QProcess::ForwardedChannels);
            child.start(QCoreApplication::applicationFilePath(),
                        {QStringLiteral("--measure"), path, size, QString::number(runs), designs});
            // Waits without a time limit, since large sizes can take minutes. A child that cannot
            // start or returns non-zero ends the run, and the sizes after it are not measured.
            if (!child.waitForFinished(-1) || child.exitCode() != 0)
                throw std::runtime_error("the measuring process failed");
        }
    } catch (const AppError& e) {
        std::fprintf(stderr, "failed: %s\n", qPrintable(e.description()));
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "failed: %s\n", e.what());
        return 1;
    }
    return 0;
}
