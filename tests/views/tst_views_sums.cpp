/*
 * Checks the item, group and date sales grids, which sum the same order lines by different keys
 * over a date range that includes both end days. The table-driven tests load the shared
 * sampleLines, run one view and compare its rows as joined texts, so cell formats, row order and
 * surplus rows are checked at once. Item and group rows hold name, quantity and amount; date rows
 * hold date, bill count, quantity and amount. Changing a sample line therefore touches the
 * expected rows of several tests.
 */
#include "OrderLines.h"
#include "TestDatabase.h"
#include "views/DateWiseSalesView.h"
#include "views/GroupWiseSalesView.h"
#include "views/ItemWiseSalesView.h"

#include <QTest>

using namespace orvane;
using orvane::test::addLines;
using orvane::test::day;
using orvane::test::OrderLine;
using orvane::test::TestDatabase;

namespace {

QString s(const char16_t* text) {
    return QString::fromUtf16(text);
}

QStringList joined(const GridRows& rows) {
    // The separator keeps an empty first cell visible: |2|8.00 is a row without a name.
    QStringList out;
    for (const QStringList& row : rows)
        out << row.join(QLatin1Char('|'));
    return out;
}

// Order lines over a month end and a year end, with one "Return" line that no view counts.
QList<OrderLine> sampleLines() {
    // Odd cases among the lines are a null group, an item with empty text, a lower-case tea and,
    // on 1 March, a null quantity and amount. Designated initialisers have to follow the order in
    // which OrderLine declares its fields; fields left out take their defaults.
    return {
        {.date = day(2020, 12, 31),
         .vchNo = 1,
         .item = s(u"Tea"),
         .group = s(u"Drinks"),
         .qty = 1.5,
         .amount = 100},
        {.date = day(2020, 12, 31),
         .vchNo = 1,
         .item = s(u"Milk"),
         .group = s(u"Dairy"),
         .qty = 1,
         .amount = 20},
        {.date = day(2020, 12, 31),
         .vchNo = 2,
         .item = s(u"Tea"),
         .group = s(u"Drinks"),
         .qty = 2,
         .amount = 20.5},
        {.date = day(2021, 1, 1), .vchNo = 3, .item = s(u"Salt"), .group = QVariant(), .qty = 1, .amount = 5},
        {.date = day(2021, 1, 1), .vchNo = 3, .item = s(u""), .group = s(u"Spice"), .qty = 2, .amount = 8},
        {.date = day(2021, 2, 28),
         .vchNo = 4,
         .item = s(u"tea"),
         .group = s(u"Drinks"),
         .qty = 3,
         .amount = 30},
        {.date = day(2021, 3, 1),
         .vchNo = 5,
         .item = s(u"Milk"),
         .group = s(u"Dairy"),
         .qty = QVariant(),
         .amount = QVariant()},
        {.date = day(2021, 3, 2),
         .vchNo = 6,
         .item = s(u"Tea"),
         .group = s(u"Drinks"),
         .qty = 9,
         .amount = 90},
        {.date = day(2021, 1, 1),
         .vchNo = 7,
         .item = s(u"Tea"),
         .group = s(u"Drinks"),
         .qty = 50,
         .amount = 500,
         .type = s(u"Return")},
    };
}

} // namespace

class TestSumsViews : public QObject {
    Q_OBJECT

private slots:
    void itemWise_data() {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QStringList>("expected");
        // Tea adds up over two orders, 1.5 + 2 = 3.5 and 100 + 20.5 = 120.50. Rows come by name,
        // so Milk stands first despite its smaller sums.
        QTest::newRow("one day, fractions summed") << day(2020, 12, 31) << day(2020, 12, 31)
                                                   << QStringList{s(u"Milk|1|20.00"), s(u"Tea|3.5|120.50")};
        QTest::newRow("across the year end, empty name first")
            << day(2020, 12, 31) << day(2021, 1, 1)
            << QStringList{s(u"|2|8.00"), s(u"Milk|1|20.00"), s(u"Salt|1|5.00"), s(u"Tea|3.5|120.50")};
        // The null quantity and amount still give Milk a row. The other name is written tea
        // because that is its only spelling within this range.
        QTest::newRow("across a month end, names differing in case are one item, empty sums shown")
            << day(2021, 2, 28) << day(2021, 3, 1) << QStringList{s(u"Milk|0|0.00"), s(u"tea|3|30.00")};
        QTest::newRow("from after to") << day(2021, 3, 2) << day(2020, 12, 31) << QStringList{};
        QTest::newRow("no orders in range") << day(2021, 1, 2) << day(2021, 2, 27) << QStringList{};
        // Without the filter on type a Tea row with 50 and 500.00 would follow here.
        QTest::newRow("return lines are left out")
            << day(2021, 1, 1) << day(2021, 1, 1) << QStringList{s(u"|2|8.00"), s(u"Salt|1|5.00")};
    }
    void itemWise() {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QStringList, expected);
        TestDatabase t;
        addLines(t.db(), sampleLines());
        QCOMPARE(joined(ItemWiseSalesView(t.db()).rows(from, to)), expected);
    }

    void groupWise_data() {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("one day") << day(2020, 12, 31) << day(2020, 12, 31)
                                 << QStringList{s(u"Dairy|1|20.00"), s(u"Drinks|3.5|120.50")};
        // The Salt line has a null group and is kept under an empty name, not dropped.
        QTest::newRow("empty group name sorts first")
            << day(2021, 1, 1) << day(2021, 1, 1) << QStringList{s(u"|1|5.00"), s(u"Spice|2|8.00")};
        // Drinks sums to 1.5 + 2 + 3 + 9 = 15.5 and 100 + 20.5 + 30 + 90 = 240.50. Dairy's null
        // line adds nothing to its 1 and 20.00.
        QTest::newRow("whole range") << day(2020, 1, 1) << day(2021, 12, 31)
                                     << QStringList{s(u"|1|5.00"), s(u"Dairy|1|20.00"),
                                                    s(u"Drinks|15.5|240.50"), s(u"Spice|2|8.00")};
        QTest::newRow("from after to") << day(2021, 1, 1) << day(2020, 12, 31) << QStringList{};
    }
    void groupWise() {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QStringList, expected);
        TestDatabase t;
        addLines(t.db(), sampleLines());
        QCOMPARE(joined(GroupWiseSalesView(t.db()).rows(from, to)), expected);
    }

    void itemWise_namesDifferingInCase_areOneItem() {
        TestDatabase t;
        addLines(t.db(), sampleLines());
        const GridRows rows = ItemWiseSalesView(t.db()).rows(day(2021, 1, 1), day(2021, 12, 31));
        // The rows are the empty name, Milk, Salt and a single one for tea and Tea.
        QCOMPARE(rows.size(), 4);
        QCOMPARE(rows.at(3).at(0).toLower(), s(u"tea"));
        // Both spellings add up to 3 + 9 = 12 and 30 + 90 = 120.00. mid(1) drops the name, which
        // was compared without regard to case.
        QCOMPARE(rows.at(3).mid(1), (QStringList{s(u"12"), s(u"120.00")}));
    }

    void dateWise_data() {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QStringList>("expected");
        // 31 December has three lines on orders 1 and 2, hence two bills. Rows are ordered by date
        // and not by the shown text, which would put 01-01-2021 before 31-12-2020.
        QTest::newRow("year end: days with orders only, oldest first, distinct bills")
            << day(2020, 12, 30) << day(2021, 1, 2)
            << QStringList{s(u"31-12-2020|2|4.5|140.50"), s(u"01-01-2021|1|3|13.00")};
        // The line of 1 March has null sums, but its order number still counts as one bill.
        QTest::newRow("month end, a day of empty sums")
            << day(2021, 2, 27) << day(2021, 3, 2)
            << QStringList{s(u"28-02-2021|1|3|30.00"), s(u"01-03-2021|1|0|0.00"), s(u"02-03-2021|1|9|90.00")};
        QTest::newRow("one day") << day(2021, 3, 2) << day(2021, 3, 2)
                                 << QStringList{s(u"02-03-2021|1|9|90.00")};
        QTest::newRow("from after to") << day(2021, 3, 2) << day(2021, 2, 28) << QStringList{};
        QTest::newRow("gap between two order days is not listed")
            << day(2021, 1, 1) << day(2021, 2, 28)
            << QStringList{s(u"01-01-2021|1|3|13.00"), s(u"28-02-2021|1|3|30.00")};
    }
    void dateWise() {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QStringList, expected);
        TestDatabase t;
        addLines(t.db(), sampleLines());
        QCOMPARE(joined(DateWiseSalesView(t.db()).rows(from, to)), expected);
    }

    void dateWise_lineWithoutOrderNumber_countsNoBill() {
        TestDatabase t;
        // Without an order number the line adds no bill, while its quantity and amount still count
        // towards the day.
        addLines(t.db(), {{.date = day(2021, 1, 5), .qty = 1, .amount = 1}});
        QCOMPARE(joined(DateWiseSalesView(t.db()).rows(day(2021, 1, 5), day(2021, 1, 5))),
                 QStringList{s(u"05-01-2021|0|1|1.00")});
    }
};

// No window system is needed, since the views are compared as lists of text.
QTEST_GUILESS_MAIN(TestSumsViews)
#include "tst_views_sums.moc"
