/*
 * Drives the signed-in window over a small fixed store and checks that the panel behind side bar
 * entry 9 draws and prints the figures the view computes for the same dates. A new store is filled
 * before each test, which opens a window and clicks its way to the panel. The fixture's list of
 * load names is cleared just before the click under test, so it then tells which loads that click
 * ran and in what order. The expected figures are computed afresh from the same database, and long
 * ranges are also added up independently through the Date Wise Sales rows.
 */
#include "../views/OrderLines.h"
#include "SignedInWindow.h"
#include "TestDatabase.h"
#include "mainwindow/PerformanceChart.h"
#include "mainwindow/PerformanceCharts.h"
#include "mainwindow/frmAccounts.h"
#include "mainwindow/panels/StorePerformancePanel.h"
#include "platform/base/Clock.h"
#include "platform/widgets/DatePicker.h"
#include "platform/widgets/FlatButton.h"
#include "platform/widgets/MessageBox.h"
#include "platform/widgets/Twips.h"
#include "startup/Settings.h"
#include "views/DateWiseSalesView.h"

#include <QBarSet>
#include <QHorizontalBarSeries>
#include <QLabel>
#include <QLineSeries>
#include <QTest>

using namespace orvane;

namespace {

StorePerformancePanel* storePerformance(const frmAccounts& window) {
    // The cast is unchecked, so entry 9 must hold a StorePerformancePanel.
    return static_cast<StorePerformancePanel*>(window.panelOf(9));
}

} // namespace
using orvane::test::addLines;
using orvane::test::day;
using orvane::test::OrderLine;

namespace {

QString s(const char16_t* text) {
    return QString::fromUtf16(text);
}

QList<double> values(const QBarSet* set) {
    QList<double> out;
    for (int i = 0; i < set->count(); ++i)
        out.append(set->at(i));
    return out;
}

// With bottomUp the order is turned round, since a horizontal bar chart places its first category
// at the bottom: 30, 20, 10 in the view is 10, 20, 30 in the bar set.
QList<double> values(const PerformanceSeries& points, bool bottomUp = false) {
    QList<double> out;
    for (const PerformancePoint& p : points)
        out.append(p.value);
    if (bottomUp)
        std::reverse(out.begin(), out.end());
    return out;
}

// Looks only at the chart's first series, and gives null when there is none, when it is not a bar
// series or when it has no set of that index.
QBarSet* firstSet(PerformanceChart* chart, int set = 0) {
    auto* series = qobject_cast<QAbstractBarSeries*>(chart->chart()->series().value(0));
    return series ? series->barSets().value(set) : nullptr;
}

// An amount text in cents, read digit by digit.
qint64 cents(const QString& amount) {
    // Dropping the point turns "4.25" into 425, which relies on two decimals in every text; whole
    // cents add up without floating-point rounding.
    return QString(amount).remove(u'.').toLongLong();
}

// Each chart of the panel shows exactly the view's figures for the same range; a week's or a month's
// sales are what Date Wise Sales adds up for its days.
void compareCharts(StorePerformancePanel& panel, const StorePerformance& expected, Database& db) {
    // A failed QCOMPARE or QVERIFY in here leaves only this function; the calling test carries on
    // with its next line.
    PerformanceCharts& charts = *panel.charts();
    PerformanceChart* days = charts.chart(PerformanceCharts::SalesPerDay);
    // Up to longestBarRange days the chart has a bar for each day, with this period in set 0 and
    // the previous one in set 1. Longer ranges are drawn as lines over grouped days.
    if (expected.days.size() <= PerformanceChart::longestBarRange) {
        QCOMPARE(values(firstSet(days, 0)), values(expected.salesPerDay));
        QCOMPARE(values(firstSet(days, 1)), values(expected.previousSalesPerDay));
    } else {
        const SalesPeriods periods = salesPeriods(expected);
        QVERIFY(periods.unit != SalesPeriods::Unit::Day);
        QVERIFY(periods.current.size() <= SalesPeriods::mostPoints);
        for (qsizetype k = 0; k < periods.current.size(); ++k) {
            // Adds the daily amounts from the first to the last day of the point, so a day left
            // out or counted twice where two points meet shows up here.
            qint64 sum = 0;
            for (const QStringList& row :
                 DateWiseSalesView(db).rows(periods.firsts.at(k), periods.lasts.at(k)))
                sum += cents(row.at(3));
            QCOMPARE(cents(periods.current.at(k).text), sum);
        }
        // Lines are told apart by name rather than by position; one not called "This period" is
        // held against the previous points.
        for (QAbstractSeries* one : days->chart()->series()) {
            auto* line = qobject_cast<QLineSeries*>(one);
            const PerformanceSeries& points =
                line->name() == s(u"This period") ? periods.current : periods.previous;
            QList<double> ys;
            for (const QPointF& p : line->points())
                ys.append(p.y());
            QCOMPARE(ys, values(points));
        }
    }
    // Groups and top items are compared in reverse, while the weekday chart below keeps the view's
    // order.
    QCOMPARE(values(firstSet(charts.chart(PerformanceCharts::SalesByGroup))),
             values(expected.salesByGroup, true));
    QCOMPARE(values(firstSet(charts.chart(PerformanceCharts::TopItems))), values(expected.topItems, true));
    QCOMPARE(values(firstSet(charts.chart(PerformanceCharts::BillsPerWeekday))),
             values(expected.billsPerWeekday));
    QCOMPARE(panel.figureValue(StorePerformancePanel::TotalSales)->text(), expected.totalSales.text);
    QCOMPARE(panel.figureValue(StorePerformancePanel::Bills)->text(), expected.bills.text);
    QCOMPARE(panel.figureValue(StorePerformancePanel::AverageBill)->text(), expected.averageBill.text);
    QCOMPARE(panel.figureValue(StorePerformancePanel::ItemsSold)->text(), expected.itemsSold.text);
    QVERIFY(panel.figureChange(StorePerformancePanel::TotalSales)
                ->text()
                .startsWith(expected.totalSales.changeText));
}

QList<OrderLine> sampleLines() {
    QList<OrderLine> lines;
    // Fifteen groups over May 2026, one bill a day; the previous days of April sell less.
    for (int d = 1; d <= 14; ++d) {
        // Padding to two digits gives "Group 01" to "Group 14", so sorting by text matches sorting
        // by number.
        const QString g = QStringLiteral("Group %1").arg(d, 2, 10, QLatin1Char('0'));
        lines.append(OrderLine{.date = day(2026, 5, d),
                               .vchNo = 100 + d,
                               .name = s(u"Ann"),
                               .item = QString(QStringLiteral("Item ") + g),
                               .group = g,
                               .qty = d,
                               .amount = 10.5 * d});
        // Counts back from 30 April: d = 1 falls on the 29th and d = 14 on the 16th.
        lines.append(OrderLine{.date = day(2026, 4, 30).addDays(-d),
                               .vchNo = d,
                               .name = s(u"Bob"),
                               .item = s(u"Tea"),
                               .group = s(u"Drinks"),
                               .qty = 1,
                               .amount = 4.25});
    }
    // A second bill on 14 May, beside number 114 with its amount of 147. Its item and group differ
    // from April's only in case.
    lines.append(OrderLine{.date = day(2026, 5, 14),
                           .vchNo = 200,
                           .name = s(u"Cy"),
                           .item = s(u"tea"),
                           .group = s(u"DRINKS"),
                           .qty = 2,
                           .amount = 9});
    return lines;
}

} // namespace

class TestStorePerformancePanel : public QObject {
    Q_OBJECT

    test::MainWindowFixture m;

    std::unique_ptr<frmAccounts> openWindow() { return m.openWindow(); }

private slots:
    void initTestCase() { m.start(); }
    void init() {
        m.newStore();
        addLines(m.store->db(), sampleLines());
    }
    void cleanup() {
        m.endStore();
        // Empties the recorded messages so that one test's boxes cannot reach the next test's
        // check.
        MessageBox::takeRecorded();
    }

    void sideBar_opensThePanelWhereFra1Stands() {
        auto window = openWindow();
        // Entry 1 is opened first to have its panel's geometry to compare with.
        QTest::mouseClick(window->cmdSideBar[1], Qt::LeftButton);
        const QRect fra1 = window->panelOf(1)->geometry();
        m.ran.clear();
        QTest::mouseClick(window->cmdSideBar[9], Qt::LeftButton);
        QCOMPARE(m.ran, QStringList{s(u"GetLoadPerformance")});
        QCOMPARE(window->selectedEntry(), 9);
        QFrame* panel = window->panelOf(9);
        QCOMPARE(panel, static_cast<QFrame*>(storePerformance(*window)));
        QVERIFY(panel->isVisible());
        QCOMPARE(panel->geometry(), fra1);
        QCOMPARE(panel->palette().color(QPalette::Window), QColor(0xEE, 0xF7, 0xFB));
        // Entries without a panel are passed over; no other panel may stay visible.
        for (int i = 0; i < 13; ++i)
            if (QFrame* other = window->panelOf(i); other && other != panel)
                QVERIFY2(!other->isVisible(), qPrintable(other->objectName()));
        // Behind the side bar and the date bar, as fra1 is.
        QVERIFY(window->canvas()->children().indexOf(panel) <
                window->canvas()->children().indexOf(window->Frame3));
        // Today is 14-05-2026 in both pickers.
        compareCharts(*storePerformance(*window),
                      StorePerformanceView(m.store->db()).compute(day(2026, 5, 14), day(2026, 5, 14)),
                      m.store->db());
        QVERIFY(MessageBox::takeRecorded().isEmpty());
    }

    // The ranges cover 14, 9, 120 and 730 days, then a week in June, after the last sample line of
    // 14 May.
    void ok_recomputesForTheDateBarsRange_data() {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::newRow("two weeks, bars") << day(2026, 5, 1) << day(2026, 5, 14);
        QTest::newRow("across a month end") << day(2026, 4, 25) << day(2026, 5, 3);
        QTest::newRow("four months, by week") << day(2026, 2, 1) << day(2026, 5, 31);
        QTest::newRow("two years, by month") << day(2024, 6, 1) << day(2026, 5, 31);
        QTest::newRow("no sales") << day(2026, 6, 1) << day(2026, 6, 7);
    }
    void ok_recomputesForTheDateBarsRange() {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        auto window = openWindow();
        QTest::mouseClick(window->cmdSideBar[9], Qt::LeftButton);
        window->dtpFromDate->setDate(from);
        window->dtpToDate->setDate(to);
        // Cleared after the dates are set, so that only what OK runs is counted.
        m.ran.clear();
        QTest::mouseClick(window->cmdOK, Qt::LeftButton);
        QCOMPARE(m.ran, QStringList{s(u"GetLoadPerformance")});
        const StorePerformance expected = StorePerformanceView(m.store->db()).compute(from, to);
        compareCharts(*storePerformance(*window), expected, m.store->db());
        // All four charts must agree with the view on whether the range has sales.
        for (int c = 0; c < 4; ++c)
            QCOMPARE(storePerformance(*window)->charts()->chart(PerformanceCharts::Chart(c))->showsNoSales(),
                     !expected.hasSales);
    }

    void refresh_downloadsOrdersThenRecomputes() {
        auto window = openWindow();
        QTest::mouseClick(window->cmdSideBar[9], Qt::LeftButton);
        m.ran.clear();
        QTest::mouseClick(window->cmdRefresh, Qt::LeftButton);
        // The order matters: the performance figures are loaded last, after the orders have been
        // fetched.
        QCOMPARE(m.ran, (QStringList{s(u"GetQueryMyOrder"), s(u"GetLoadGrid1"), s(u"GetLoadPerformance")}));
        QVERIFY(storePerformance(*window)->isVisible());
    }
};

// Supplies main() with the application object that widgets need; the moc include after it is
// required because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestStorePerformancePanel)
#include "tst_storeperformance.moc"
