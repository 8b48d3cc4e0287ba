/*
 * Compares the Store Performance figures, and the panel that shows them, with the bare cost of
 * stepping through SQL on the same dates. For each of two ranges it works out the period just
 * before, times the bare statements, then the view, then the panel if the caller gave a way to
 * fill it. Each time is the best of `runs`, and the bare time is the base of every ratio reported.
 * The 150 ms limit is judged for files of up to 100000 lines; larger ones are reported without a
 * verdict.
 */
#include "PerformanceBench.h"

#include "Measure.h"
#include "Report.h"
#include "platform/db/Database.h"
#include "views/StorePerformanceView.h"

#include <sqlcipher/sqlite3.h>

namespace orvane::bench {

namespace {

// Prepares, binds the range and steps through every row without reading it.
void stepBare(Database& db, const char* sql, const QDate& from, const QDate& to) {
    // Stepping makes the engine find and sort or group the rows, while no value is turned into a
    // Qt type: that leaves the floor under any reader of the same statement.
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db.handle(), sql, -1, &statement, nullptr) != SQLITE_OK)
        throw DbError(1, QString::fromUtf8(sqlite3_errmsg(db.handle())));
    // ISO dates have a fixed width with the year first, so comparing them as text in BETWEEN gives
    // the order of the calendar.
    const QByteArray fromText = from.toString(Qt::ISODate).toLatin1();
    const QByteArray toText = to.toString(Qt::ISODate).toLatin1();
    // Bound without a copy: both byte arrays must outlive the statement, which is finalized before
    // they go.
    sqlite3_bind_text(statement, 1, fromText.constData(), -1, SQLITE_STATIC);
    sqlite3_bind_text(statement, 2, toText.constData(), -1, SQLITE_STATIC);
    while (sqlite3_step(statement) == SQLITE_ROW) {
    }
    sqlite3_finalize(statement);
}

// No grouping here, so each order line of the range comes back as a row. It is run once from the
// start of the previous period to today, which covers both periods in one pass.
const char* const kViewSql =
    "SELECT \"Date\", VchNo, ItemName, ItemGroupName, Qty, BasicAmount FROM Inventory"
    " WHERE \"Date\" BETWEEN ?1 AND ?2 AND TransactionType = 'Order' ORDER BY \"Date\"";

// What the panel would cost built from the sales grids' own statements: date wise and the bills label
// for both periods, group wise and item wise for the range.
const char* const kGridSql[] = {
    "SELECT \"Date\", Sum(Qty) AS a, Sum(BasicAmount) AS b, Count(DISTINCT VchNo) AS c FROM Inventory"
    " WHERE \"Date\" BETWEEN ?1 AND ?2 AND TransactionType = 'Order' GROUP BY \"Date\" ORDER BY \"Date\"",
    "SELECT Count(DISTINCT VchNo) AS b FROM Inventory"
    " WHERE \"Date\" BETWEEN ?1 AND ?2 AND TransactionType = 'Order'",
    "SELECT \"ItemGroupName\", Sum(Qty) AS a, Sum(BasicAmount) AS b FROM Inventory"
    " WHERE \"Date\" BETWEEN ?1 AND ?2 AND TransactionType = 'Order' GROUP BY \"ItemGroupName\" COLLATE "
    "NOCASE"
    " ORDER BY \"ItemGroupName\" COLLATE NOCASE",
    "SELECT \"ItemName\", Sum(Qty) AS a, Sum(BasicAmount) AS b FROM Inventory"
    " WHERE \"Date\" BETWEEN ?1 AND ?2 AND TransactionType = 'Order' GROUP BY \"ItemName\" COLLATE NOCASE"
    " ORDER BY \"ItemName\" COLLATE NOCASE",
};

} // namespace

void measurePerformance(Report& report, Database& db, const QDate& today, qint64 lines, int runs,
                        const std::function<void(const QDate& from, const QDate& to)>& panelFill) {
    struct Range {
        QString name;
        QDate from;
    };
    // The first range runs from the first of this month, so it has 1 to 31 days depending on
    // today. The second starts 729 days back and counts today as well, which makes 730 days.
    const QList<Range> ranges{{QStringLiteral("1 month"), QDate(today.year(), today.month(), 1)},
                              {QStringLiteral("2 years"), today.addDays(-729)}};
    StorePerformanceView view(db);
    for (const Range& range : ranges) {
        // Both ends count. With today 15 March 2024 and a start of 1 March, days is 14 + 1 = 15,
        // and the previous period is 15 to 29 February: equally long and ending the day before the
        // range.
        const qint64 days = range.from.daysTo(today) + 1;
        const QDate previousFrom = range.from.addDays(-days);
        const QDate previousTo = range.from.addDays(-1);
        const double bare = bestOf(runs, [&] { stepBare(db, kViewSql, previousFrom, today); });
        // Six runs of four statements: the day totals and the bill count for both periods, the
        // groups and items for the current range alone.
        const double grids = bestOf(runs, [&] {
            stepBare(db, kGridSql[0], range.from, today);
            stepBare(db, kGridSql[0], previousFrom, previousTo);
            stepBare(db, kGridSql[1], range.from, today);
            stepBare(db, kGridSql[1], previousFrom, previousTo);
            stepBare(db, kGridSql[2], range.from, today);
            stepBare(db, kGridSql[3], range.from, today);
        });
        int groups = 0;
        // The group count is kept from the timed call itself, so the report's label needs no
        // further computation.
        const double figures =
            bestOf(runs, [&] { groups = int(view.compute(range.from, today).salesByGroup.size()); });
        // Counts as met above 100000 lines, but the verdict is printed only up to that size, so
        // the value does not show there.
        const bool met = lines > 100000 || figures <= 150;
        report.add(QStringLiteral("Store Performance figures, %1: %2 days, %3 group bars")
                       .arg(range.name)
                       .arg(days)
                       .arg(groups),
                   QStringLiteral("%1 (bare %2; the grids' six statements bare %3)")
                       .arg(Report::ms(figures), Report::ms(bare), Report::ms(grids)),
                   Report::times(figures / std::max(bare, 0.001)) + QStringLiteral(" of bare"),
                   lines <= 100000 ? QStringLiteral("<= 150 ms: ") + Report::verdict(met) : QString());
        // An empty panelFill leaves out the panel rows and the target below; the figures are still
        // reported.
        if (panelFill) {
            // The range stays the same from one run to the next, so the best run is normally a
            // repeated fill. The rest is this time less the figures, held at 0 because the two
            // minima come from separate runs and could cross.
            const double panel = bestOf(runs, [&] { panelFill(range.from, today); });
            report.add(
                QStringLiteral("Store Performance panel (fra9), %1: figures, charts, painted")
                    .arg(range.name),
                QStringLiteral("%1 (the figures %2, the rest %3)")
                    .arg(Report::ms(panel), Report::ms(figures), Report::ms(std::max(0.0, panel - figures))),
                Report::times(panel / std::max(bare, 0.001)) + QStringLiteral(" of bare"),
                lines <= 100000 ? QStringLiteral("<= 150 ms: ") + Report::verdict(panel <= 150) : QString());
            // The same range again keeps every chart's labels; coming from the other range, the day axis is
            // labelled anew and the charts change between bars and lines.
            const Range& other = ranges.at(&range == &ranges.first() ? 1 : 0);
            // bestOf would time the switch to the other range as well, so this loop keeps its own
            // minimum and starts the clock after that switch. Finding the other range by address
            // works because `range` refers into `ranges`, and it relies on there being exactly
            // two.
            double changed = 1e300;
            for (int i = 0; i < runs; ++i) {
                panelFill(other.from, today);
                QElapsedTimer timer;
                timer.start();
                panelFill(range.from, today);
                changed = std::min(changed, msSince(timer));
            }
            report.add(QStringLiteral("Store Performance panel (fra9), %1, right after %2")
                           .arg(range.name, other.name),
                       Report::ms(changed),
                       Report::times(changed / std::max(bare, 0.001)) + QStringLiteral(" of bare"),
                       lines <= 100000 ? QStringLiteral("<= 150 ms: ") + Report::verdict(changed <= 150)
                                       : QString());
            // The target holds for both ways of arriving at the range.
            const double worst = std::max(panel, changed);
            // Recorded at exactly 100000 lines and for the longer range, so one call sets the
            // target at most once. With 120 ms for the repeated fill and 140 ms after a change,
            // 140 is what is held against 150.
            if (lines == 100000 && &range == &ranges.last())
                report.target(QStringLiteral("view_store_performance_panel_100k"), worst, 150, worst <= 150);
        }
    }
}

} // namespace orvane::bench
