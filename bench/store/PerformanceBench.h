#pragma once

#include <QDate>
#include <functional>

namespace orvane {
class Database;
} // namespace orvane

namespace orvane::bench {

class Report;

// The Store Performance panel for one month and for the whole two years: the view's figures, and when
// `panelFill` is given the whole recompute of the panel (figures, charts, painted), for the same range again
// and right after the other range, against the view's one statement stepped bare and against the four
// sales-grid statements it stands in for.
void measurePerformance(Report& report, Database& db, const QDate& today, qint64 lines, int runs,
                        const std::function<void(const QDate& from, const QDate& to)>& panelFill = nullptr);

} // namespace orvane::bench
