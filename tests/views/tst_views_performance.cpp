/*
 * Checks the figures and chart series that StorePerformanceView computes for a date range and for
 * the equally long period just before it. The database tests load the same sampleLines, call
 * compute and compare the result either with handwritten texts or with the cells of the date,
 * group and item grids and the Dashboard. The second kind ties the views together: if one of them
 * filters, rounds or merges names differently, it no longer matches. changeText is checked on its
 * own without a database. Changing a sample line alters the expected numbers of several tests.
 */
#include "OrderLines.h"
#include "TestDatabase.h"
#include "platform/base/ValueText.h"
#include "views/DashboardView.h"
#include "views/DateWiseSalesView.h"
#include "views/GroupWiseSalesView.h"
#include "views/ItemWiseSalesView.h"
#include "views/StorePerformanceView.h"

#include <QTest>
#include <algorithm>

using namespace orvane;
using orvane::test::addLines;
using orvane::test::day;
using orvane::test::OrderLine;
using orvane::test::TestDatabase;

namespace {

// Going through UTF-16 also carries the long dash that marks a missing change, which is outside
// ASCII.
QString s(const char16_t* text) {
    return QString::fromUtf16(text);
}

// Around a month end (the range 30-01-2021 .. 02-02-2021 and its previous period 26-01 .. 29-01), with
// names that differ only in case and a line without a group; on 10-03-2021 twelve groups of one item each.
QList<OrderLine> sampleLines() {
    // Sums the tests build on: 26 to 29 January has 40 + 25.5 + 10 = 75.50 on 2 bills, and 30
    // January to 2 February has 20 + 30.25 + 51 + 5 = 106.25 on 3 bills. The Return line of 800
    // belongs to neither.
    QList<OrderLine> lines{
        {.date = day(2021, 1, 26),
         .vchNo = 1,
         .name = s(u"Ann"),
         .item = s(u"Tea"),
         .group = s(u"Drinks"),
         .qty = 2,
         .amount = 40},
        {.date = day(2021, 1, 28),
         .vchNo = 2,
         .name = s(u"Bob"),
         .item = s(u"Milk"),
         .group = s(u"Dairy"),
         .qty = 1,
         .amount = 25.5},
        {.date = day(2021, 1, 28),
         .vchNo = 2,
         .name = s(u"Bob"),
         .item = s(u"Bread"),
         .group = s(u"Bakery"),
         .qty = 1,
         .amount = 10},
        {.date = day(2021, 1, 30),
         .vchNo = 3,
         .name = s(u"Ann"),
         .item = s(u"Tea"),
         .group = s(u"Drinks"),
         .qty = 1,
         .amount = 20},
        {.date = day(2021, 1, 30),
         .vchNo = 3,
         .name = s(u"Ann"),
         .item = s(u"tea"),
         .group = s(u"DRINKS"),
         .qty = 1.5,
         .amount = 30.25},
        {.date = day(2021, 1, 30),
         .vchNo = 4,
         .name = s(u"Cy"),
         .item = s(u"Milk"),
         .group = s(u"Dairy"),
         .qty = 2,
         .amount = 51},
        {.date = day(2021, 2, 1),
         .vchNo = 5,
         .name = s(u"Cy"),
         .item = s(u"Salt"),
         .group = QVariant(),
         .qty = 1,
         .amount = 5},
        {.date = day(2021, 2, 2),
         .vchNo = 6,
         .name = s(u"Ann"),
         .item = s(u"Tea"),
         .group = s(u"Drinks"),
         .qty = 40,
         .amount = 800,
         .type = s(u"Return")},
    };
    // Quantity and amount both equal i, so the day sums to 78 on twelve bills, 101 to 112, and no
    // two of these groups tie.
    for (int i = 1; i <= 12; ++i) {
        // Padding turns 1 into 01, so the names G01 to G12 and I01 to I12 sort as text in number
        // order.
        const QString n = QString::number(i).rightJustified(2, QLatin1Char('0'));
        lines.append(OrderLine{.date = day(2021, 3, 10),
                               .vchNo = 100 + i,
                               .name = s(u"Dee"),
                               .item = QString(QLatin1Char('I') + n),
                               .group = QString(QLatin1Char('G') + n),
                               .qty = i,
                               .amount = i});
    }
    return lines;
}

// Joins what a point shows, so that one list comparison covers labels, values and their order.
QStringList texts(const PerformanceSeries& series) {
    QStringList out;
    for (const PerformancePoint& p : series)
        out << p.label + QLatin1Char('|') + p.text;
    return out;
}

// A grid's (name, quantity, amount) rows as a chart shows them: largest amount first, ties by name.
GridRows byAmount(GridRows rows) {
    // Amounts are compared as numbers, since as text 9.00 would rank above 51.00. The rows were
    // passed by value, so the caller's list keeps its order.
    std::stable_sort(rows.begin(), rows.end(), [](const QStringList& a, const QStringList& b) {
        const double x = textToNumber(a.at(2));
        const double y = textToNumber(b.at(2));
        return x != y ? x > y : a.at(0).toLower() < b.at(0).toLower();
    });
    return rows;
}

} // namespace

class TestPerformanceView : public QObject {
    Q_OBJECT

private slots:
    void figures_data() {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        // The lists hold their four texts in the order in which figures() collects the computed
        // ones; both have to change together.
        QTest::addColumn<QStringList>("current");  // sales, bills, average, items
        QTest::addColumn<QStringList>("previous"); // the same for the previous period
        QTest::addColumn<QStringList>("change");
        // The averages are 106.25 / 3 = 35.42 and 75.50 / 2 = 37.75. Sales grow by 30.75 / 75.50,
        // which is +40.7 %, bills from 2 to 3 by +50.0 %, the average falls by 6.2 % and items
        // rise from 4 to 5.5 by +37.5 %.
        QTest::newRow("across a month end, against the four days before")
            << day(2021, 1, 30) << day(2021, 2, 2)
            << QStringList{s(u"106.25"), s(u"3"), s(u"35.42"), s(u"5.5")}
            << QStringList{s(u"75.50"), s(u"2"), s(u"37.75"), s(u"4")}
            << QStringList{s(u"+40.7 %"), s(u"+50.0 %"), s(u"-6.2 %"), s(u"+37.5 %")};
        // A change against zero has no percentage, so a dash stands in its place. The average of a
        // day without bills is written as 0.00.
        QTest::newRow("one day, previous day without sales")
            << day(2021, 3, 10) << day(2021, 3, 10)
            << QStringList{s(u"78.00"), s(u"12"), s(u"6.50"), s(u"78")}
            << QStringList{s(u"0.00"), s(u"0"), s(u"0.00"), s(u"0")}
            << QStringList{s(u"—"), s(u"—"), s(u"—"), s(u"—")};
        // The previous period is 28 January alone: 25.5 + 10 = 35.50, both lines on bill 2.
        QTest::newRow("no sales in the range, some before it")
            << day(2021, 1, 29) << day(2021, 1, 29) << QStringList{s(u"0.00"), s(u"0"), s(u"0.00"), s(u"0")}
            << QStringList{s(u"35.50"), s(u"1"), s(u"35.50"), s(u"2")}
            << QStringList{s(u"-100.0 %"), s(u"-100.0 %"), s(u"-100.0 %"), s(u"-100.0 %")};
        // The day's single line is the Return of 800, so it counts as a day without sales. The day
        // before it has the Salt line of 5.
        QTest::newRow("return lines are left out")
            << day(2021, 2, 2) << day(2021, 2, 2) << QStringList{s(u"0.00"), s(u"0"), s(u"0.00"), s(u"0")}
            << QStringList{s(u"5.00"), s(u"1"), s(u"5.00"), s(u"1")}
            << QStringList{s(u"-100.0 %"), s(u"-100.0 %"), s(u"-100.0 %"), s(u"-100.0 %")};
        // 10 March has sales of 78.00, yet a reversed range gives zeros for both periods.
        QTest::newRow("from after to")
            << day(2021, 3, 10) << day(2021, 1, 1) << QStringList{s(u"0.00"), s(u"0"), s(u"0.00"), s(u"0")}
            << QStringList{s(u"0.00"), s(u"0"), s(u"0.00"), s(u"0")}
            << QStringList{s(u"—"), s(u"—"), s(u"—"), s(u"—")};
    }
    void figures() {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QStringList, current);
        QFETCH(QStringList, previous);
        QFETCH(QStringList, change);
        TestDatabase t;
        addLines(t.db(), sampleLines());
        const StorePerformance p = StorePerformanceView(t.db()).compute(from, to);
        // The pointers refer into p, which lives until the end of the test.
        const QList<const PerformanceFigure*> figures{&p.totalSales, &p.bills, &p.averageBill, &p.itemsSold};
        QStringList gotCurrent, gotPrevious, gotChange;
        for (const PerformanceFigure* f : figures) {
            gotCurrent << f->text;
            gotPrevious << f->previousText;
            gotChange << f->changeText;
            // The number behind a figure has to be the rounded one that its text shows: 35.42 for
            // the average, not 35.41666. QCOMPARE allows doubles only a tiny relative difference.
            QCOMPARE(f->value, textToNumber(f->text));
        }
        QCOMPARE(gotCurrent, current);
        QCOMPARE(gotPrevious, previous);
        QCOMPARE(gotChange, change);
    }

    void series_acrossMonthEnd() {
        TestDatabase t;
        addLines(t.db(), sampleLines());
        const StorePerformance p = StorePerformanceView(t.db()).compute(day(2021, 1, 30), day(2021, 2, 2));
        // The range covers four days, so the previous period is the four days that end on the day
        // before it starts.
        QCOMPARE(p.previousFrom, day(2021, 1, 26));
        QCOMPARE(p.previousTo, day(2021, 1, 29));
        QVERIFY(p.hasSales);
        // 31 January has no orders but is still listed and gets a 0.00 point, unlike in the
        // date-wise grid, which leaves such days out.
        QCOMPARE(p.days,
                 (QList<QDate>{day(2021, 1, 30), day(2021, 1, 31), day(2021, 2, 1), day(2021, 2, 2)}));
        // 30 January adds up to 20 + 30.25 + 51 = 101.25. 2 February shows 0.00 because its one
        // line is a Return.
        QCOMPARE(texts(p.salesPerDay), (QStringList{s(u"30-01-2021|101.25"), s(u"31-01-2021|0.00"),
                                                    s(u"01-02-2021|5.00"), s(u"02-02-2021|0.00")}));
        QCOMPARE(texts(p.previousSalesPerDay), (QStringList{s(u"26-01-2021|40.00"), s(u"27-01-2021|0.00"),
                                                            s(u"28-01-2021|35.50"), s(u"29-01-2021|0.00")}));
        // Names differing only in case are one group and one item, under one of their spellings.
        QCOMPARE(p.salesByGroup.size(), 3);
        QCOMPARE(p.salesByGroup.at(0).label + p.salesByGroup.at(0).text, s(u"Dairy51.00"));
        // Drinks and DRINKS together make 20 + 30.25 = 50.25, just below Dairy. Lower case is used
        // because either spelling may be the label.
        QCOMPARE(p.salesByGroup.at(1).label.toLower() + p.salesByGroup.at(1).text, s(u"drinks50.25"));
        // The Salt line has a null group, which forms a group with an empty label, so only the
        // amount is left in the joined text.
        QCOMPARE(p.salesByGroup.at(2).label + p.salesByGroup.at(2).text, s(u"5.00"));
        QCOMPARE(p.topItems.size(), 3);
        QCOMPARE(p.topItems.at(1).label.toLower() + p.topItems.at(1).text, s(u"tea50.25"));
        // 30-01-2021 is a Saturday with two bills, 01-02-2021 a Monday with one.
        QCOMPARE(texts(p.billsPerWeekday), (QStringList{s(u"Mon|1"), s(u"Tue|0"), s(u"Wed|0"), s(u"Thu|0"),
                                                        s(u"Fri|0"), s(u"Sat|2"), s(u"Sun|0")}));
    }

    void moreThanTenGroups_restSummedAsOthers() {
        TestDatabase t;
        addLines(t.db(), sampleLines());
        const StorePerformance p = StorePerformanceView(t.db()).compute(day(2021, 3, 10), day(2021, 3, 10));
        // The ten largest groups keep their own points, G12 down to G03. G02 and G01 are added up
        // as 2 + 1 = 3.00.
        QCOMPARE(texts(p.salesByGroup),
                 (QStringList{s(u"G12|12.00"), s(u"G11|11.00"), s(u"G10|10.00"), s(u"G09|9.00"),
                              s(u"G08|8.00"), s(u"G07|7.00"), s(u"G06|6.00"), s(u"G05|5.00"), s(u"G04|4.00"),
                              s(u"G03|3.00"), s(u"Others|3.00")}));
        // Items are cut at ten without an Others point, so I02 and I01 are simply absent.
        QCOMPARE(p.topItems.size(), 10);
        QCOMPARE(p.topItems.first().label, s(u"I12"));
        QCOMPARE(p.topItems.last().label, s(u"I03"));
        QCOMPARE(texts(p.previousSalesPerDay), QStringList{s(u"09-03-2021|0.00")});
    }

    void emptyRange_zeroSeriesWithoutError() {
        TestDatabase t;
        addLines(t.db(), sampleLines());
        // A range without orders keeps its days and the seven weekday points, all at zero, while
        // the series by group and item are empty.
        const StorePerformance p = StorePerformanceView(t.db()).compute(day(2021, 2, 3), day(2021, 2, 5));
        QVERIFY(!p.hasSales);
        QCOMPARE(texts(p.salesPerDay),
                 (QStringList{s(u"03-02-2021|0.00"), s(u"04-02-2021|0.00"), s(u"05-02-2021|0.00")}));
        QVERIFY(p.salesByGroup.isEmpty());
        QVERIFY(p.topItems.isEmpty());
        QCOMPARE(p.billsPerWeekday.size(), 7);
        for (const PerformancePoint& point : p.billsPerWeekday)
            QCOMPARE(point.text, s(u"0"));

        // With from after to there are no days, and the weekday series is empty too instead of
        // holding seven zeros. Code that indexes it by weekday has to allow for that.
        const StorePerformance reversed =
            StorePerformanceView(t.db()).compute(day(2021, 2, 5), day(2021, 2, 3));
        QVERIFY(!reversed.hasSales);
        QVERIFY(reversed.days.isEmpty() && reversed.salesPerDay.isEmpty() &&
                reversed.billsPerWeekday.isEmpty());
    }

    // Every chart point and figure equals the cell that the sales grids show for the same range.
    void figuresEqualTheSalesGrids_data() {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::newRow("across a month end") << day(2021, 1, 30) << day(2021, 2, 2);
        QTest::newRow("one day of twelve groups") << day(2021, 3, 10) << day(2021, 3, 10);
        QTest::newRow("the whole year") << day(2021, 1, 1) << day(2021, 12, 31);
        QTest::newRow("no sales") << day(2021, 2, 3) << day(2021, 2, 9);
    }
    void figuresEqualTheSalesGrids() {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        TestDatabase t;
        addLines(t.db(), sampleLines());
        const StorePerformance p = StorePerformanceView(t.db()).compute(from, to);

        // Keyed by the grid's date text. value() returns an empty row for a day the grid leaves
        // out, which then stands for 0.00 and no bills.
        QHash<QString, QStringList> byDay;
        for (const QStringList& row : DateWiseSalesView(t.db()).rows(from, to))
            byDay.insert(row.at(0), row);
        qint64 weekdayBills[7] = {};
        for (qsizetype i = 0; i < p.days.size(); ++i) {
            const QStringList row = byDay.value(gridDateText(p.days.at(i)));
            QCOMPARE(p.salesPerDay.at(i).text, row.isEmpty() ? s(u"0.00") : row.at(3));
            // dayOfWeek runs from 1 for Monday to 7 for Sunday, so one less is the index in the
            // Monday-first series. Cell 1 of a date row is its bill count.
            weekdayBills[p.days.at(i).dayOfWeek() - 1] += row.isEmpty() ? 0 : row.at(1).toLongLong();
        }
        for (int d = 0; d < 7; ++d)
            QCOMPARE(p.billsPerWeekday.at(d).value, double(weekdayBills[d]));

        // The grid comes in name order and is brought into chart order first. Over the whole year
        // Bakery and G10 tie at 10.00, and the name puts Bakery ahead.
        const GridRows groups = byAmount(GroupWiseSalesView(t.db()).rows(from, to));
        // Sums the groups beyond the shown ones. Over the whole year these are the group without a
        // name with 5 and G05 to G01 with 5 + 4 + 3 + 2 + 1, so Others is 20.00. It still stands
        // last, although G12 has only 12.00.
        double others = 0;
        for (qsizetype i = 0; i < groups.size(); ++i) {
            if (i < StorePerformanceView::shownGroups) {
                QCOMPARE(p.salesByGroup.at(i).label, groups.at(i).at(0));
                QCOMPARE(p.salesByGroup.at(i).text, groups.at(i).at(2));
            } else {
                others += textToNumber(groups.at(i).at(2));
            }
        }
        // Guards last() as well, which must not be called on the empty series of a range without
        // sales.
        if (groups.size() > StorePerformanceView::shownGroups)
            QCOMPARE(p.salesByGroup.last().text, amountText(others));
        const GridRows items = byAmount(ItemWiseSalesView(t.db()).rows(from, to));
        // The explicit qsizetype lets min take the list size and the constant even if their types
        // differ.
        QCOMPARE(p.topItems.size(), std::min<qsizetype>(items.size(), StorePerformanceView::shownItems));
        for (qsizetype i = 0; i < p.topItems.size(); ++i) {
            QCOMPARE(p.topItems.at(i).label, items.at(i).at(0));
            QCOMPARE(p.topItems.at(i).text, items.at(i).at(2));
        }

        DashboardView dashboard(t.db());
        // The Dashboard writes no sales as "0" where the panel shows "0.00": the same figure.
        QCOMPARE(p.totalSales.value,
                 textToNumber(DashboardView::salesText(dashboard.topCustomers(from, to))));
        QCOMPARE(p.bills.text, dashboard.billsText(from, to));
        // The whole year has 16 items with 4 + 5.5 + 78 = 87.5 pieces. The texts match only if
        // topItems returns more rows than the ten that the chart shows.
        QCOMPARE(p.itemsSold.text, DashboardView::stockText(dashboard.topItems(from, to)));
    }

    void changeText_data() {
        QTest::addColumn<double>("current");
        QTest::addColumn<double>("previous");
        QTest::addColumn<QString>("expected");
        QTest::newRow("rise") << 112.5 << 100.0 << s(u"+12.5 %");
        QTest::newRow("fall") << 97.0 << 100.0 << s(u"-3.0 %");
        QTest::newRow("same") << 100.0 << 100.0 << s(u"0.0 %");
        // The change is 0.5 / 1000 = 0.05 %, which rounds away from zero to 0.1; the next row does
        // the same downwards.
        QTest::newRow("half a tenth rounds up") << 1000.5 << 1000.0 << s(u"+0.1 %");
        QTest::newRow("half a tenth down rounds down") << 999.5 << 1000.0 << s(u"-0.1 %");
        // 0.04 % rounds to 0.0, and the sign follows the rounded value, so no plus is written.
        QTest::newRow("below a tenth is no change") << 100.04 << 100.0 << s(u"0.0 %");
        // Any change from zero gives the dash, whether or not there are sales now.
        QTest::newRow("previous none") << 50.0 << 0.0 << s(u"—");
        QTest::newRow("both none") << 0.0 << 0.0 << s(u"—");
        QTest::newRow("all gone") << 0.0 << 80.0 << s(u"-100.0 %");
        QTest::newRow("more than doubled") << 250.0 << 100.0 << s(u"+150.0 %");
    }
    void changeText() {
        QFETCH(double, current);
        QFETCH(double, previous);
        QFETCH(QString, expected);
        QCOMPARE(StorePerformanceView::changeText(current, previous), expected);
    }
};

// Runs on a QCoreApplication: the tests check computed series and texts and draw no chart.
QTEST_GUILESS_MAIN(TestPerformanceView)
#include "tst_views_performance.moc"
