/*
 * Times the sales views against the SQL they stand on. A table of cases pairs a view's row
 * function with its statement as text and the window's grid; one loop then takes every case
 * through its date ranges, first stepping the bare statement, then fetching the rows and filling
 * the grid, and reports the two side by side. The views, the grids and the bare statements share
 * one open database, so the bare passes and the views read the same rows over the same connection.
 * A last part builds an index, times the My Orders statement with it and drops it again.
 */
#include "ViewBench.h"

#include "Measure.h"
#include "Report.h"
#include "mainwindow/GridFill.h"
#include "mainwindow/frmAccounts.h"
#include "platform/db/Database.h"
#include "platform/widgets/LynxGrid.h"
#include "views/DashboardView.h"
#include "views/DateWiseSalesView.h"
#include "views/GroupWiseSalesView.h"
#include "views/ItemWiseSalesView.h"
#include "views/MyOrdersView.h"
#include "views/TopCustomersView.h"

#include <QApplication>
#include <functional>
#include <sqlcipher/sqlite3.h>

namespace orvane::bench {

namespace {

using RowsFn = std::function<GridRows(const QDate& from, const QDate& to)>;

// One line of the table. A null grid means there is nothing to fill and only the query is timed; a
// case with streamFill needs a grid and leaves rows null. bareSql is a copy kept by hand, so a
// change to a view's statement has to be made here too or the ratio compares two different
// queries.
struct ViewCase {
    QString name;
    LynxGrid* grid;
    bool ranged;
    QByteArray bareSql; // the view's statement as it sends it to the engine
    RowsFn rows;
    // When set: rows handed straight into the grid (timed as the fill), instead of rows + fillGrid.
    std::function<void(LynxGrid&)> streamFill = nullptr;
};

// The statement behind the grouped sales grids: sumsSql("ItemName", true) sums per item in name
// order, sumsSql("ItemName", false) puts the largest quantity first. The field is pasted in as a
// quoted identifier, while the dates stay parameters 1 and 2 for runBare to bind.
QByteArray sumsSql(const QByteArray& field, bool byName) {
    const QByteArray name = '"' + field + '"';
    return "SELECT " + name +
           ", Sum(Qty) AS a, Sum(BasicAmount) AS b FROM Inventory"
           " WHERE \"Date\" BETWEEN ?1 AND ?2 AND TransactionType = 'Order' GROUP BY " +
           name + " COLLATE NOCASE ORDER BY " +
           (byName ? name + " COLLATE NOCASE" : QByteArray("Sum(Qty) DESC"));
}

// Prepares, binds the range and steps through every row without reading it; returns the row count.
qint64 runBare(Database& db, const QByteArray& sql, const QDate& from, const QDate& to) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db.handle(), sql.constData(), -1, &statement, nullptr) != SQLITE_OK)
        throw DbError(1, QString::fromUtf8(sqlite3_errmsg(db.handle())));
    const QByteArray fromText = from.toString(Qt::ISODate).toLatin1();
    const QByteArray toText = to.toString(Qt::ISODate).toLatin1();
    // The My Orders statement has no parameters and is stepped unbound. SQLITE_STATIC makes the
    // engine keep the pointers without copying, so both byte arrays must live until the statement
    // is finalized.
    if (sqlite3_bind_parameter_count(statement) >= 2) {
        sqlite3_bind_text(statement, 1, fromText.constData(), -1, SQLITE_STATIC);
        sqlite3_bind_text(statement, 2, toText.constData(), -1, SQLITE_STATIC);
    }
    qint64 rows = 0;
    while (sqlite3_step(statement) == SQLITE_ROW)
        ++rows;
    sqlite3_finalize(statement);
    return rows;
}

} // namespace

void measureViews(Report& report, Database& db, frmAccounts& window, const QDate& today, qint64 lines,
                  int runs, const QString& size) {
    // For 30 June 2026 the month starts on 1 June 2026 and the two years on 1 July 2024: going
    // back 729 days gives 730 days with both ends counted. runs must be at least 1, or the
    // starting values of the best times below would be reported as measured.
    const QDate monthFrom(today.year(), today.month(), 1);
    const QDate yearsFrom = today.addDays(-729);
    MyOrdersView myOrders(db);
    DashboardView dashboard(db);
    ItemWiseSalesView itemWise(db);
    GroupWiseSalesView groupWise(db);
    DateWiseSalesView dateWise(db);
    TopCustomersView topCustomers(db);

    // The lambdas hold the views by reference, so the views are declared first and outlive the
    // table. The plain My Orders case must stay first, because the index measurement at the end
    // takes its statement from cases.first().
    const QList<ViewCase> cases{
        {QStringLiteral("My Orders (Grid1)"), window.findChild<LynxGrid*>(QStringLiteral("Grid1")), false,
         "SELECT \"Date\", VchNo, SubType, FarmerName, Address, OT1, OM1, ContactNo1,"
         " Sum(Qty) AS a, Sum(BasicAmount) AS c, Count(VchNo) AS b FROM Inventory"
         " WHERE TransactionType = 'Order'"
         " GROUP BY \"Date\", VchNo, FarmerName COLLATE NOCASE, Address COLLATE NOCASE,"
         " OT1 COLLATE NOCASE, OM1 COLLATE NOCASE, ContactNo1 COLLATE NOCASE, SubType COLLATE NOCASE"
         " ORDER BY VchNo DESC",
         [&](const QDate&, const QDate&) { return myOrders.rows(); }},
        {QStringLiteral("My Orders streamed (GridFiller)"),
         window.findChild<LynxGrid*>(QStringLiteral("Grid1")), false,
         "SELECT \"Date\", VchNo, SubType, FarmerName, Address, OT1, OM1, ContactNo1,"
         " Sum(Qty) AS a, Sum(BasicAmount) AS c, Count(VchNo) AS b FROM Inventory"
         " WHERE TransactionType = 'Order'"
         " GROUP BY \"Date\", VchNo, FarmerName COLLATE NOCASE, Address COLLATE NOCASE,"
         " OT1 COLLATE NOCASE, OM1 COLLATE NOCASE, ContactNo1 COLLATE NOCASE, SubType COLLATE NOCASE"
         " ORDER BY VchNo DESC",
         nullptr,
         [&](LynxGrid& grid) {
             // finish comes after the last row and inside the timed call, so whatever the filler
             // still does there counts as part of the fill.
             GridFiller filler(grid);
             myOrders.forEachRowUtf8([&](std::span<const QByteArrayView> row) { filler.add(row); });
             filler.finish();
         }},
        {QStringLiteral("Dashboard customers (Grid0)"), window.findChild<LynxGrid*>(QStringLiteral("Grid0")),
         true, sumsSql("FarmerName", false),
         [&](const QDate& f, const QDate& t) { return dashboard.topCustomers(f, t); }},
        {QStringLiteral("Dashboard items (Grid01)"), window.findChild<LynxGrid*>(QStringLiteral("Grid01")),
         true, sumsSql("ItemName", false),
         [&](const QDate& f, const QDate& t) { return dashboard.topItems(f, t); }},
        {QStringLiteral("Dashboard groups (Grid02)"), window.findChild<LynxGrid*>(QStringLiteral("Grid02")),
         true, sumsSql("ItemGroupName", false),
         [&](const QDate& f, const QDate& t) { return dashboard.groupSales(f, t); }},
        {QStringLiteral("Dashboard bills label"), nullptr, true,
         "SELECT Count(DISTINCT VchNo) AS b FROM Inventory"
         " WHERE \"Date\" BETWEEN ?1 AND ?2 AND TransactionType = 'Order'",
         [&](const QDate& f, const QDate& t) { return GridRows{{dashboard.billsText(f, t)}}; }},
        {QStringLiteral("Item wise (Grid2)"), window.findChild<LynxGrid*>(QStringLiteral("Grid2")), true,
         sumsSql("ItemName", true), [&](const QDate& f, const QDate& t) { return itemWise.rows(f, t); }},
        {QStringLiteral("Group wise (Grid3)"), window.findChild<LynxGrid*>(QStringLiteral("Grid3")), true,
         sumsSql("ItemGroupName", true),
         [&](const QDate& f, const QDate& t) { return groupWise.rows(f, t); }},
        {QStringLiteral("Date wise (Grid4)"), window.findChild<LynxGrid*>(QStringLiteral("Grid4")), true,
         "SELECT \"Date\", Sum(Qty) AS a, Sum(BasicAmount) AS b, Count(DISTINCT VchNo) AS c"
         " FROM Inventory WHERE \"Date\" BETWEEN ?1 AND ?2 AND TransactionType = 'Order'"
         " GROUP BY \"Date\" ORDER BY \"Date\"",
         [&](const QDate& f, const QDate& t) { return dateWise.rows(f, t); }},
        {QStringLiteral("Top customers (Grid11)"), window.findChild<LynxGrid*>(QStringLiteral("Grid11")),
         true,
         "SELECT c.FarmerName, c.ContactNo1, c.Cnt, c.TotalQty11, c.ItemsAmount1,"
         " (SELECT i.\"Date\" FROM Inventory AS i"
         "  WHERE i.ContactNo1 = IFNULL(c.ContactNo1, '') AND i.TransactionType = 'Order'"
         "  AND i.\"Date\" IS NOT NULL ORDER BY i.\"Date\" DESC LIMIT 1) AS a"
         " FROM (SELECT FarmerName, ContactNo1, Count(VchNo) AS Cnt, Sum(Qty) AS TotalQty11,"
         "  Sum(BasicAmount) AS ItemsAmount1 FROM Inventory"
         "  WHERE \"Date\" BETWEEN ?1 AND ?2 AND TransactionType = 'Order'"
         "  GROUP BY FarmerName COLLATE NOCASE, ContactNo1) AS c",
         [&](const QDate& f, const QDate& t) { return topCustomers.rows(f, t, today); }},
    };

    for (const ViewCase& view : cases) {
        struct Range {
            QString name;
            QDate from;
        };
        // A case without a range runs once, under the name "all". The start date given there has
        // no effect: its statement has no parameters and its row function ignores both dates.
        const QList<Range> ranges = view.ranged ? QList<Range>{{QStringLiteral("1 month"), monthFrom},
                                                               {QStringLiteral("2 years"), yearsFrom}}
                                                : QList<Range>{{QStringLiteral("all"), yearsFrom}};
        // The grid's panel is shown and brought to the front so that the processEvents calls below
        // have something to paint.
        if (view.grid) {
            view.grid->parentWidget()->show();
            view.grid->parentWidget()->raise();
        }
        for (const Range& range : ranges) {
            qint64 resultRows = 0;
            // The statement is prepared anew in each pass, so the bare time includes preparing it.
            // The row count printed in the report comes from here, not from the view.
            const double bare =
                bestOf(runs, [&] { resultRows = runBare(db, view.bareSql, range.from, today); });
            // The huge start value makes the first run win whatever it measures.
            double bestRows = 1e300;
            double bestFill = 0;
            for (int i = 0; i < runs; ++i) {
                QElapsedTimer timer;
                timer.start();
                const GridRows rows = view.streamFill ? GridRows() : view.rows(range.from, today);
                const double rowsMs = msSince(timer);
                timer.restart();
                if (view.streamFill) {
                    view.streamFill(*view.grid);
                    // Painting waits in the event queue; handling the events before the clock is
                    // read makes it part of the fill time.
                    QApplication::processEvents();
                } else if (view.grid) {
                    fillGrid(*view.grid, rows);
                    QApplication::processEvents();
                }
                const double fillMs = msSince(timer);
                // The two parts are kept as a pair from the run with the lowest sum, not as two
                // separate minimums. Runs of 40 + 30 and 35 + 45 ms give 40 and 30, so the parts
                // printed add up to a total that was really measured.
                if (rowsMs + fillMs < bestRows + bestFill) {
                    bestRows = rowsMs;
                    bestFill = fillMs;
                }
            }
            const double total = bestRows + bestFill;
            // Streamed rows and fill are one pass: the whole of it against the bare statement.
            const double rowsPart = view.streamFill ? total : bestRows;
            // Up to 100000 lines the whole view has a fixed 150 ms. Above that only the rows are
            // judged, against the engine: with a bare time of 500 ms, rows in 580 ms meet the
            // limit of 600 however long the fill takes.
            const bool met = lines <= 100000 ? total <= 150 : rowsPart <= 1.2 * bare;
            const QString value = view.streamFill ? QStringLiteral("%1 (rows and fill in one pass; bare %2)")
                                                        .arg(Report::ms(total), Report::ms(bare))
                                                  : QStringLiteral("%1 (rows %2 + fill %3; bare %4)")
                                                        .arg(Report::ms(total), Report::ms(bestRows),
                                                             Report::ms(bestFill), Report::ms(bare));
            // Target lines are written for the widest range only. The name is cut at the bracket
            // and made lower case, with anything but letters and digits turned into underscores:
            // "Dashboard items (Grid01)" at 100k becomes view_dashboard_items_100k.
            if (range.name != QStringLiteral("1 month")) {
                QString slug;
                for (const QChar c : view.name.section(u'(', 0, 0).trimmed().toLower())
                    slug += c.isLetterOrNumber() ? c : u'_';
                // This is a test for exactly 100000 lines, so a run at 50000 shows its verdict in
                // the table but adds no target line. From a million lines up only the two My
                // Orders cases have one, at 1000 ms.
                if (lines == 100000)
                    report.target(QStringLiteral("view_%1_%2").arg(slug, size), total, 150, total <= 150);
                else if (lines >= 1000000 && view.name.startsWith(QStringLiteral("My Orders")))
                    report.target(QStringLiteral("view_%1_%2").arg(slug, size), total, 1000, total <= 1000);
            }
            // The bare time is raised to at least 0.001 ms, which keeps a time of zero from
            // dividing the ratio.
            report.add(
                QStringLiteral("%1, %2: %3 rows").arg(view.name, range.name).arg(resultRows), value,
                Report::times(rowsPart / std::max(bare, 0.001)) +
                    (view.streamFill ? QStringLiteral(" of bare (rows and fill)")
                                     : QStringLiteral(" of bare")),
                (lines <= 100000 ? QStringLiteral("<= 150 ms: ") : QStringLiteral("rows <= 1.2x bare: ")) +
                    Report::verdict(met));
        }
        if (view.grid)
            view.grid->parentWidget()->hide();
    }

    // The My Orders grouping walks a sorter over every order line. An index in the grouping's own order
    // (after the type) lets the engine group while it reads and sort only the orders: same statement, same
    // rows. Measured here on the side, with what the index costs to build (once per download).
    const QByteArray myOrdersSql = cases.first().bareSql;
    const double before = bestOf(runs, [&] { runBare(db, myOrdersSql, yearsFrom, today); });
    QElapsedTimer timer;
    timer.start();
    // The index holds every column the statement reads, Qty and BasicAmount included, so the sums
    // can be taken from it without going to the table.
    db.execute(
        QStringLiteral("CREATE INDEX bench_orders_grouping ON Inventory (TransactionType, VchNo, \"Date\","
                       " FarmerName, Address, OT1, OM1, ContactNo1, SubType, Qty, BasicAmount)"));
    const double build = msSince(timer);
    qint64 rowsWith = 0;
    // runBare prepares its statement again on each call, so the engine plans with the new index in
    // place.
    const double with = bestOf(runs, [&] { rowsWith = runBare(db, myOrdersSql, yearsFrom, today); });
    // The same file is used for later measurements, which must not find this index in it.
    db.execute(QStringLiteral("DROP INDEX bench_orders_grouping"));
    report.add(
        QStringLiteral("My Orders bare, with a covering index in grouping order: %1 rows").arg(rowsWith),
        QStringLiteral("%1 (without %2; building the index %3)")
            .arg(Report::ms(with), Report::ms(before), Report::ms(build)),
        Report::times(with / std::max(before, 0.001)) + QStringLiteral(" of bare without"),
        QStringLiteral("not adopted: see README"));
}

} // namespace orvane::bench
