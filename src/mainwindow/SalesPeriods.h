#pragma once

#include "views/StorePerformanceView.h"

namespace orvane {

// A range's sales per day as the chart of sales over time shows them: day by day up to 62 days, and
// for longer ranges summed by week (Monday to Sunday), month or year, the finest of these that gives at most
// 62 points, so that the chart stays as small for ten years as for two months.
struct SalesPeriods {
    enum class Unit { Day, Week, Month, Year };
    static constexpr int mostPoints = 62;

    Unit unit = Unit::Day;
    // Each period's first and last day within the range, oldest first: the range's ends may cut the first
    // and the last period short.
    QList<QDate> firsts;
    QList<QDate> lasts;
    // Each period's sales, the days' amounts summed to the cent, labelled with its days ("dd-MM-yyyy", or
    // "dd-MM-yyyy to dd-MM-yyyy"). The previous period sums the days at the same places of its own range,
    // so that its point stands beside the days it is compared with.
    PerformanceSeries current;
    PerformanceSeries previous;
};

SalesPeriods salesPeriods(const StorePerformance& performance);

} // namespace orvane
