#pragma once

#include "LineGroups.h"
#include "StorePerformanceView.h"

#include <vector>

namespace orvane {

class NotSalesStatuses;

// What the Store Performance figures are made from, by either reading of the lines; the same parts give
// the same panel.

// A name's amount: key orders equal amounts (the missing name "\0" first, then "\1" and the folded name).
struct NameAmount {
    QByteArray key;
    QByteArray spelling;
    double amount = 0;
};
// Name and "0.00" amount of each, largest amount as shown first, equal ones by key.
std::vector<std::pair<QString, QString>> rankedByAmount(std::vector<NameAmount>& named);

// One row of the sales by status: texts compared without regard to case (a blob by its bytes, after
// every text); spelling is the one shown.
struct StatusSum {
    bool blob = false;
    QByteArray spelling;
    qint64 orders = 0;
    EngineSum sales;
};
GridRows statusRows(std::vector<StatusSum>& statuses, const NotSalesStatuses& notSales);

struct PerformanceSums {
    // By day: the previous period's days first, then the range's.
    std::vector<double> amountPerDay;
    std::vector<qint64> billsPerDay;
    double amount[2] = {0, 0}; // [0] the previous period, [1] the range
    double qty[2] = {0, 0};
    qint64 bills[2] = {0, 0};
    std::vector<std::pair<QString, QString>> groups;
    std::vector<std::pair<QString, QString>> items;
    GridRows statuses;
    bool hasSales = false;
};

// The range and its previous period set on p; the number of days of the range (0 for an empty one).
qint64 startPerformance(StorePerformance& p, const QDate& from, const QDate& to);
void finishPerformance(StorePerformance& p, qint64 dayCount, const PerformanceSums& sums);

// The folded key that rankedByAmount() orders by.
QByteArray nameKey(bool missing, QByteArrayView name);

} // namespace orvane
