/*
 * Tests how the sales charts turn a store's figures into axes, bars, lines, labels, tooltips and a
 * saved picture. The helpers at the top build a made-up range of sales, read back what a chart
 * holds or draws, and list what is wrong with its labels; the test class feeds that range to the
 * charts widget and compares the two. Checks on the chart's series and axes can run straight after
 * the range is handed over, while checks on drawn labels first need an exposed window and a few
 * rounds of the event loop. The period sums are checked without any widget, by adding the days
 * again in whole cents. The save test steers its dialog, file and message helpers through static
 * switches, so it sets and clears them around the one save it makes.
 */
#include "ChartLabels.h"
#include "mainwindow/PerformanceChart.h"
#include "mainwindow/PerformanceCharts.h"
#include "mainwindow/SalesPeriods.h"
#include "platform/base/ValueText.h"
#include "platform/widgets/AtomicFile.h"
#include "platform/widgets/MessageBox.h"
#include "platform/widgets/SaveDialogs.h"

#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QDir>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsTextItem>
#include <QHelpEvent>
#include <QHorizontalBarSeries>
#include <QImageReader>
#include <QLegendMarker>
#include <QLineSeries>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>
#include <QValueAxis>
#include <cerrno>

using namespace orvane;
using orvane::test::textOf;

// Lets the unit travel through a QTest data column, which stores its cells as QVariant.
Q_DECLARE_METATYPE(SalesPeriods::Unit)

namespace {

// Takes a zero-terminated u"" literal and copies it into a QString, so the expected texts can hold
// characters beyond ASCII, such as the ellipsis in the menu text.
QString s(const char16_t* text) {
    return QString::fromUtf16(text);
}

// The value is read back from the formatted text instead of being kept as passed in, so text and
// value agree to the cent. Tests can then compare values with exact equality, even for an input
// like 0.1 + 0.03 that has no exact double.
PerformancePoint amount(const QString& label, double value) {
    const QString text = amountText(value);
    return {label, text, textToNumber(text)};
}

// A range of `days` days from 30-01-2021 (or `from`) with sales on every other day, four groups, three
// items; `scale` times the amounts.
StorePerformance sample(int days, bool hasSales = true, QDate from = QDate(2021, 1, 30), double scale = 1) {
    // Both ends of a range count, hence days - 1. The previous period has the same length and ends
    // the day before: for 4 days from 30-01-2021 the range runs to 02-02-2021 and the previous one
    // from 26-01-2021 to 29-01-2021.
    StorePerformance p;
    p.from = from;
    p.to = p.from.addDays(days - 1);
    p.previousFrom = p.from.addDays(-days);
    p.previousTo = p.from.addDays(-1);
    // Fills the three lists in step, so one index means the same place in the range for a day, its
    // sales and the previous period's sales. With scale 1, day 0 gets 10.25, day 1 nothing and day
    // 2 gets 30.75, which makes a shifted or swapped day show up in a comparison.
    for (int i = 0; i < days; ++i) {
        p.days.append(p.from.addDays(i));
        p.salesPerDay.append(
            amount(gridDateText(p.from.addDays(i)), hasSales && i % 2 == 0 ? 10.25 * (i + 1) * scale : 0));
        p.previousSalesPerDay.append(
            amount(gridDateText(p.previousFrom.addDays(i)), hasSales ? 3.5 * scale : 0));
    }
    // Groups and items are listed from the largest down, the order the bar tests start from. The
    // group with an empty name is there to see what the chart writes in its place. Without sales
    // both lists stay empty, while the day and weekday lists keep their full length with zeros.
    if (hasSales) {
        p.salesByGroup = {amount(s(u"Dairy"), 51 * scale), amount(s(u"Drinks"), 50.25 * scale),
                          amount(QString(), 5 * scale), amount(s(u"Others"), 1.5 * scale)};
        p.topItems = {amount(s(u"Milk"), 51 * scale), amount(s(u"Tea"), 50.25 * scale),
                      amount(s(u"Salt"), 5 * scale)};
        if (scale != 1) // other names as well
            p.topItems.append(amount(s(u"Bread"), 2 * scale));
    }
    const QStringList weekdays{s(u"Mon"), s(u"Tue"), s(u"Wed"), s(u"Thu"), s(u"Fri"), s(u"Sat"), s(u"Sun")};
    // The counts repeat 0, 1, 2 from Monday on, whatever dates the range covers. With scale 1 that
    // gives a day with no bill, one with a single bill and one with two, enough to try both the
    // singular and the plural tooltip.
    for (int d = 0; d < 7; ++d) {
        const double bills = hasSales ? (d % 3) * scale : 0;
        p.billsPerWeekday.append({weekdays.at(d), numberToText(bills), bills});
    }
    p.hasSales = hasSales;
    return p;
}

// An amount text in cents, read digit by digit.
qint64 cents(const QString& amount) {
    // Works on a copy because remove() changes the string in place. It relies on exactly two
    // decimals: "3.50" becomes 350, but "3.5" would be read as 35. Text that is not a number gives
    // 0.
    return QString(amount).remove(u'.').toLongLong();
}

// This and the overload below return the same list type, so drawn bars and source points can be
// compared in a single QCOMPARE.
QList<double> values(const QBarSet* set) {
    QList<double> out;
    for (int i = 0; i < set->count(); ++i)
        out.append(set->at(i));
    return out;
}

QList<double> values(const PerformanceSeries& points) {
    QList<double> out;
    for (const PerformancePoint& p : points)
        out.append(p.value);
    return out;
}

// Gives null when the chart has no series or draws lines, since value(0) of an empty list is null
// and the cast fails for a QLineSeries. Callers check the result before using it.
QAbstractBarSeries* barSeries(PerformanceChart* chart) {
    return qobject_cast<QAbstractBarSeries*>(chart->chart()->series().value(0));
}

// Lets the charts lay themselves out (their layouts and the label fitting run from the event loop).
void settle() {
    // One pass is not enough, as handling a layout event can post further events. The fixed number
    // of passes keeps the wait bounded.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
}

// The labels of an axis as the chart draws them: each must be shown, whole, clear of its neighbours and
// within what the view shows or scrolls to. Returns what is wrong, empty when all is well.
QStringList labelProblems(PerformanceChart* chart, const QStringList& labels, Qt::Orientation along) {
    QStringList problems;
    QList<QRectF> drawn;
    for (const QString& label : labels) {
        // Searches the scene for a visible item with exactly this text; if several match, the last
        // one found counts. Should the same label be passed in twice, both find the same item and
        // are reported as overlapping.
        const QGraphicsItem* found = nullptr;
        for (QGraphicsItem* item : chart->scene()->items()) {
            if (item->isVisible() && textOf(item) == label)
                found = item;
        }
        if (!found) {
            problems << s(u"\"%1\" not drawn").arg(label);
            continue;
        }
        // Scene coordinates take in rotation, so upright labels are measured by the box they
        // really cover. The margin of one unit on each side lets rounding at the edge pass.
        const QRectF at = found->sceneBoundingRect();
        if (!chart->sceneRect().adjusted(-1, -1, 1, 1).contains(at))
            problems << s(u"\"%1\" out of reach").arg(label);
        drawn << at;
    }
    // Sorting by the leading edge along the axis puts labels that lie next to each other side by
    // side in the list, so the loop below compares each with the one before it. The numbers in its
    // message are places in this order, not in the list passed in.
    std::sort(drawn.begin(), drawn.end(), [along](const QRectF& a, const QRectF& b) {
        return along == Qt::Horizontal ? a.left() < b.left() : a.top() < b.top();
    });
    // Each box is shrunk by one unit on every side before the test. Boxes that touch, or overlap
    // by less than two units, therefore pass, which allows for the empty rim around the glyphs.
    for (qsizetype i = 1; i < drawn.size(); ++i)
        if (drawn.at(i).adjusted(1, 1, -1, -1).intersects(drawn.at(i - 1).adjusted(1, 1, -1, -1)))
            problems << s(u"labels %1 and %2 overlap").arg(i - 1).arg(i);
    return problems;
}

QStringList pointsOf(const QList<QPointF>& points) {
    QStringList out;
    for (const QPointF& p : points)
        out << s(u"%1,%2").arg(p.x()).arg(p.y());
    return out;
}

// What a chart shows, as text: axes with their labels and ranges, series with their figures, tooltips and
// the whole names behind the labels.
QStringList described(PerformanceChart* chart) {
    QStringList out;
    QChart* c = chart->chart();
    QStringList labels;
    for (QAbstractAxis* axis : c->axes()) {
        out << s(u"axis %1 %2 angle %3")
                   .arg(int(axis->type()))
                   .arg(int(axis->alignment()))
                   .arg(axis->labelsAngle());
        // QCategoryAxis derives from QValueAxis, so it has to be tried first; the other way round,
        // its labels and their positions would be left out of the description.
        if (auto* days = qobject_cast<QCategoryAxis*>(axis)) {
            labels = days->categoriesLabels();
            for (const QString& label : labels)
                out << s(u"  %1 %2..%3").arg(label).arg(days->startValue(label)).arg(days->endValue(label));
            out << s(u"  range %1..%2").arg(days->min()).arg(days->max());
        } else if (auto* values = qobject_cast<QValueAxis*>(axis)) {
            out << s(u"  range %1..%2 step %3 %4")
                       .arg(values->min())
                       .arg(values->max())
                       .arg(values->tickInterval())
                       .arg(values->labelFormat());
        } else if (auto* names = qobject_cast<QBarCategoryAxis*>(axis)) {
            // Replaces the labels of any category axis met earlier, so the names listed further
            // down belong to the last axis that has categories.
            labels = names->categories();
            out << s(u"  %1 range %2..%3").arg(labels.join(u'|'), names->min(), names->max());
        }
    }
    int index = 0;
    for (QAbstractSeries* series : c->series()) {
        out << s(u"series %1 %2 of %3 axes")
                   .arg(int(series->type()))
                   .arg(series->name())
                   .arg(series->attachedAxes().size());
        int points = 0;
        if (auto* bars = qobject_cast<QAbstractBarSeries*>(series)) {
            for (QBarSet* set : bars->barSets()) {
                QStringList figures;
                // QString::number keeps six significant digits by default, which is enough to tell
                // the ranges used here apart and keeps a failed comparison readable.
                for (const double v : values(set))
                    figures << QString::number(v);
                out << s(u"  %1 %2 %3: %4")
                           .arg(set->label(), set->color().name(), set->borderColor().name(),
                                figures.join(u' '));
                // The longest bar set decides how many tooltips are asked for below.
                points = std::max(points, int(set->count()));
            }
        } else if (auto* line = qobject_cast<QLineSeries*>(series)) {
            out << s(u"  %1 %2: %3")
                       .arg(line->pen().color().name())
                       .arg(int(line->pen().style()))
                       .arg(pointsOf(line->points()).join(u' '));
            points = int(line->count());
        }
        for (int i = 0; i < points; ++i)
            out << chart->toolTipOf(index, i);
        ++index;
    }
    for (const QString& label : labels)
        out << s(u"%1 is %2").arg(label, chart->fullNameOf(label));
    out << s(u"legend %1 %2").arg(c->legend()->isVisible()).arg(c->legend()->reverseMarkers());
    // The size the chart asks for is part of the description, so a size left over from an earlier,
    // larger range would count as a difference.
    out << s(u"no sales %1, wanted %2x%3")
               .arg(chart->showsNoSales())
               .arg(chart->wantedSize().width())
               .arg(chart->wantedSize().height());
    return out;
}

} // namespace

// QtTest runs each private slot as a test, and a slot ending in _data supplies the rows for the
// slot of the same name without that ending. Tests that need charts create their own, so no chart
// carries state from one test or row into the next.
class TestPerformanceCharts : public QObject {
    Q_OBJECT

private slots:
    // Four days from 30-01-2021 cross the end of a month, so the expected labels go from 31-Jan to
    // 01-Feb. Nothing here depends on drawing, so the window is not shown.
    void daysUpToTwoMonths_barsBesideThePreviousPeriod() {
        PerformanceCharts charts;
        charts.resize(1000, 700);
        const StorePerformance p = sample(4);
        charts.show(p);
        PerformanceChart* chart = charts.chart(PerformanceCharts::SalesPerDay);
        auto* series = qobject_cast<QBarSeries*>(barSeries(chart));
        QVERIFY(series);
        QCOMPARE(series->count(), 2);
        QCOMPARE(values(series->barSets().at(0)), values(p.salesPerDay));
        QCOMPARE(values(series->barSets().at(1)), values(p.previousSalesPerDay));
        QCOMPARE(series->barSets().at(0)->label(), s(u"This period"));
        QCOMPARE(series->barSets().at(1)->label(), s(u"Previous period"));
        QVERIFY(chart->chart()->legend()->isVisible());
        // The first argument picks the period, the second the day within it. Place 3 of the
        // previous period is 26-01-2021 plus 3 days, and its date, not that of the current day
        // beside it, must be named.
        QCOMPARE(chart->toolTipOf(0, 0), s(u"30-01-2021: 10.25"));
        QCOMPARE(chart->toolTipOf(1, 3), s(u"29-01-2021 (previous period): 3.50"));
        auto* days = qobject_cast<QCategoryAxis*>(chart->chart()->axes(Qt::Horizontal).value(0));
        QVERIFY(days);
        QCOMPARE(days->categoriesLabels(),
                 (QStringList{s(u"30-Jan"), s(u"31-Jan"), s(u"01-Feb"), s(u"02-Feb")}));
        auto* amounts = qobject_cast<QValueAxis*>(chart->chart()->axes(Qt::Vertical).value(0));
        QVERIFY(amounts);
        QCOMPARE(amounts->labelFormat(), s(u"%.2f"));
        QVERIFY(!chart->showsNoSales());
    }

    // Every day keeps its label, whole and readable: side by side while they fit, then upright, and past
    // what the view holds the chart scrolls sideways to them.
    void days_labelledWholeWithoutScrolling_data() {
        // everyDay says whether there are as many labels as days, upright whether they are turned.
        // The two rows of 31 days differ in window size alone, so they show that the choice
        // follows the room there is. The first label tells a day label ("30-Jan") from a month
        // label ("Jan-21").
        QTest::addColumn<int>("days");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("everyDay");
        QTest::addColumn<bool>("upright");
        QTest::addColumn<QString>("firstLabel");
        QTest::newRow("a week") << 7 << QSize(1000, 700) << true << false << s(u"30-Jan");
        QTest::newRow("a month, wide window") << 31 << QSize(1700, 800) << true << true << s(u"30-Jan");
        QTest::newRow("a month, small window") << 31 << QSize(800, 600) << false << true << s(u"30-Jan");
        QTest::newRow("a quarter (lines), by week")
            << 92 << QSize(1000, 700) << false << true << s(u"30-Jan");
        QTest::newRow("two years (lines), by month")
            << 730 << QSize(1000, 700) << false << true << s(u"Jan-21");
    }
    // The days are labelled, whole and clear of each other, every day while they fit and fewer (every
    // second or third day, weekly, monthly) as the range grows; the chart never scrolls sideways.
    void days_labelledWholeWithoutScrolling() {
        QFETCH(int, days);
        QFETCH(QSize, size);
        QFETCH(bool, everyDay);
        QFETCH(bool, upright);
        QFETCH(QString, firstLabel);
        PerformanceCharts charts;
        charts.resize(size);
        // PerformanceCharts has its own show() taking a range, and that hides the inherited one,
        // so the widget's show() must be called by its qualified name. The window has to be
        // exposed before labels are measured, because the layout depends on its real size.
        charts.QWidget::show();
        QVERIFY(QTest::qWaitForWindowExposed(&charts));
        const StorePerformance p = sample(days);
        charts.show(p);
        settle();
        PerformanceChart* chart = charts.chart(PerformanceCharts::SalesPerDay);
        auto* axis = qobject_cast<QCategoryAxis*>(chart->chart()->axes(Qt::Horizontal).value(0));
        QVERIFY(axis);
        const QStringList labels = axis->categoriesLabels();
        // Compares two booleans, so a row that expects fewer labels also fails when every day gets
        // one.
        QCOMPARE(labels.size() == days, everyDay);
        // Keeps the checks below from passing on a nearly empty axis, and makes the access to the
        // second label valid.
        QVERIFY(labels.size() >= 4);
        QCOMPARE(labels.first(), firstLabel);
        QCOMPARE(axis->labelsAngle() != 0, upright);
        // A maximum of 0 means the scroll bar has no way to go, so the whole chart fits the width.
        QCOMPARE(chart->horizontalScrollBar()->maximum(), 0);
        const QStringList problems = labelProblems(chart, labels, Qt::Horizontal);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(s(u"; "))));
        // A label on the axis must lead back to a full name, whatever short form it is drawn in.
        QVERIFY(!chart->fullNameOf(labels.at(1)).isEmpty());
    }

    // Ten groups and "Others", one of a long name: each bar has its name beside it; the long one is cut
    // short, and hovering it (bar or label) tells the whole name.
    void salesByGroup_everyBarNamed() {
        PerformanceCharts charts;
        charts.resize(800, 520);
        charts.QWidget::show();
        QVERIFY(QTest::qWaitForWindowExposed(&charts));
        StorePerformance p = sample(7);
        const QString longName = s(u"Fresh Fruit and Vegetables from Local Farms");
        // The groups run from 90 for the long name through 85, 80 and so on to 45, then 2 for
        // "Others": 1 + 9 + 1 = 11 bars, with the long name the largest.
        p.salesByGroup = {amount(longName, 90)};
        for (int g = 1; g < 10; ++g)
            p.salesByGroup.append(amount(s(u"Group %1").arg(g), 90 - 5 * g));
        p.salesByGroup.append(amount(s(u"Others"), 2));
        charts.show(p);
        settle();
        PerformanceChart* chart = charts.chart(PerformanceCharts::SalesByGroup);
        auto* groups = qobject_cast<QBarCategoryAxis*>(chart->chart()->axes(Qt::Vertical).value(0));
        QVERIFY(groups);
        const QStringList names = groups->categories();
        QCOMPARE(names.size(), 11);
        const QString& shortName = names.last(); // the largest stands at the top
        // The long name must end in the single ellipsis character U+2026, not in three dots.
        QVERIFY(shortName.size() < longName.size() && shortName.endsWith(QChar(0x2026)));
        QCOMPARE(chart->fullNameOf(shortName), longName);
        // Places count from the bottom bar, so the largest of 11 bars is number 10.
        QCOMPARE(chart->toolTipOf(0, 10), longName + s(u": 90.00"));
        const QStringList problems = labelProblems(chart, names, Qt::Vertical);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(s(u"; "))));
        for (QGraphicsItem* item : chart->scene()->items()) {
            if (!item->isVisible() || textOf(item) != shortName)
                continue;
            // The event goes to the viewport, so the label's centre is turned from scene into
            // viewport coordinates; the global position is what the tooltip is placed by. Hiding
            // the text afterwards keeps it from satisfying the check for a later item.
            const QPoint at = chart->mapFromScene(item->sceneBoundingRect().center());
            QHelpEvent help(QEvent::ToolTip, at, chart->viewport()->mapToGlobal(at));
            QApplication::sendEvent(chart->viewport(), &help);
            QCOMPARE(QToolTip::text(), longName);
            QToolTip::hideText();
        }
    }

    void valueAxes_everyLabelWhole_data() {
        // The busiest of the seven days is the last, with 10.25 * 7 = 71.75 before scaling. That
        // makes 28700.00, 430500.00 and 6457500.00 in the three rows, so the labels grow longer
        // from row to row.
        QTest::addColumn<double>("scale");
        QTest::addColumn<QSize>("size");
        QTest::newRow("ten thousands, small") << 400.0 << QSize(800, 520);
        QTest::newRow("hundred thousands, small") << 6000.0 << QSize(800, 520);
        QTest::newRow("millions, wide") << 90000.0 << QSize(1500, 700);
    }
    // Large amounts: every label of every value axis drawn whole (read "1000…" an owner takes 10000.00
    // for a tenth of it) and clear of its neighbours.
    void valueAxes_everyLabelWhole() {
        QFETCH(double, scale);
        QFETCH(QSize, size);
        PerformanceCharts charts;
        charts.resize(size);
        charts.QWidget::show();
        QVERIFY(QTest::qWaitForWindowExposed(&charts));
        charts.show(sample(7, true, QDate(2021, 1, 30), scale));
        settle();
        for (const auto which : {PerformanceCharts::SalesPerDay, PerformanceCharts::SalesByGroup,
                                 PerformanceCharts::TopItems, PerformanceCharts::BillsPerWeekday}) {
            PerformanceChart* chart = charts.chart(which);
            for (QAbstractAxis* one : chart->chart()->axes()) {
                auto* axis = qobject_cast<QValueAxis*>(one);
                // A QCategoryAxis also passes the cast to QValueAxis, but it draws its categories
                // and not numbers at each step, so it is left out here.
                if (!axis || qobject_cast<QCategoryAxis*>(one))
                    continue;
                QStringList labels;
                // Rebuilds the labels from the axis itself, one per tick and in its own printf
                // format. The half step added to the end keeps the label at the maximum even when
                // repeated adding of doubles lands slightly above it. The loop needs a tick
                // interval above zero to end.
                for (double v = axis->min(); v <= axis->max() + axis->tickInterval() / 2;
                     v += axis->tickInterval())
                    labels << QString::asprintf(qPrintable(axis->labelFormat()), v);
                // Without this an axis with no labels would pass, since there would be nothing to
                // find wrong.
                QVERIFY(labels.size() >= 2);
                const QStringList problems = labelProblems(chart, labels, axis->orientation());
                QVERIFY2(problems.isEmpty(),
                         qPrintable(chart->chart()->title() + s(u": ") + problems.join(s(u"; "))));
            }
        }
    }

    void salesPeriods_dayByDayOrSummedToTheCent_data() {
        // 30-01-2021 is a Saturday, so the first week holds two days. For 63 days that leaves 61:
        // eight whole weeks and five days, 1 + 8 + 1 = 10 points. Two years would need 105 weeks,
        // more than 62, so they go by month: January 2021 to January 2023 is 25. Ten years would
        // be 121 months, so they go by year, 2021 to 2031, which is 11.
        QTest::addColumn<int>("days");
        QTest::addColumn<SalesPeriods::Unit>("unit");
        QTest::addColumn<int>("points");
        QTest::addColumn<QString>("firstDays"); // what the first point's tooltip names
        QTest::newRow("62 days, day by day") << 62 << SalesPeriods::Unit::Day << 62 << s(u"30-01-2021");
        QTest::newRow("63 days, by week")
            << 63 << SalesPeriods::Unit::Week << 10 << s(u"30-01-2021 to 31-01-2021");
        QTest::newRow("a year, by week")
            << 365 << SalesPeriods::Unit::Week << 53 << s(u"30-01-2021 to 31-01-2021");
        QTest::newRow("two years, by month")
            << 730 << SalesPeriods::Unit::Month << 25 << s(u"30-01-2021 to 31-01-2021");
        QTest::newRow("ten years, by year")
            << 3653 << SalesPeriods::Unit::Year << 11 << s(u"30-01-2021 to 31-12-2021");
    }
    // Up to 62 days the chart shows each day; past that it sums them by week (Monday to Sunday), month or
    // year, the finest that gives at most 62 points, and a period's sales are its days' sales added to the
    // cent, the previous period's over the days at the same places.
    void salesPeriods_dayByDayOrSummedToTheCent() {
        QFETCH(int, days);
        QFETCH(SalesPeriods::Unit, unit);
        QFETCH(int, points);
        QFETCH(QString, firstDays);
        StorePerformance p = sample(days);
        // Cents that a sum of doubles would not keep.
        for (qsizetype i = 0; i < p.days.size(); i += 3)
            p.salesPerDay[i] = amount(p.salesPerDay.at(i).label, 0.1 + 0.01 * double(i % 10));
        const SalesPeriods periods = salesPeriods(p);
        QCOMPARE(periods.unit, unit);
        QCOMPARE(periods.current.size(), points);
        QCOMPARE(periods.previous.size(), points);
        QCOMPARE(periods.firsts.size(), points);
        QCOMPARE(periods.lasts.size(), points);
        QCOMPARE(periods.current.first().label, firstDays);
        // d walks once through all days and, at the top of the loop, stands on the first day no
        // period has covered yet. Checking that day against the period's first date, and the last
        // day read against its last date, shows that the periods leave no gap and do not overlap.
        qsizetype d = 0;
        for (qsizetype k = 0; k < points; ++k) {
            const QDate first = periods.firsts.at(k);
            const QDate last = periods.lasts.at(k);
            QCOMPARE(first, p.days.at(d));
            // The first period starts where the range starts, which may be in the middle of a
            // week, month or year, so the calendar boundary is asked for from the second period
            // on.
            if (k > 0 && unit == SalesPeriods::Unit::Week)
                QCOMPARE(first.dayOfWeek(), 1);
            // Goes by the declared order of the units and covers years as well, because a year
            // also begins on the first of a month.
            if (k > 0 && unit >= SalesPeriods::Unit::Month)
                QCOMPARE(first.day(), 1);
            if (k > 0 && unit == SalesPeriods::Unit::Year)
                QCOMPARE(first.month(), 1);
            // Whole cents add up exactly, which makes these sums an independent measure for the
            // texts the periods carry.
            qint64 current = 0;
            qint64 previous = 0;
            // Kept because the loop moves d on, while the label of the previous period needs both
            // the first and the last place of this one.
            const qsizetype start = d;
            for (; d < p.days.size() && p.days.at(d) <= last; ++d) {
                current += cents(p.salesPerDay.at(d).text);
                previous += cents(p.previousSalesPerDay.at(d).text);
            }
            QCOMPARE(p.days.at(d - 1), last);
            QCOMPARE(cents(periods.current.at(k).text), current);
            QCOMPARE(cents(periods.previous.at(k).text), previous);
            QCOMPARE(periods.current.at(k).value, textToNumber(periods.current.at(k).text));
            // The previous period is cut at the same places, not at its own calendar weeks or
            // months. For 63 days it starts on 28-11-2020, so the first point, places 0 and 1, is
            // labelled "28-11-2020 to 29-11-2020". A point of a single day carries just that date.
            const QDate previousFirst = p.previousFrom.addDays(start);
            const QDate previousLast = p.previousFrom.addDays(d - 1);
            QCOMPARE(periods.previous.at(k).label,
                     previousFirst == previousLast
                         ? gridDateText(previousFirst)
                         : gridDateText(previousFirst) + s(u" to ") + gridDateText(previousLast));
        }
        // All days must be used up; otherwise sales at the end of the range would be missing from
        // the chart.
        QCOMPARE(d, p.days.size());
    }

    // Past two months the chart draws the weeks (or months, years) as lines, one point each.
    void daysPastTwoMonths_linesOfWeeksOrMonths_data() {
        QTest::addColumn<int>("days");
        QTest::addColumn<QString>("title");
        // Built from the constant, so the row stays on the first length past the bars if the limit
        // is moved; its name and title hold for a limit of 62.
        QTest::newRow("63 days") << PerformanceChart::longestBarRange + 1 << s(u"Sales per week");
        QTest::newRow("two years") << 730 << s(u"Sales per month");
    }
    void daysPastTwoMonths_linesOfWeeksOrMonths() {
        QFETCH(int, days);
        QFETCH(QString, title);
        PerformanceCharts charts;
        const StorePerformance p = sample(days);
        const SalesPeriods periods = salesPeriods(p);
        charts.show(p);
        const QList<QAbstractSeries*> series =
            charts.chart(PerformanceCharts::SalesPerDay)->chart()->series();
        QCOMPARE(series.size(), 2);
        for (QAbstractSeries* one : series) {
            auto* line = qobject_cast<QLineSeries*>(one);
            QVERIFY(line);
            // Pairs each line with its figures by name, so the test does not depend on the order
            // in which the two lines were added.
            const PerformanceSeries& expected =
                line->name() == s(u"This period") ? periods.current : periods.previous;
            QVERIFY(expected.size() <= SalesPeriods::mostPoints);
            QCOMPARE(line->count(), int(expected.size()));
            for (int i = 0; i < line->count(); ++i)
                QCOMPARE(line->at(i).y(), expected.at(i).value);
        }
        const QList<QLegendMarker*> markers =
            charts.chart(PerformanceCharts::SalesPerDay)->chart()->legend()->markers();
        QCOMPARE(markers.size(), 2);
        // With 63 days the second point is the week 01-02-2021 to 07-02-2021. Its days with sales
        // are 30.75, 51.25, 71.75 and 92.25, so the tooltip ends in 246.00.
        QCOMPARE(charts.chart(PerformanceCharts::SalesPerDay)->toolTipOf(0, 1),
                 periods.current.at(1).label + s(u": ") + periods.current.at(1).text);
        QCOMPARE(charts.chart(PerformanceCharts::SalesPerDay)->chart()->title(), title);
        // The same charts then get a range 40 days shorter. 63 days become 23, which go back to
        // daily bars and must change the title; 730 become 690, which are still summed by month
        // and must keep it.
        charts.show(sample(days - 40));
        QCOMPARE(charts.chart(PerformanceCharts::SalesPerDay)->chart()->title(),
                 days - 40 <= PerformanceChart::longestBarRange ? s(u"Sales per day") : title);
    }

    void groupsAndItems_horizontalBarsLargestOnTop() {
        PerformanceCharts charts;
        const StorePerformance p = sample(4);
        charts.show(p);
        for (const auto& [which, points] : {std::pair{PerformanceCharts::SalesByGroup, p.salesByGroup},
                                            std::pair{PerformanceCharts::TopItems, p.topItems}}) {
            PerformanceChart* chart = charts.chart(which);
            auto* series = qobject_cast<QHorizontalBarSeries*>(barSeries(chart));
            QVERIFY(series);
            QList<double> expected = values(points);
            std::reverse(expected.begin(), expected.end()); // drawn from the bottom up
            QCOMPARE(values(series->barSets().at(0)), expected);
            // The bars run from the smallest up, so the first point of the source is the last bar:
            // number 3 of the four groups ("Dairy: 51.00") and number 2 of the three items ("Milk:
            // 51.00").
            QCOMPARE(chart->toolTipOf(0, int(points.size()) - 1),
                     points.first().label + s(u": ") + points.first().text);
        }
        auto* groups = qobject_cast<QBarCategoryAxis*>(
            charts.chart(PerformanceCharts::SalesByGroup)->chart()->axes(Qt::Vertical).value(0));
        QVERIFY(groups);
        QCOMPARE(groups->categories(),
                 (QStringList{s(u"Others"), s(u"(no name)"), s(u"Drinks"), s(u"Dairy")}));
    }

    void billsPerWeekday_countsMondayFirst() {
        PerformanceCharts charts;
        const StorePerformance p = sample(4);
        charts.show(p);
        PerformanceChart* chart = charts.chart(PerformanceCharts::BillsPerWeekday);
        auto* series = qobject_cast<QBarSeries*>(barSeries(chart));
        QVERIFY(series);
        // The expected bars are 0, 1, 2, 0, 1, 2, 0 from Monday to Sunday; days without bills keep
        // their place, or the later bars would stand under the wrong weekday.
        QCOMPARE(values(series->barSets().at(0)), values(p.billsPerWeekday));
        QCOMPARE(chart->toolTipOf(0, 1), s(u"Tue: 1 bill"));
        QCOMPARE(chart->toolTipOf(0, 2), s(u"Wed: 2 bills"));
        auto* counts = qobject_cast<QValueAxis*>(chart->chart()->axes(Qt::Vertical).value(0));
        QCOMPARE(counts->labelFormat(), s(u"%.0f"));
    }

    // Charts that showed one range show another exactly as new charts show it: no label, figure, tooltip
    // or range of the earlier one stays.
    void showAnotherRange_sameAsNewCharts_data() {
        // later is how many days after 30-01-2021 the second range starts. In the first row both
        // ranges cover the months January 2021 to January 2023, but the first point shrinks from
        // two days to one, so a stale tooltip shows even where the month labels agree.
        QTest::addColumn<int>("firstDays");
        QTest::addColumn<int>("days");
        QTest::addColumn<int>("later");
        QTest::addColumn<bool>("hasSales");
        QTest::newRow("two years, then a day later") << 730 << 730 << 1 << true;
        QTest::newRow("two years, then a year later") << 730 << 730 << 365 << true;
        QTest::newRow("two years, then a quarter") << 730 << 92 << 30 << true;
        QTest::newRow("a quarter, then two years") << 92 << 730 << 0 << true;
        QTest::newRow("a month, then a week") << 31 << 7 << 3 << true;
        QTest::newRow("a week, then a quarter (bars to lines)") << 7 << 92 << 0 << true;
        QTest::newRow("a quarter, then a month (lines to bars)") << 92 << 31 << 0 << true;
        QTest::newRow("a month, then the next without sales") << 31 << 31 << 31 << false;
        QTest::newRow("the same range again") << 31 << 31 << 0 << true;
    }
    void showAnotherRange_sameAsNewCharts() {
        QFETCH(int, firstDays);
        QFETCH(int, days);
        QFETCH(int, later);
        QFETCH(bool, hasSales);
        const QDate from(2021, 1, 30);
        // One widget goes through both ranges, the other sees just the second and serves as the
        // measure. Both get the same size and are exposed, since the labels that fit depend on the
        // room.
        PerformanceCharts shown;
        PerformanceCharts fresh;
        for (PerformanceCharts* charts : {&shown, &fresh}) {
            charts->resize(900, 600);
            charts->QWidget::show();
            QVERIFY(QTest::qWaitForWindowExposed(charts));
        }
        // The first range is laid out completely before the second arrives; without settling here,
        // its labels might not yet exist and nothing could be left behind.
        shown.show(sample(firstDays));
        settle();
        // The factor 7.5 changes the amounts and adds a fourth item, so even the row with the same
        // dates brings new figures and one more bar.
        const StorePerformance next = sample(days, hasSales, from.addDays(later), 7.5);
        shown.show(next);
        fresh.show(next);
        settle();
        for (int c = 0; c < 4; ++c) {
            const QStringList got = described(shown.chart(PerformanceCharts::Chart(c)));
            const QStringList expected = described(fresh.chart(PerformanceCharts::Chart(c)));
            // Compares line by line up to the longer list. value() gives an empty string past the
            // end, so a missing or extra line fails the comparison instead of reading out of
            // range, and the message shows the first line that differs.
            for (qsizetype i = 0; i < std::max(got.size(), expected.size()); ++i)
                QCOMPARE(got.value(i), expected.value(i));
        }
        auto* axis = qobject_cast<QCategoryAxis*>(
            shown.chart(PerformanceCharts::SalesPerDay)->chart()->axes(Qt::Horizontal).value(0));
        auto* freshAxis = qobject_cast<QCategoryAxis*>(
            fresh.chart(PerformanceCharts::SalesPerDay)->chart()->axes(Qt::Horizontal).value(0));
        QVERIFY(axis && freshAxis);
        QCOMPARE(axis->categoriesLabels(), freshAxis->categoriesLabels());
        for (const QString& label : axis->categoriesLabels())
            QCOMPARE(axis->endValue(label), freshAxis->endValue(label));
        // Points stand at 0, 1, 2 and so on with half a step of room on either side, so n points
        // end at n - 0.5: 25 months give 24.5, a week of days 6.5.
        QCOMPARE(axis->max(), double(salesPeriods(next).firsts.size()) - 0.5);
    }

    void noSales_axesStayAndEveryChartSaysSo() {
        PerformanceCharts charts;
        charts.resize(800, 600);
        charts.show(sample(4));
        // The range with sales comes first, so the charts have to switch over to the notice and
        // still keep both axes, not merely start out that way.
        charts.show(sample(3, false));
        for (int c = 0; c < 4; ++c) {
            PerformanceChart* chart = charts.chart(PerformanceCharts::Chart(c));
            QVERIFY(chart->showsNoSales());
            QCOMPARE(chart->chart()->axes().size(), 2);
        }
    }

    void savePicture_onePngAtTwiceTheResolution() {
        QTemporaryDir dir;
        PerformanceCharts charts;
        charts.resize(640, 480);
        charts.show(sample(4));
        QCOMPARE(charts.saveAction()->text(), s(u"Save as picture…"));
        const QString path = dir.filePath(QStringLiteral("charts.png"));
        QVERIFY(charts.savePicture(path));
        QImageReader reader(path);
        QCOMPARE(reader.format(), QByteArray("png"));
        // The widget's size is in logical pixels, so the screen's own ratio is part of the factor:
        // at ratio 1 the picture is 1280 x 960, at 1.5 it is 1920 x 1440.
        const qreal scale = charts.devicePixelRatioF() * 2;
        QCOMPARE(reader.size(), QSize(qRound(640 * scale), qRound(480 * scale)));

        // A folder that does not exist must make the save return false.
        QVERIFY(!charts.savePicture(dir.filePath(QStringLiteral("no-such-folder/charts.png"))));
    }

    // "Save as picture…" asks where through the dialog seam; a failing write, flush or rename is told with
    // the file's name and the reason, and an earlier picture of that name stays as it was.
    void saveAsPicture_replacesTheFileWholeOrNotAtAll_data() {
        // The error is the system error code the chosen stage is made to fail with; the same
        // number later gives the reason expected in the message.
        QTest::addColumn<AtomicFile::Stage>("stage");
        QTest::addColumn<int>("error");
        QTest::newRow("saved") << AtomicFile::Stage::None << 0;
        QTest::newRow("disk full part way") << AtomicFile::Stage::Write << ENOSPC;
        QTest::newRow("flush to disk fails") << AtomicFile::Stage::Flush << EIO;
        QTest::newRow("rename fails") << AtomicFile::Stage::Rename << EACCES;
    }
    void saveAsPicture_replacesTheFileWholeOrNotAtAll() {
        QFETCH(AtomicFile::Stage, stage);
        QFETCH(int, error);
        MessageBox::setRecording(true);
        // Empties the record, so the count further down covers the messages of this row alone.
        MessageBox::takeRecorded();
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("charts.png"));
        // Puts a file with known content at the target, so the test can tell a replaced file from
        // an untouched one. It is closed before the save, and the same object is opened again at
        // the end to read the content back.
        QFile earlier(path);
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write("an earlier picture");
        earlier.close();
        PerformanceCharts charts;
        charts.resize(320, 240);
        charts.show(sample(4));
        SaveDialogs::setAnswersForTests({dir.filePath(QStringLiteral("charts"))}); // the ending is added
        // The failure is set up right before the save and switched off right after it, so that no
        // other write is hit. The save must therefore be finished when trigger() returns, which is
        // also when the messages are read.
        AtomicFile::failForTests(stage, error, 100);
        charts.saveAction()->trigger();
        AtomicFile::failForTests(AtomicFile::Stage::None, 0);
        const auto shown = MessageBox::takeRecorded();
        // Hidden files are listed too, so a temporary file left behind by a failed save would show
        // up here. In every row exactly one file, under the final name, may remain.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{s(u"charts.png")});
        if (stage == AtomicFile::Stage::None) {
            QVERIFY(shown.isEmpty());
            QCOMPARE(QImageReader(path).format(), QByteArray("png"));
            return;
        }
        QCOMPARE(shown.size(), 1);
        // The path is expected in the platform's own notation and the reason in the system's
        // wording for the code, which is why both are built here and not written out.
        QVERIFY2(shown.first().text.contains(QDir::toNativeSeparators(path)) &&
                     shown.first().text.contains(qt_error_string(error)),
                 qPrintable(shown.first().text));
        // Reads the target once more after the failed save: it must hold the earlier content byte
        // for byte, with no part of the new picture.
        QVERIFY(earlier.open(QIODevice::ReadOnly));
        QCOMPARE(earlier.readAll(), QByteArray("an earlier picture"));
    }
};

// Creates the application object that widgets need and runs the slots. The .moc include after it
// is required because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestPerformanceCharts)
#include "tst_performancecharts.moc"
