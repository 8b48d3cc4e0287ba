#include "PerformanceChart.h"

#include "PerformancePalette.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QCursor>
#include <QGraphicsSimpleTextItem>
#include <QHorizontalBarSeries>
#include <QLineSeries>
#include <QSet>
#include <QToolTip>
#include <QValueAxis>
#include <cmath>

namespace orvane {

namespace {

// A value axis from 0 with a round step (1, 2 or 5 times a power of ten; whole numbers for counts) and
// labels as the grids write the figures.
QValueAxis* figureAxis(const PerformanceSeries& points, PerformanceChart::Figures figures) {
    double top = 0;
    for (const PerformancePoint& p : points)
        top = std::max(top, p.value);
    double step = 1;
    if (top > 0) {
        const double rough = top / 5;
        const double power = std::pow(10.0, std::floor(std::log10(rough)));
        step = power;
        for (const double m : {1.0, 2.0, 5.0, 10.0})
            if (m * power >= rough) {
                step = m * power;
                break;
            }
    }
    if (figures == PerformanceChart::Figures::Counts)
        step = std::max(1.0, std::round(step));
    auto* axis = new QValueAxis;
    axis->setRange(0, std::max(step, std::ceil(top / step) * step));
    axis->setTickType(QValueAxis::TicksDynamic);
    axis->setTickAnchor(0);
    axis->setTickInterval(step);
    axis->setLabelFormat(figures == PerformanceChart::Figures::Amounts ? QStringLiteral("%.2f")
                                                                       : QStringLiteral("%.0f"));
    return axis;
}

void styleAxis(QAbstractAxis* axis) {
    axis->setLabelsFont(palette::font(8.25));
    axis->setLabelsColor(palette::text());
    axis->setLinePenColor(palette::gridLine());
    axis->setGridLineColor(palette::gridLine());
}

QString countTip(const PerformancePoint& p) {
    return p.label + QStringLiteral(": ") + p.text +
           (p.text == QStringLiteral("1") ? QStringLiteral(" bill") : QStringLiteral(" bills"));
}

// Category names as the axis needs them: unique and not too long (the tooltip keeps the whole name).
QStringList categoryNames(const PerformanceSeries& points) {
    QStringList names;
    QSet<QString> used;
    for (const PerformancePoint& p : points) {
        QString name = p.label.isEmpty() ? QStringLiteral("(no name)") : p.label;
        if (name.size() > 24)
            name = name.left(23) + QChar(0x2026);
        const QString base = name;
        for (int n = 2; used.contains(name); ++n)
            name = base + QStringLiteral(" (%1)").arg(n);
        used.insert(name);
        names.append(name);
    }
    return names;
}

} // namespace

PerformanceChart::PerformanceChart(const QString& title, QWidget* parent) : QChartView(parent) {
    setRenderHint(QPainter::Antialiasing);
    QChart* c = chart();
    c->setTitle(title);
    c->setTitleFont(palette::font(11, true));
    c->setTitleBrush(palette::text());
    c->setBackgroundRoundness(0);
    c->setBackgroundBrush(Qt::white);
    c->setMargins(QMargins(2, 2, 6, 2));
    c->legend()->setFont(palette::font(9));
    c->legend()->setLabelColor(palette::text());
    c->legend()->hide();
    m_noSales = new QGraphicsSimpleTextItem(QStringLiteral("No sales in this period"), c);
    m_noSales->setFont(palette::font(12, true));
    m_noSales->setBrush(palette::text());
    m_noSales->setZValue(10);
    m_noSales->hide();
    connect(c, &QChart::plotAreaChanged, this, [this] { placeNoSales(); });
}

void PerformanceChart::clearChart() {
    QChart* c = chart();
    c->removeAllSeries();
    for (QAbstractAxis* axis : c->axes()) {
        c->removeAxis(axis);
        delete axis;
    }
    m_tips.clear();
}

void PerformanceChart::showDays(const QList<QDate>& days, const PerformanceSeries& current,
                                const PerformanceSeries& previous, bool hasSales) {
    clearChart();
    QChart* c = chart();
    const qsizetype n = days.size();
    auto* xAxis = new QCategoryAxis;
    xAxis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    xAxis->setStartValue(-0.5);
    xAxis->setRange(-0.5, std::max<double>(0.5, double(n) - 0.5));
    // About eight dates along the axis, so that each has room for its "dd-MMM".
    const qsizetype every = n <= 8 ? 1 : (n + 7) / 8;
    QSet<QString> used;
    for (qsizetype i = 0; i < n; i += every) {
        QString label = days.at(i).toString(QStringLiteral("dd-MMM"));
        if (used.contains(label))
            label = days.at(i).toString(QStringLiteral("dd-MMM-yy"));
        used.insert(label);
        xAxis->append(label, double(i));
    }
    PerformanceSeries both = current;
    both.append(previous);
    QValueAxis* yAxis = figureAxis(both, Figures::Amounts);
    styleAxis(xAxis);
    styleAxis(yAxis);
    c->addAxis(xAxis, Qt::AlignBottom);
    c->addAxis(yAxis, Qt::AlignLeft);

    const auto tips = [](const PerformanceSeries& points, const QString& suffix) {
        QStringList out;
        for (const PerformancePoint& p : points)
            out.append(p.label + suffix + QStringLiteral(": ") + p.text);
        return out;
    };
    m_tips = {tips(current, QString()), tips(previous, QStringLiteral(" (previous period)"))};
    const QList<const PerformanceSeries*> parts{&current, &previous};
    const QStringList names{QStringLiteral("This period"), QStringLiteral("Previous period")};
    if (n <= longestBarRange) {
        auto* series = new QBarSeries;
        series->setBarWidth(0.8);
        for (int s = 0; s < 2; ++s) {
            auto* set = new QBarSet(names.at(s));
            for (const PerformancePoint& p : *parts.at(s))
                set->append(p.value);
            set->setColor(s == 0 ? palette::orange() : palette::paleOrange());
            set->setBorderColor(palette::darkOrange());
            series->append(set);
        }
        connect(series, &QBarSeries::hovered, this, [this, series](bool on, int index, QBarSet* set) {
            if (on)
                showTip(int(series->barSets().indexOf(set)), index);
            else
                QToolTip::hideText();
        });
        c->addSeries(series);
        series->attachAxis(xAxis);
        series->attachAxis(yAxis);
    } else {
        // The previous period first, so the range's line is drawn over it.
        for (int s = 1; s >= 0; --s) {
            auto* line = new QLineSeries;
            line->setName(names.at(s));
            for (qsizetype i = 0; i < parts.at(s)->size(); ++i)
                line->append(double(i), parts.at(s)->at(i).value);
            QPen pen(s == 0 ? palette::orange() : palette::paleOrange());
            pen.setWidthF(s == 0 ? 2.0 : 1.5);
            if (s == 1)
                pen.setStyle(Qt::DashLine); // told apart in grey as well
            line->setPen(pen);
            connect(line, &QLineSeries::hovered, this, [this, s, n](const QPointF& point, bool on) {
                if (on)
                    showTip(s, int(std::clamp<qint64>(qRound64(point.x()), 0, std::max<qint64>(0, n - 1))));
                else
                    QToolTip::hideText();
            });
            c->addSeries(line);
            line->attachAxis(xAxis);
            line->attachAxis(yAxis);
        }
    }
    // Legend in the same order either way: this period first.
    c->legend()->setReverseMarkers(n > longestBarRange);
    c->legend()->setVisible(true);
    c->legend()->setAlignment(Qt::AlignBottom);
    setNoSales(!hasSales);
}

void PerformanceChart::showBars(const PerformanceSeries& points, Qt::Orientation orientation,
                                const QColor& colour, Figures figures, bool hasSales) {
    clearChart();
    QChart* c = chart();
    const bool horizontal = orientation == Qt::Horizontal;
    QStringList names = categoryNames(points);
    auto* set = new QBarSet(c->title());
    QStringList tips;
    // Horizontal bars are drawn from the bottom up: the first point goes in last to stand at the top.
    for (qsizetype k = 0; k < points.size(); ++k) {
        const PerformancePoint& p = points.at(horizontal ? points.size() - 1 - k : k);
        set->append(p.value);
        tips.append(figures == Figures::Counts ? countTip(p)
                                               : (p.label.isEmpty() ? QStringLiteral("(no name)") : p.label) +
                                                     QStringLiteral(": ") + p.text);
    }
    if (horizontal)
        std::reverse(names.begin(), names.end());
    set->setColor(colour);
    set->setBorderColor(colour.darker(130));
    m_tips = {tips};

    QAbstractBarSeries* series = horizontal ? static_cast<QAbstractBarSeries*>(new QHorizontalBarSeries)
                                            : static_cast<QAbstractBarSeries*>(new QBarSeries);
    series->setBarWidth(0.7);
    series->append(set);
    connect(series, &QAbstractBarSeries::hovered, this, [this](bool on, int index, QBarSet*) {
        if (on)
            showTip(0, index);
        else
            QToolTip::hideText();
    });
    auto* categories = new QBarCategoryAxis;
    categories->setTruncateLabels(false); // names are kept short above; "..." alone would say nothing
    categories->append(names.isEmpty() ? QStringList{QString()} : names);
    QValueAxis* values = figureAxis(points, figures);
    styleAxis(categories);
    styleAxis(values);
    c->addSeries(series);
    c->addAxis(categories, horizontal ? Qt::AlignLeft : Qt::AlignBottom);
    c->addAxis(values, horizontal ? Qt::AlignBottom : Qt::AlignLeft);
    series->attachAxis(categories);
    series->attachAxis(values);
    c->legend()->hide();
    setNoSales(!hasSales);
}

bool PerformanceChart::showsNoSales() const {
    return m_noSales->isVisible();
}

QString PerformanceChart::toolTipOf(int series, int index) const {
    return m_tips.value(series).value(index);
}

void PerformanceChart::showTip(int series, int index) {
    const QString tip = toolTipOf(series, index);
    if (!tip.isEmpty())
        QToolTip::showText(QCursor::pos(), tip, this);
}

void PerformanceChart::setNoSales(bool on) {
    m_noSales->setVisible(on);
    placeNoSales();
}

void PerformanceChart::placeNoSales() {
    const QRectF area = chart()->plotArea();
    const QRectF text = m_noSales->boundingRect();
    m_noSales->setPos(area.center() - text.center());
}

} // namespace orvane
