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

// Room between two labels on an axis, in pixels, beside the labels' own margins.
constexpr int labelGap = 6;

// A value axis from 0 with a round step (1, 2 or 5 times a power of ten; whole numbers for counts) and
// labels as the grids write the figures, each whole: the axis takes the room of its longest label, since
// "1000…" for 10000.00 reads as a tenth of the figure.
QValueAxis* figureAxis(PerformanceChart::Figures figures) {
    auto* axis = new QValueAxis;
    axis->setTruncateLabels(false);
    axis->setTickType(QValueAxis::TicksDynamic);
    axis->setTickAnchor(0);
    axis->setLabelFormat(figures == PerformanceChart::Figures::Amounts ? QStringLiteral("%.2f")
                                                                       : QStringLiteral("%.0f"));
    return axis;
}

// The next round step after `step`: 1, 2, 5, 10, 20...
double nextStep(double step) {
    const double power = std::pow(10.0, std::floor(std::log10(step)));
    const double m = step / power;
    return (m < 1.5 ? 2.0 : m < 3.5 ? 5.0 : 10.0) * power;
}

// Sets the axis' top and step for the points: about five steps, fewer where `across` pixels (the plot's
// width, for an axis along the bottom) would not hold their labels side by side, since the axis draws them
// over each other. An unchanged range leaves the chart's layout alone.
void fitFigureAxis(QValueAxis* axis, const QList<const PerformanceSeries*>& parts,
                   PerformanceChart::Figures figures, double across = 0) {
    double top = 0;
    for (const PerformanceSeries* points : parts)
        for (const PerformancePoint& p : *points)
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
    const QFontMetrics metrics(axis->labelsFont());
    const auto sideBySide = [&](double s) {
        const double max = std::max(s, std::ceil(top / s) * s);
        const QString widest = QString::asprintf(qPrintable(axis->labelFormat()), max);
        return across * s / max >= metrics.horizontalAdvance(widest) + labelGap;
    };
    // With the top as the only step, 0 and the top are all that is left to label.
    while (across > 0 && step < top && !sideBySide(step))
        step = nextStep(step);
    const double max = std::max(step, std::ceil(top / step) * step);
    if (axis->min() != 0 || axis->max() != max)
        axis->setRange(0, max);
    if (axis->tickInterval() != step)
        axis->setTickInterval(step);
}

// The points' figures as bar values, replaced in place when as many: the bars are not made again.
void setValues(QBarSet* set, const PerformanceSeries& points, bool bottomUp) {
    const qsizetype n = points.size();
    const auto valueAt = [&](qsizetype k) { return points.at(bottomUp ? n - 1 - k : k).value; };
    if (set->count() == n) {
        for (qsizetype k = 0; k < n; ++k)
            if (set->at(int(k)) != valueAt(k))
                set->replace(int(k), valueAt(k));
        return;
    }
    QList<qreal> values;
    values.reserve(n);
    for (qsizetype k = 0; k < n; ++k)
        values.append(valueAt(k));
    if (set->count() > 0)
        set->remove(0, set->count());
    set->append(values);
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

// Between the names beside bars across: a pixel, which rounding their places never takes below none.
constexpr int nameGap = 1;
// Between a name and the bars' axis.
constexpr int namePadding = 5;
constexpr QMargins chartMargins(2, 2, 6, 2);

} // namespace

PerformanceChart::PerformanceChart(const QString& title, QWidget* parent) : QChartView(parent) {
    setRenderHint(QPainter::Antialiasing);
    QChart* c = chart();
    c->setTitle(title);
    c->setTitleFont(palette::font(11, true));
    c->setTitleBrush(palette::text());
    c->setBackgroundRoundness(0);
    c->setBackgroundBrush(Qt::white);
    c->setMargins(chartMargins);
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
        placeNames();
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
    m_kind = Kind::None;
    m_values = nullptr;
    m_labelAxis = nullptr;
    m_dayAxis = nullptr;
    m_bars = nullptr;
    m_lines.clear();
    m_unit = SalesPeriods::Unit::Day;
    m_days.clear();
    m_lasts.clear();
    m_daySpacing = -1;
    m_names.clear();
    m_points.clear();
    m_suffixes.clear();
    m_fullNames.clear();
    qDeleteAll(m_nameItems);
    m_nameItems.clear();
    c->setMargins(chartMargins);
    m_wanted = QSize();
}

void PerformanceChart::buildDays(Kind kind) {
    clearChart();
    QChart* c = chart();
    m_kind = kind;
    m_dayAxis = new QCategoryAxis;
    m_dayAxis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    m_dayAxis->setStartValue(-0.5);
    // Every day has its label: a reader looks a bar up by its day, not by counting from the nearest label.
    m_dayAxis->setTruncateLabels(false);
    m_labelAxis = m_dayAxis;
    m_values = figureAxis(Figures::Amounts);
    styleAxis(m_dayAxis);
    styleAxis(m_values);
    c->addAxis(m_dayAxis, Qt::AlignBottom);
    c->addAxis(m_values, Qt::AlignLeft);

    const QStringList names{QStringLiteral("This period"), QStringLiteral("Previous period")};
    if (kind == Kind::DayBars) {
        auto* series = new QBarSeries;
        series->setBarWidth(0.8);
        for (int s = 0; s < 2; ++s) {
            auto* set = new QBarSet(names.at(s));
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
        series->attachAxis(m_dayAxis);
        series->attachAxis(m_values);
        m_bars = series;
    } else {
        m_lines = {new QLineSeries, new QLineSeries};
        // The previous period first, so the range's line is drawn over it.
        for (int s = 1; s >= 0; --s) {
            QLineSeries* line = m_lines.at(s);
            line->setName(names.at(s));
            QPen pen(s == 0 ? palette::orange() : palette::paleOrange());
            pen.setWidthF(s == 0 ? 2.0 : 1.5);
            if (s == 1)
                pen.setStyle(Qt::DashLine); // told apart in grey as well
            line->setPen(pen);
            connect(line, &QLineSeries::hovered, this, [this, s](const QPointF& point, bool on) {
                const qint64 last = std::max<qint64>(0, m_days.size() - 1);
                if (on)
                    showTip(s, int(std::clamp<qint64>(qRound64(point.x()), 0, last)));
                else
                    QToolTip::hideText();
            });
            c->addSeries(line);
            line->attachAxis(m_dayAxis);
            line->attachAxis(m_values);
        }
    }
    // Legend in the same order either way: this period first.
    c->legend()->setReverseMarkers(kind == Kind::PeriodLines);
    c->legend()->setVisible(true);
    c->legend()->setAlignment(Qt::AlignBottom);
}

// The days to label at one spacing: every day, every second or third, Mondays, every other Monday, the
// first of each month, or of every second, third, sixth or twelfth month. Day labels read "dd-MMM" (with the
// year where a range repeats one), month labels "MMM-yy".
QList<DayLabel> dayLabels(const QList<QDate>& days, int spacing) {
    static constexpr int everyDays[] = {1, 2, 3};
    static constexpr int everyMonths[] = {1, 2, 3, 6, 12};
    QList<DayLabel> out;
    QSet<QString> used;
    const qsizetype n = days.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QDate day = days.at(i);
        QString label;
        if (spacing < 3) {
            if (i % everyDays[spacing] != 0)
                continue;
            label = day.toString(QStringLiteral("dd-MMM"));
        } else if (spacing < 5) {
            if (day.dayOfWeek() != 1 || (spacing == 4 && (day.toJulianDay() / 7) % 2 != 0))
                continue;
            label = day.toString(QStringLiteral("dd-MMM"));
        } else {
            const int months = everyMonths[std::min(spacing - 5, 4)];
            if (day.day() != 1 || (day.year() * 12 + day.month() - 1) % months != 0)
                continue;
            label = day.toString(QStringLiteral("MMM-yy"));
        }
        if (used.contains(label))
            label = day.toString(QStringLiteral("dd-MMM-yy"));
        used.insert(label);
        out.append(
            {int(i), label, spacing < 5 ? gridDateText(day) : day.toString(QStringLiteral("MMMM yyyy"))});
    }
    return out;
}

int dayLabelSpacings() {
    return 10;
}

namespace {

constexpr int everyWeeks[] = {1, 2, 4, 8, 13, 26, 52};
constexpr int everyMonths[] = {1, 2, 3, 6, 12};
constexpr int everyYears[] = {1, 2, 5, 10, 20, 50};

// Fewest periods between two labels at a spacing (months count short, as February does).
int periodsBetweenLabels(SalesPeriods::Unit unit, int spacing) {
    static constexpr int dayGaps[] = {1, 2, 3, 7, 14, 28, 59, 89, 181, 365};
    switch (unit) {
    case SalesPeriods::Unit::Day:
        return dayGaps[std::clamp(spacing, 0, 9)];
    case SalesPeriods::Unit::Week:
        return everyWeeks[std::clamp(spacing, 0, int(std::size(everyWeeks)) - 1)];
    case SalesPeriods::Unit::Month:
        return everyMonths[std::clamp(spacing, 0, int(std::size(everyMonths)) - 1)];
    case SalesPeriods::Unit::Year:
        return everyYears[std::clamp(spacing, 0, int(std::size(everyYears)) - 1)];
    }
    return 1;
}

} // namespace

int periodLabelSpacings(SalesPeriods::Unit unit) {
    switch (unit) {
    case SalesPeriods::Unit::Day:
        return dayLabelSpacings();
    case SalesPeriods::Unit::Week:
        return int(std::size(everyWeeks));
    case SalesPeriods::Unit::Month:
        return int(std::size(everyMonths));
    case SalesPeriods::Unit::Year:
        return int(std::size(everyYears));
    }
    return 1;
}

// Weeks are labelled on the same weeks whatever the range's first day (counted from a Monday of the
// Julian calendar's start), months on the same months, so that labels stay put as the range moves.
QList<DayLabel> periodLabels(const SalesPeriods& periods, int spacing) {
    if (periods.unit == SalesPeriods::Unit::Day)
        return dayLabels(periods.firsts, spacing);
    const int every = periodsBetweenLabels(periods.unit, spacing);
    QList<DayLabel> out;
    QSet<QString> used;
    for (qsizetype i = 0; i < periods.firsts.size(); ++i) {
        const QDate first = periods.firsts.at(i);
        const QDate last = periods.lasts.value(i, first);
        QString label;
        QString whole;
        if (periods.unit == SalesPeriods::Unit::Week) {
            if ((first.addDays(1 - first.dayOfWeek()).toJulianDay() / 7) % every != 0)
                continue;
            label = first.toString(QStringLiteral("dd-MMM"));
            if (used.contains(label))
                label = first.toString(QStringLiteral("dd-MMM-yy"));
            whole = gridDateText(first) + QStringLiteral(" to ") + gridDateText(last);
        } else if (periods.unit == SalesPeriods::Unit::Month) {
            if ((first.year() * 12 + first.month() - 1) % every != 0)
                continue;
            label = first.toString(QStringLiteral("MMM-yy"));
            whole = first.toString(QStringLiteral("MMMM yyyy"));
        } else {
            if (first.year() % every != 0)
                continue;
            label = QString::number(first.year());
            whole = label;
        }
        used.insert(label);
        out.append({int(i), label, whole});
    }
    return out;
}

void PerformanceChart::setPeriods(const SalesPeriods& periods) {
    if (periods.unit == m_unit && periods.firsts == m_days && periods.lasts == m_lasts)
        return;
    m_unit = periods.unit;
    m_days = periods.firsts;
    m_lasts = periods.lasts;
    m_daySpacing = -1;
    m_fullNames.clear();
    if (m_unit == SalesPeriods::Unit::Day)
        for (const QDate& day : std::as_const(m_days))
            m_fullNames.insert(day.toString(QStringLiteral("dd-MMM")), gridDateText(day));
}

// Labels the day axis in place: its label items stay, only their texts change (two passes of renaming, so
// that no text is held by two days on the way); labels at other places are made again.
void PerformanceChart::labelDays(const QList<DayLabel>& labels) {
    QList<double> at;
    QStringList texts;
    for (const DayLabel& label : labels) {
        at.append(double(label.index));
        texts.append(label.text);
        m_fullNames.insert(label.text, label.whole);
    }
    QStringList old = m_dayAxis->categoriesLabels();
    bool samePlaces = old.size() == texts.size();
    for (qsizetype i = 0; samePlaces && i < old.size(); ++i)
        samePlaces = m_dayAxis->endValue(old.at(i)) == at.at(i);
    if (!samePlaces) {
        for (const QString& label : std::as_const(old))
            m_dayAxis->remove(label);
        for (qsizetype i = 0; i < texts.size(); ++i)
            m_dayAxis->append(texts.at(i), at.at(i));
        return;
    }
    QList<qsizetype> renamed;
    for (qsizetype i = 0; i < old.size(); ++i)
        if (old.at(i) != texts.at(i)) {
            m_dayAxis->replaceLabel(old.at(i), QChar(1) + QString::number(i));
            renamed.append(i);
        }
    for (const qsizetype i : std::as_const(renamed))
        m_dayAxis->replaceLabel(QChar(1) + QString::number(i), texts.at(i));
}

void PerformanceChart::showPeriods(const SalesPeriods& periods, bool hasSales) {
    const Kind kind = periods.unit == SalesPeriods::Unit::Day ? Kind::DayBars : Kind::PeriodLines;
    if (m_kind != kind)
        buildDays(kind);
    setPeriods(periods);
    const PerformanceSeries& current = periods.current;
    const PerformanceSeries& previous = periods.previous;
    const QList<const PerformanceSeries*> parts{&current, &previous};
    if (kind == Kind::DayBars) {
        for (int s = 0; s < 2; ++s)
            setValues(m_bars->barSets().at(s), *parts.at(s), false);
    } else {
        for (int s = 0; s < 2; ++s) {
            // All points at once: the series draws them in one pass.
            QList<QPointF> points;
            points.reserve(parts.at(s)->size());
            for (qsizetype i = 0; i < parts.at(s)->size(); ++i)
                points.append(QPointF(double(i), parts.at(s)->at(i).value));
            if (m_lines.at(s)->points() != points)
                m_lines.at(s)->replace(points);
        }
    }
    // The ranges last, after the points: they are the chart's, not what the points would make of them.
    m_dayAxis->setRange(-0.5, std::max<double>(0.5, double(m_days.size()) - 0.5));
    fitFigureAxis(m_values, parts, Figures::Amounts);
    m_points = {current, previous};
    m_suffixes = {QString(), QStringLiteral(" (previous period)")};
    m_figures = Figures::Amounts;
    m_bottomUp = false;
    setNoSales(!hasSales);
    fitLabels();
}

void PerformanceChart::buildBars(Qt::Orientation orientation, const QStringList& names) {
    clearChart();
    QChart* c = chart();
    const bool horizontal = orientation == Qt::Horizontal;
    m_kind = Kind::Bars;
    m_orientation = orientation;
    auto* set = new QBarSet(c->title());
    m_bars = horizontal ? static_cast<QAbstractBarSeries*>(new QHorizontalBarSeries)
                        : static_cast<QAbstractBarSeries*>(new QBarSeries);
    m_bars->setBarWidth(0.7);
    m_bars->append(set);
    connect(m_bars, &QAbstractBarSeries::hovered, this, [this](bool on, int index, QBarSet*) {
        if (on)
            showTip(0, index);
        else
            QToolTip::hideText();
    });
    auto* categories = new QBarCategoryAxis;
    categories->setTruncateLabels(false); // names are kept short above; "..." alone would say nothing
    categories->append(names.isEmpty() ? QStringList{QString()} : names);
    m_values = figureAxis(m_figures);
    styleAxis(categories);
    styleAxis(m_values);
    c->addSeries(m_bars);
    c->addAxis(categories, horizontal ? Qt::AlignLeft : Qt::AlignBottom);
    c->addAxis(m_values, horizontal ? Qt::AlignBottom : Qt::AlignLeft);
    m_bars->attachAxis(categories);
    m_bars->attachAxis(m_values);
    c->legend()->hide();
    if (horizontal) {
        // The names beside bars across are drawn here, as tall as their text: the axis gives each of its
        // labels a line and a half, and hides every other one where the chart is short.
        categories->setLabelsVisible(false);
        const QFontMetrics metrics(categories->labelsFont());
        int widest = 0;
        for (const QString& name : names) {
            auto* item = new QGraphicsSimpleTextItem(name, c);
            item->setFont(categories->labelsFont());
            item->setBrush(palette::text());
            m_nameItems.append(item);
            widest = std::max(widest, metrics.horizontalAdvance(name));
        }
        c->setMargins(chartMargins + QMargins(widest + namePadding, 0, 0, 0));
        placeNames();
    }
    m_labelAxis = horizontal ? categories : nullptr; // side by side, weekdays and short names fit
}

void PerformanceChart::showBars(const PerformanceSeries& points, Qt::Orientation orientation,
                                const QColor& colour, Figures figures, bool hasSales) {
    const bool horizontal = orientation == Qt::Horizontal;
    QHash<QString, QString> fullNames;
    QStringList names = categoryNames(points, fullNames);
    // Horizontal bars are drawn from the bottom up: the first point goes in last to stand at the top.
    if (horizontal)
        std::reverse(names.begin(), names.end());
    // The same names in the same order keep the chart's bars and axes; other names make them again.
    const bool same =
        m_kind == Kind::Bars && m_orientation == orientation && m_figures == figures && m_names == names;
    m_figures = figures;
    if (!same)
        buildBars(orientation, names);
    m_names = names;
    m_fullNames = fullNames;
    QBarSet* set = m_bars->barSets().at(0);
    if (set->color() != colour)
        set->setColor(colour);
    if (set->borderColor() != colour.darker(130))
        set->setBorderColor(colour.darker(130));
    setValues(set, points, horizontal);
    fitFigureAxis(m_values, {&points}, figures, horizontal ? chart()->plotArea().width() : 0);
    m_points = {points};
    m_suffixes = {QString()};
    m_bottomUp = horizontal;
    setNoSales(!hasSales);
    fitLabels();
}

void PerformanceChart::resizeEvent(QResizeEvent* event) {
    if (m_fitting) {
        QChartView::resizeEvent(event);
        return;
    }
    // QChartView would fit the chart to the view and the labels would then widen it again: every label laid
    // out twice. The chart is sized once here, and the view bounded by the chart as QChartView bounds it.
    QGraphicsView::resizeEvent(event); // NOLINT(bugprone-parent-virtual-call)
    m_wanted = QSize();
    fitLabels();
    setMinimumSize(chart()->minimumSize().toSize().expandedTo(minimumSize()));
    setMaximumSize(maximumSize().boundedTo(chart()->maximumSize().toSize()));
}

void PerformanceChart::fitLabels() {
    if (m_fitting)
        return;
    const QScopedValueRollback fitting(m_fitting, true);
    if (!m_labelAxis || m_kind == Kind::None) {
        m_wanted = QSize();
        applyWantedSize();
        return;
    }
    const QFontMetrics metrics(m_labelAxis->labelsFont());
    // A day label takes its line's height across when upright.
    const int step = metrics.height() + labelGap;
    QSize wanted;
    if (m_labelAxis == m_dayAxis) {
        // The periods share the view's width (what the axes and margins take is the same at any width):
        // each labelled while they fit side by side, then upright, then every second or third day, weekly,
        // monthly (or fewer weeks, months, years); the chart never scrolls sideways.
        const qsizetype count = m_days.size();
        const double perPeriod = (width() - m_around.width()) / double(std::max<qsizetype>(1, count));
        const SalesPeriods periods{m_unit, m_days, m_lasts, {}, {}};
        const int spacings = periodLabelSpacings(m_unit);
        int spacing = 0;
        int angle = 0;
        QList<DayLabel> labels;
        for (; spacing < spacings; ++spacing) {
            labels = periodLabels(periods, spacing);
            int widest = 0;
            for (const DayLabel& label : std::as_const(labels))
                widest = std::max(widest, metrics.horizontalAdvance(label.text));
            const double room = perPeriod * periodsBetweenLabels(m_unit, spacing);
            if (room >= widest + labelGap + 4)
                break;
            if (room >= step) {
                angle = -90;
                break;
            }
        }
        if (spacing == spacings) {
            spacing = spacings - 1;
            angle = -90;
        }
        if (m_daySpacing != spacing || m_dayAxis->categoriesLabels().size() != labels.size()) {
            m_daySpacing = spacing;
            labelDays(labels);
        }
        if (m_dayAxis->labelsAngle() != angle)
            m_dayAxis->setLabelsAngle(angle);
    } else {
        auto* axis = static_cast<QBarCategoryAxis*>(m_labelAxis);
        if (!m_points.isEmpty())
            fitFigureAxis(m_values, {&m_points.first()}, m_figures, chart()->plotArea().width());
        const double around = m_around.height();
        const int nameStep = metrics.height() + nameGap;
        wanted.setHeight(int(std::ceil(around + double(axis->count()) * nameStep)));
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
    // Setting the same rectangle again would still repaint the whole view.
    if (sceneRect() != chart()->geometry())
        setSceneRect(chart()->geometry());
}

bool PerformanceChart::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        for (QGraphicsItem* item : items(help->pos())) {
            QString label;
            if (const auto* text = dynamic_cast<QGraphicsTextItem*>(item))
                label = text->toPlainText();
            else if (const auto* name = dynamic_cast<QGraphicsSimpleTextItem*>(item))
                label = name->text();
            const QString whole = fullNameOf(label);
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
    const PerformanceSeries points = m_points.value(series);
    if (index < 0 || index >= points.size())
        return QString();
    const PerformancePoint& p = points.at(m_bottomUp ? points.size() - 1 - index : index);
    if (m_kind != Kind::Bars)
        return p.label + m_suffixes.value(series) + QStringLiteral(": ") + p.text;
    if (m_figures == Figures::Counts)
        return countTip(p);
    return (p.label.isEmpty() ? QStringLiteral("(no name)") : p.label) + QStringLiteral(": ") + p.text;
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

// Each name right-aligned beside the middle of its bar, the first at the bottom as the axis counts.
void PerformanceChart::placeNames() {
    const QRectF plot = chart()->plotArea();
    const qsizetype count = m_nameItems.size();
    for (qsizetype k = 0; k < count; ++k) {
        QGraphicsSimpleTextItem* item = m_nameItems.at(k);
        const QRectF box = item->boundingRect();
        const double middle = plot.bottom() - (double(k) + 0.5) * plot.height() / double(count);
        item->setPos(std::round(plot.left() - namePadding - box.width()),
                     std::round(middle - box.height() / 2));
    }
}

void PerformanceChart::placeNoSales() {
    const QRectF area = chart()->plotArea();
    const QRectF text = m_noSales->boundingRect();
    m_noSales->setPos(area.center() - text.center());
}

} // namespace orvane
