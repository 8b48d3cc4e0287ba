#include "PerformanceChart.h"

#include "PerformancePalette.h"
#include "platform/base/ValueText.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QCursor>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsTextItem>
#include <QHelpEvent>
#include <QHorizontalBarSeries>
#include <QLineSeries>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QSet>
#include <QStyle>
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
QStringList categoryNames(const PerformanceSeries& points, QHash<QString, QString>& fullNames) {
    QStringList names;
    QSet<QString> used;
    for (const PerformancePoint& p : points) {
        const QString whole = p.label.isEmpty() ? QStringLiteral("(no name)") : p.label;
        QString name = whole;
        if (name.size() > 24)
            name = name.left(23) + QChar(0x2026);
        const QString base = name;
        for (int n = 2; used.contains(name); ++n)
            name = base + QStringLiteral(" (%1)").arg(n);
        used.insert(name);
        names.append(name);
        fullNames.insert(name, whole);
    }
    return names;
}

// Room between two labels on an axis, in pixels, beside the labels' own margins.
constexpr int labelGap = 6;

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
    connect(c, &QChart::plotAreaChanged, this, [this](const QRectF& plot) {
        placeNoSales();
        m_around = chart()->size() - plot.size();
    });
    // After the chart's layout has settled: what the axes take is known then.
    connect(c, &QChart::plotAreaChanged, this, &PerformanceChart::fitLabels, Qt::QueuedConnection);
}

void PerformanceChart::clearChart() {
    QChart* c = chart();
    c->removeAllSeries();
    for (QAbstractAxis* axis : c->axes()) {
        c->removeAxis(axis);
        delete axis;
    }
    m_tips.clear();
    m_labelAxis = nullptr;
    m_dayLabels = false;
    m_fullNames.clear();
    m_wanted = QSize();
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
    // Every day has its label: a reader looks a bar up by its day, not by counting from the nearest label.
    xAxis->setTruncateLabels(false);
    QSet<QString> used;
    for (qsizetype i = 0; i < n; ++i) {
        QString label = days.at(i).toString(QStringLiteral("dd-MMM"));
        if (used.contains(label))
            label = days.at(i).toString(QStringLiteral("dd-MMM-yy"));
        used.insert(label);
        xAxis->append(label, double(i));
        m_fullNames.insert(label, gridDateText(days.at(i)));
    }
    m_labelAxis = xAxis;
    m_dayLabels = true;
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
    fitLabels();
}

void PerformanceChart::showBars(const PerformanceSeries& points, Qt::Orientation orientation,
                                const QColor& colour, Figures figures, bool hasSales) {
    clearChart();
    QChart* c = chart();
    const bool horizontal = orientation == Qt::Horizontal;
    QStringList names = categoryNames(points, m_fullNames);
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
    m_labelAxis = horizontal ? categories : nullptr; // side by side, weekdays and short names fit
    setNoSales(!hasSales);
    fitLabels();
}

void PerformanceChart::resizeEvent(QResizeEvent* event) {
    QChartView::resizeEvent(event);
    m_wanted = QSize();
    fitLabels();
}

void PerformanceChart::fitLabels() {
    if (m_fitting)
        return;
    const QScopedValueRollback fitting(m_fitting, true);
    if (!m_labelAxis || m_tips.isEmpty()) {
        m_wanted = QSize();
        applyWantedSize();
        return;
    }
    const QFontMetrics metrics(m_labelAxis->labelsFont());
    // A label takes its line's height across when upright, and the same down the side for bars across.
    const int step = metrics.height() + labelGap;
    QSize wanted;
    if (m_dayLabels) {
        auto* axis = static_cast<QCategoryAxis*>(m_labelAxis);
        const QStringList labels = axis->categoriesLabels();
        int widest = 0;
        for (const QString& label : labels)
            widest = std::max(widest, metrics.horizontalAdvance(label));
        // What the axes and margins take is the same at any width; the days share the rest of the view.
        const double around = m_around.width();
        const double perDay = (width() - around) / std::max<qsizetype>(1, labels.size());
        const bool sideBySide = perDay >= widest + labelGap + 4;
        const int angle = sideBySide ? 0 : -90;
        if (axis->labelsAngle() != angle)
            axis->setLabelsAngle(angle);
        if (!sideBySide)
            wanted.setWidth(int(std::ceil(around + double(labels.size()) * step)));
    } else {
        auto* axis = static_cast<QBarCategoryAxis*>(m_labelAxis);
        const double around = m_around.height();
        wanted.setHeight(int(std::ceil(around + double(axis->count()) * step)));
    }
    m_wanted = QSize(wanted.width() > width() ? wanted.width() : 0,
                     wanted.height() > height() ? wanted.height() : 0);
    applyWantedSize();
}

// Past the view the chart scrolls: its bar stays in view so the reader sees there is more.
void PerformanceChart::applyWantedSize() {
    const bool across = m_wanted.width() > 0;
    const bool down = m_wanted.height() > 0;
    setHorizontalScrollBarPolicy(across ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(down ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    const QSizeF size(across ? m_wanted.width() : width() - (down ? bar : 0),
                      down ? m_wanted.height() : height() - (across ? bar : 0));
    if (chart()->size() != size)
        chart()->resize(size);
    setSceneRect(chart()->geometry());
}

bool PerformanceChart::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        for (QGraphicsItem* item : items(help->pos())) {
            const auto* text = dynamic_cast<QGraphicsTextItem*>(item);
            const QString whole = text ? fullNameOf(text->toPlainText()) : QString();
            if (!whole.isEmpty()) {
                QToolTip::showText(help->globalPos(), whole, this);
                return true;
            }
        }
    }
    return QChartView::viewportEvent(event);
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
