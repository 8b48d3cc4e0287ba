#pragma once

#include "GridColumn.h"
#include "ViewTexts.h"

namespace orvane {

class Database;
class SalesColumns;

// One bar or point of a chart: what it stands for and its figure, as text the way the sales grids write it
// ("0.00" for amounts, NumberToText for counts and quantities) and as the number that text reads.
struct PerformancePoint {
    QString label;
    QString text;
    double value = 0;

    bool operator==(const PerformancePoint&) const = default;
};
using PerformanceSeries = QList<PerformancePoint>;

// A headline figure of the range, the same figure for the previous period, and the change between them:
// "+12.5 %", "-3.0 %", "0.0 %", or "—" when the previous period has none.
struct PerformanceFigure {
    QString text;
    double value = 0;
    QString previousText;
    double previous = 0;
    QString changeText;
};

// Everything the Store Performance panel shows for a range (both end days included) and its previous
// period: the same number of days just before it.
struct StorePerformance {
    QDate from;
    QDate to;
    QDate previousFrom;
    QDate previousTo;

    // One point per day of the range, oldest first, labelled "dd-MM-yyyy"; days without sales are "0.00".
    // The previous period's day n stands beside the range's day n.
    QList<QDate> days;
    PerformanceSeries salesPerDay;
    PerformanceSeries previousSalesPerDay;
    // Amount per item group, largest first (ties by name); past ten groups the rest are summed as "Others".
    PerformanceSeries salesByGroup;
    // The ten items with the largest amounts, largest first (ties by name).
    PerformanceSeries topItems;
    // Bills (distinct order numbers of each day) per weekday, Monday first, labelled "Mon" ... "Sun".
    PerformanceSeries billsPerWeekday;

    PerformanceFigure totalSales;  // summed amount, "0.00"
    PerformanceFigure bills;       // distinct order numbers over the whole period
    PerformanceFigure averageBill; // total sales as shown ÷ bills, "0.00"; "0.00" without bills
    PerformanceFigure itemsSold;   // summed quantity

    // Orders (distinct order numbers) and the amount summed ("0.00") per status over the range, by status.
    // Every status is listed, those not counted as sales too: their name ends in " (not counted)".
    GridRows salesByStatus;

    // No order line in the range (the previous period may still have some).
    bool hasSales = false;
};

// The Store Performance figures, from the local copy's "Order" lines. Sums, rounding and grouping are
// those of the sales grids: a day's amount equals Date Wise Sales' cell, a group's Group Wise Sales' cell,
// an item's Item Wise Sales' cell; names group without regard to case. Total sales is the range's amount
// summed and rounded once; bills and items sold are the Dashboard's "No. of Bills" and "Total Item Qty".
// Lines of a status the owner does not count as sales (NotSalesStatuses) are left out of every figure
// and chart; only the sales by status show them.
class StorePerformanceView {
    using Align = GridColumn::Align;
    using Type = GridColumn::Type;

public:
    // With columns, a pass over them in place of reading the file (the same rows).
    explicit StorePerformanceView(Database& db, const SalesColumns* columns = nullptr)
        : m_db(db), m_columns(columns) {}

    StorePerformance compute(const QDate& from, const QDate& to);

    // The change from previous to current in percent, one decimal: "+12.5 %", "-3.0 %", "0.0 %";
    // "—" when previous is 0.
    static QString changeText(double current, double previous);

    static constexpr GridColumn statusColumns[] = {{u"Status", 1700},
                                                   {u"Orders", 900, Align::Center, Type::Number},
                                                   {u"Sales", 1100, Align::Right, Type::Amount}};
    static constexpr const char16_t* notCountedSuffix = u" (not counted)";
    static constexpr const char16_t* noStatusText = u"(no status)";

    static constexpr int shownGroups = 10;
    static constexpr int shownItems = 10;

private:
    Database& m_db;
    const SalesColumns* m_columns;
};

} // namespace orvane
