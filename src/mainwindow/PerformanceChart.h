#pragma once

#include "SalesPeriods.h"
#include "views/StorePerformanceView.h"

#include <QChartView>
#include <QColor>
#include <QHash>
#include <QList>

class QAbstractAxis;
class QAbstractBarSeries;
class QCategoryAxis;
class QGraphicsSimpleTextItem;
class QLineSeries;
class QValueAxis;

namespace orvane {

// A label of the axis of days (or weeks, months, years): the period's place in the range, its text and what
// its tooltip says.
struct DayLabel {
    int index;
    QString text;
    QString whole;
};
// The labels of a range of days at a spacing from 0 (every day) to dayLabelSpacings() - 1 (yearly).
QList<DayLabel> dayLabels(const QList<QDate>& days, int spacing);
int dayLabelSpacings();
// The labels of a range's periods at a spacing from 0 (every period) to periodLabelSpacings() - 1: days as
// dayLabels, weeks by their first day ("dd-MMM"), months "MMM-yy", years "yyyy".
QList<DayLabel> periodLabels(const SalesPeriods& periods, int spacing);
int periodLabelSpacings(SalesPeriods::Unit unit);

// One chart of the Store Performance panel on Qt Charts: figures as the view wrote them on the axes and in
// the tooltips, "No sales in this period" across an empty plot (the axes stay). Showing new figures keeps
// the axes and series and replaces their points and labels: Qt Charts makes a text item per axis label,
// and for two years of days making them again was most of a recompute.
class PerformanceChart : public QChartView {
    Q_OBJECT
public:
    enum class Figures { Amounts, Counts };

    explicit PerformanceChart(const QString& title, QWidget* parent = nullptr);

    // The range's amount per day (up to 62 days, as bars) or per week, month or year (longer ranges, as
    // lines) beside the previous period's: the days labelled "dd-MMM" (turned upright when they do not fit
    // side by side), every one while they fit, else every second or third, weekly or monthly ("MMM-yy");
    // weeks, months and years likewise, never a sideways scroll. Tooltips "dd-MM-yyyy: 0.00", or
    // "dd-MM-yyyy to dd-MM-yyyy: 0.00" for a period of several days.
    void showPeriods(const SalesPeriods& periods, bool hasSales);
    // One bar per point, the first at the top (horizontal) or at the left (vertical); every bar named, a
    // long name cut short with the whole name in the tooltip of its bar and of its label.
    void showBars(const PerformanceSeries& points, Qt::Orientation orientation, const QColor& colour,
                  Figures figures, bool hasSales);

    bool showsNoSales() const;
    // The tooltip of a bar or point, as hovering it shows.
    QString toolTipOf(int series, int index) const;

    static constexpr int longestBarRange = SalesPeriods::mostPoints;

    // The size the chart needs so that no label of its category axis is dropped: larger than the view,
    // the chart scrolls to it. Empty while the view holds every label.
    QSize wantedSize() const { return m_wanted; }
    // The whole name behind a label on the axis (cut short or not); empty for other texts.
    QString fullNameOf(const QString& label) const { return m_fullNames.value(label); }

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    enum class Kind { None, DayBars, PeriodLines, Bars };

    void clearChart();
    void buildDays(Kind kind);
    void setPeriods(const SalesPeriods& periods);
    void labelDays(const QList<DayLabel>& labels);
    void buildBars(Qt::Orientation orientation, const QStringList& names);
    void setNoSales(bool on);
    void placeNoSales();
    void placeNames();
    void showTip(int series, int index);
    // Turns the day labels upright, or labels fewer days, when they do not fit side by side; heightens
    // the chart of horizontal bars past its view when their names would overlap.
    void fitLabels();
    void applyWantedSize();

    QGraphicsSimpleTextItem* m_noSales = nullptr;
    Kind m_kind = Kind::None;
    Qt::Orientation m_orientation = Qt::Vertical;
    QValueAxis* m_values = nullptr;
    QAbstractAxis* m_labelAxis = nullptr; // the axis of days or names, when its labels may need room
    QCategoryAxis* m_dayAxis = nullptr;
    QAbstractBarSeries* m_bars = nullptr;
    QList<QLineSeries*> m_lines; // this period, then the previous one
    SalesPeriods::Unit m_unit = SalesPeriods::Unit::Day;
    QList<QDate> m_days;   // the first day of each period the axis is labelled with
    QList<QDate> m_lasts;  // and its last day
    QStringList m_names;   // the names the bars are labelled with
    int m_daySpacing = -1; // the spacing the day axis is labelled at (periodLabels)
    // The tooltips are made from the points when asked for, not one text per point at every recompute.
    QList<PerformanceSeries> m_points; // per series
    QStringList m_suffixes;            // per series, after the day
    Figures m_figures = Figures::Amounts;
    bool m_bottomUp = false; // bars across: bar k shows the point size - 1 - k
    bool m_fitting = false;
    QSize m_wanted;
    QSizeF m_around; // what the axes, title and legend take of the chart, as last laid out
    QHash<QString, QString> m_fullNames;         // label on the axis -> whole name
    QList<QGraphicsSimpleTextItem*> m_nameItems; // the names beside bars across, in the axis' order
};

} // namespace orvane
