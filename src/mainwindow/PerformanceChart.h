#pragma once

#include "views/StorePerformanceView.h"

#include <QChartView>
#include <QColor>

class QGraphicsSimpleTextItem;

namespace orvane {

// One chart of the Store Performance panel on Qt Charts: figures as the view wrote them on the axes and in
// the tooltips, "No sales in this period" across an empty plot (the axes stay).
class PerformanceChart : public QChartView {
    Q_OBJECT
public:
    enum class Figures { Amounts, Counts };

    explicit PerformanceChart(const QString& title, QWidget* parent = nullptr);

    // The range's amount per day beside the previous period's: bars up to 62 days, lines beyond; axis
    // labels "dd-MMM", tooltips "dd-MM-yyyy: 0.00".
    void showDays(const QList<QDate>& days, const PerformanceSeries& current,
                  const PerformanceSeries& previous, bool hasSales);
    // One bar per point, the first at the top (horizontal) or at the left (vertical).
    void showBars(const PerformanceSeries& points, Qt::Orientation orientation, const QColor& colour,
                  Figures figures, bool hasSales);

    bool showsNoSales() const;
    // The tooltip of a bar or point, as hovering it shows.
    QString toolTipOf(int series, int index) const;

    static constexpr int longestBarRange = 62;

private:
    void clearChart();
    void setNoSales(bool on);
    void placeNoSales();
    void showTip(int series, int index);

    QGraphicsSimpleTextItem* m_noSales = nullptr;
    QList<QStringList> m_tips; // per series, per bar or point
};

} // namespace orvane
