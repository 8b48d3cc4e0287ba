#pragma once

#include "views/StorePerformanceView.h"

namespace orvane {

class NotSalesStatuses;
class SalesColumns;

// StorePerformanceView::compute() as one pass over the columns of both periods.
StorePerformance performanceFromColumns(const SalesColumns& c, const QDate& from, const QDate& to,
                                        const NotSalesStatuses& notSales);

} // namespace orvane
