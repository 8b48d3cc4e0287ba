/*
 * Checks MyOrdersView, which turns stored order lines into one text row per order, and
 * DashboardView, which totals lines by customer, item, group and bill for a date range. A database
 * test creates a TestDatabase, inserts OrderLine records with addLines, queries a view and
 * compares the finished cell texts, so rounding and date format are fixed here too. The
 * dashboard's sales and stock texts are not queried: they are summed from rows that topCustomers
 * and topItems returned, and two tests feed them handwritten rows without a database.
 */
#include "OrderLines.h"
#include "TestDatabase.h"
#include "views/DashboardView.h"
#include "views/MyOrdersView.h"

#include <QTest>

using namespace orvane;
using orvane::test::addLines;
using orvane::test::day;
using orvane::test::OrderLine;
using orvane::test::TestDatabase;

namespace {

// The text has to be zero-terminated, as u"" literals are, because no length is passed on.
QString s(const char16_t* text) {
    return QString::fromUtf16(text);
}

} // namespace

// Qt Test runs the private slots one by one and takes the rows for a slot such as dashboard_range
// from the slot of the same name ending in _data. The querying tests create their own
// TestDatabase, so their exact row counts rest only on the lines they insert themselves.
class TestOrderViews : public QObject {
    Q_OBJECT

private slots:
    void myOrders_emptyTable_noRows() {
        TestDatabase t;
        QVERIFY(MyOrdersView(t.db()).rows().isEmpty());
    }

    // The three lines share order number and texts but differ in item, so they collapse into one
    // row: 3 lines, quantity 1 + 2 + 0.5 = 3.5 and amount 100 + 20.5 + 10 = 130.50. Item and group
    // do not appear in the row.
    void myOrders_orderOfThreeLines_isOneRowWithSums() {
        TestDatabase t;
        const OrderLine line{.date = day(2021, 1, 5),
                             .vchNo = 17,
                             .name = s(u"Asha"),
                             .item = s(u"Tea"),
                             .group = s(u"Drinks"),
                             .qty = 1,
                             .amount = 100,
                             .mobile = s(u"98450"),
                             .status = s(u"Delivered"),
                             .address = s(u"1 Main St"),
                             .city = s(u"Pune"),
                             .remarks = s(u"ring twice")};
        // Copying the first line keeps number, customer, address and status equal; a different
        // status would split the order into two rows.
        OrderLine second = line;
        second.item = s(u"Milk");
        second.qty = 2;
        second.amount = 20.5;
        OrderLine third = line;
        third.item = s(u"Salt");
        third.qty = 0.5;
        third.amount = 10;
        addLines(t.db(), {line, second, third});

        const GridRows rows = MyOrdersView(t.db()).rows();
        QCOMPARE(rows.size(), 1);
        // Cells by position: date, an empty cell, order number, name, address, city, remarks, line
        // count, quantity, amount, mobile, status and a last empty cell. Later tests rely on this:
        // mid(7, 3) takes count, quantity and amount, and index 11 is the status. QString()
        // matches an empty or a null text alike, since comparing QStrings does not tell them
        // apart.
        const QStringList expected{s(u"05-01-2021"), QString(),        s(u"17"), s(u"Asha"), s(u"1 Main St"),
                                   s(u"Pune"),       s(u"ring twice"), s(u"3"),  s(u"3.5"),  s(u"130.50"),
                                   s(u"98450"),      s(u"Delivered"),  QString()};
        QCOMPARE(rows.first(), expected);
    }

    void myOrders_newestOrderNumberFirst() {
        TestDatabase t;
        // Order 9 has the latest date and 18 the earliest, so sorting by date would give 9, 17,
        // 18. The expected 18, 17, 9 also rules out comparing the numbers as text, where 9 would
        // come before 18.
        addLines(t.db(), {{.date = day(2021, 1, 5), .vchNo = 17, .qty = 1, .amount = 1},
                          {.date = day(2021, 1, 4), .vchNo = 18, .qty = 1, .amount = 1},
                          {.date = day(2021, 1, 6), .vchNo = 9, .qty = 1, .amount = 1}});
        const GridRows rows = MyOrdersView(t.db()).rows();
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows.at(0).at(2), s(u"18"));
        QCOMPARE(rows.at(1).at(2), s(u"17"));
        QCOMPARE(rows.at(2).at(2), s(u"9"));
    }

    void myOrders_rowsOneAtATime_sameRowsInSameOrderAsTheList() {
        TestDatabase t;
        addLines(t.db(), {{.date = day(2021, 1, 5), .vchNo = 17, .name = s(u"Asha"), .qty = 1, .amount = 4},
                          {.date = day(2021, 1, 5), .vchNo = 17, .name = s(u"Asha"), .qty = 2, .amount = 6},
                          {.date = day(2021, 1, 4), .vchNo = 18, .name = s(u"Dev"), .qty = 1, .amount = 1},
                          {.date = day(2021, 1, 6), .vchNo = 9, .qty = 1.5, .amount = 2.25}});
        GridRows streamed;
        MyOrdersView(t.db()).forEachRow([&](const QStringList& row) { streamed.append(row); });
        // Four lines make three orders, since the two lines of 17 merge. The size is checked first
        // because two empty lists would also pass the comparison that follows.
        QCOMPARE(streamed.size(), 3);
        QCOMPARE(streamed, MyOrdersView(t.db()).rows());
    }

    // Status separates rows within one order: 17 gives Open with 2 lines, quantity 1 + 2 = 3 and
    // 10 + 20 = 30.00, and Shipped with 1 line, 4 and 40.00.
    void myOrders_twoStatuses_twoRowsEachWithItsOwnSums() {
        TestDatabase t;
        addLines(t.db(),
                 {{.date = day(2021, 1, 5), .vchNo = 17, .qty = 1, .amount = 10, .status = s(u"Open")},
                  {.date = day(2021, 1, 5), .vchNo = 17, .qty = 2, .amount = 20, .status = s(u"Open")},
                  {.date = day(2021, 1, 5), .vchNo = 17, .qty = 4, .amount = 40, .status = s(u"Shipped")}});
        GridRows rows = MyOrdersView(t.db()).rows();
        // A failed QCOMPARE returns from the test, so the indexing below is not reached with fewer
        // rows.
        QCOMPARE(rows.size(), 2);
        // Both rows carry order number 17, so the rule of newest number first does not decide
        // between them. Sorting by status gives the fixed positions that the checks need.
        std::sort(rows.begin(), rows.end(),
                  [](const QStringList& a, const QStringList& b) { return a[11] < b[11]; });
        QCOMPARE(rows.at(0).mid(7, 3), (QStringList{s(u"2"), s(u"3"), s(u"30.00")}));
        QCOMPARE(rows.at(0).at(11), s(u"Open"));
        QCOMPARE(rows.at(1).mid(7, 3), (QStringList{s(u"1"), s(u"4"), s(u"40.00")}));
        QCOMPARE(rows.at(1).at(11), s(u"Shipped"));
    }

    // Lines of one order whose texts differ only in case make one row, as the other views group names.
    void myOrders_textsDifferingInCase_oneRow() {
        TestDatabase t;
        addLines(t.db(), {{.date = day(2021, 1, 5),
                           .vchNo = 17,
                           .name = s(u"Asha"),
                           .qty = 1,
                           .amount = 10,
                           .status = s(u"Pending"),
                           .city = s(u"Pune")},
                          {.date = day(2021, 1, 5),
                           .vchNo = 17,
                           .name = s(u"ASHA"),
                           .qty = 2,
                           .amount = 20,
                           .status = s(u"pending"),
                           .city = s(u"pune")}});
        const GridRows rows = MyOrdersView(t.db()).rows();
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.at(0).mid(7, 3), (QStringList{s(u"2"), s(u"3"), s(u"30.00")}));
        // Compared in lower case because either spelling may stand for the merged row.
        QCOMPARE(rows.at(0).at(11).toLower(), s(u"pending"));
    }

    void myOrders_emptyValues_giveZerosAndEmptyTexts() {
        TestDatabase t;
        // The first line has a date but no order number, name, quantity or amount, and its status
        // is set to null. It still gives a row, with number and sums written as zeros.
        addLines(t.db(), {{.date = day(2021, 1, 5), .status = QVariant()},
                          {.date = day(2021, 1, 6), .vchNo = 3, .type = s(u"Sale")}});
        const GridRows rows = MyOrdersView(t.db()).rows();
        QCOMPARE(rows.size(), 1); // the "Sale" line is not an order
        // The line count is 0 although one line is behind the row, so a line this empty does not
        // add to the count.
        const QStringList expected{s(u"05-01-2021"), QString(), s(u"0"),  QString(), QString(),
                                   QString(),        QString(), s(u"0"),  s(u"0"),   s(u"0.00"),
                                   QString(),        QString(), QString()};
        QCOMPARE(rows.first(), expected);
    }

    void myOrders_ignoresDateRangeAndCountsAllDays() {
        TestDatabase t;
        // rows() takes no dates, so orders years apart appear in one list.
        addLines(t.db(), {{.date = day(2019, 3, 1), .vchNo = 1}, {.date = day(2026, 12, 16), .vchNo = 2}});
        QCOMPARE(MyOrdersView(t.db()).rows().size(), 2);
    }

    void dashboard_range_data() {
        // Column names and types have to match the QFETCH calls in dashboard_range, which look the
        // values up by name at run time.
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QStringList>("customers"); // name:qty:amount per row
        QTest::addColumn<QString>("sales");
        QTest::addColumn<QString>("stock");
        QTest::addColumn<QString>("bills");
        // Asha has 10.5 + 2.25 = 12.75 for quantity 3 and Ravi 5.00 for 1, which makes sales 17.75
        // and stock 4. Orders 2 and 3 are the two bills.
        QTest::newRow("one day keeps only that day")
            << day(2021, 1, 5) << day(2021, 1, 5) << QStringList{s(u"Asha:3:12.75"), s(u"Ravi:1:5.00")}
            << s(u"17.75") << s(u"4") << s(u"2");
        // Ravi's lines of two days merge to 5 + 2 = 7.00 for quantity 2. Customers come by falling
        // amount; by quantity Asha would stand before Zoe.
        QTest::newRow("three days") << day(2021, 1, 4) << day(2021, 1, 6)
                                    << QStringList{s(u"Zoe:1:100.00"), s(u"Asha:3:12.75"), s(u"Ravi:2:7.00")}
                                    << s(u"119.75") << s(u"6") << s(u"4");
        // A reversed range is accepted and gives zeros; the dates are not swapped.
        QTest::newRow("from after to matches nothing")
            << day(2021, 1, 6) << day(2021, 1, 4) << QStringList{} << s(u"0.00") << s(u"0") << s(u"0");
        QTest::newRow("range without orders")
            << day(2022, 1, 1) << day(2022, 1, 31) << QStringList{} << s(u"0.00") << s(u"0") << s(u"0");
    }
    void dashboard_range() {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QStringList, customers);
        QFETCH(QString, sales);
        QFETCH(QString, stock);
        QFETCH(QString, bills);
        TestDatabase t;
        // The last line is a Return on 5 January. Were its type not filtered out, Asha's row for
        // that day would read 53 and 62.75, and the day would have a third bill.
        addLines(t.db(), {{.date = day(2021, 1, 4),
                           .vchNo = 1,
                           .name = s(u"Zoe"),
                           .item = s(u"Tea"),
                           .qty = 1,
                           .amount = 100},
                          {.date = day(2021, 1, 5),
                           .vchNo = 2,
                           .name = s(u"Asha"),
                           .item = s(u"Tea"),
                           .qty = 2,
                           .amount = 10.5},
                          {.date = day(2021, 1, 5),
                           .vchNo = 2,
                           .name = s(u"Asha"),
                           .item = s(u"Milk"),
                           .qty = 1,
                           .amount = 2.25},
                          {.date = day(2021, 1, 5),
                           .vchNo = 3,
                           .name = s(u"Ravi"),
                           .item = s(u"Milk"),
                           .qty = 1,
                           .amount = 5},
                          {.date = day(2021, 1, 6),
                           .vchNo = 4,
                           .name = s(u"Ravi"),
                           .item = s(u"Salt"),
                           .qty = 1,
                           .amount = 2},
                          {.date = day(2021, 1, 5),
                           .vchNo = 5,
                           .name = s(u"Asha"),
                           .item = s(u"Tea"),
                           .qty = 50,
                           .amount = 50,
                           .type = s(u"Return")}});
        DashboardView view(t.db());
        const GridRows rows = view.topCustomers(from, to);
        QStringList got;
        for (const QStringList& row : rows)
            got << row.join(QLatin1Char(':'));
        QCOMPARE(got, customers);
        // Sales are added up from the customer rows and stock from the item rows. Bills need a
        // query of their own, because those rows carry no order numbers.
        QCOMPARE(DashboardView::salesText(rows), sales);
        QCOMPARE(DashboardView::stockText(view.topItems(from, to)), stock);
        QCOMPARE(view.billsText(from, to), bills);
    }

    void dashboard_amounts10_50And2_25_makeSales12_75() {
        // The amounts are read back from the third cell, 10.50 + 2.25 = 12.75; the quantity cells
        // would give 2.
        const GridRows rows{{s(u"A"), s(u"1"), s(u"10.50")}, {s(u"B"), s(u"1"), s(u"2.25")}};
        QCOMPARE(DashboardView::salesText(rows), s(u"12.75"));
        QCOMPARE(DashboardView::salesText({}), s(u"0.00"));
    }

    void dashboard_stockText_data() {
        QTest::addColumn<QStringList>("quantities");
        QTest::addColumn<QString>("expected");
        QTest::newRow("fractions") << QStringList{s(u"2.5"), s(u"3")} << s(u"5.5");
        // Whole sums are written without decimals, so 4 + 6 gives 10 and not 10.00.
        QTest::newRow("whole numbers") << QStringList{s(u"4"), s(u"6")} << s(u"10");
        QTest::newRow("no rows") << QStringList{} << s(u"0");
    }
    void dashboard_stockText() {
        QFETCH(QStringList, quantities);
        QFETCH(QString, expected);
        // Only the quantity cell varies; name and amount are fillers that give the rows the three
        // cells topItems returns.
        GridRows rows;
        for (const QString& qty : quantities)
            rows.append({s(u"item"), qty, s(u"0.00")});
        QCOMPARE(DashboardView::stockText(rows), expected);
    }

    void dashboard_itemsByQuantityNotAmount_emptyNamesAndSumsShown() {
        TestDatabase t;
        addLines(t.db(), {{.date = day(2021, 1, 5),
                           .vchNo = 1,
                           .item = s(u"Gold"),
                           .group = s(u"G"),
                           .qty = 1,
                           .amount = 900},
                          {.date = day(2021, 1, 5),
                           .vchNo = 1,
                           .item = s(u"Rice"),
                           .group = s(u"F"),
                           .qty = 5,
                           .amount = 50},
                          {.date = day(2021, 1, 5), .vchNo = 2}});
        DashboardView view(t.db());
        const GridRows items = view.topItems(day(2021, 1, 5), day(2021, 1, 5));
        QCOMPARE(items.size(), 3);
        // Rice with quantity 5 stands before Gold with 1, although Gold brought in 900.00 against
        // 50.00. The line without an item keeps a row of its own at the end.
        QCOMPARE(items.at(0), (QStringList{s(u"Rice"), s(u"5"), s(u"50.00")}));
        QCOMPARE(items.at(1), (QStringList{s(u"Gold"), s(u"1"), s(u"900.00")}));
        QCOMPARE(items.at(2), (QStringList{QString(), s(u"0"), s(u"0.00")}));
        const GridRows groups = view.groupSales(day(2021, 1, 5), day(2021, 1, 5));
        // F comes first with 50.00 against 900.00 for G, so groups are not ranked by amount
        // either.
        QCOMPARE(groups.first(), (QStringList{s(u"F"), s(u"5"), s(u"50.00")}));
        const GridRows customers = view.topCustomers(day(2021, 1, 5), day(2021, 1, 5));
        QCOMPARE(customers.size(), 1);
        // None of the lines has a name, so they form one customer with an empty name: 1 + 5 = 6
        // and 900 + 50 = 950.00. The line without values adds nothing.
        QCOMPARE(customers.first(), (QStringList{QString(), s(u"6"), s(u"950.00")}));
        QCOMPARE(DashboardView::salesText(customers), s(u"950.00"));
    }

    void dashboard_bills_countDistinctOrderNumbers() {
        TestDatabase t;
        // Order 7 counts once for its three lines and order 8 once; order 9 lies a day before the
        // range.
        addLines(t.db(), {{.date = day(2021, 1, 5), .vchNo = 7},
                          {.date = day(2021, 1, 5), .vchNo = 7},
                          {.date = day(2021, 1, 5), .vchNo = 7},
                          {.date = day(2021, 1, 5), .vchNo = 8},
                          {.date = day(2021, 1, 4), .vchNo = 9}});
        QCOMPARE(DashboardView(t.db()).billsText(day(2021, 1, 5), day(2021, 1, 5)), s(u"2"));
    }
};

// The main function made here uses a QCoreApplication, so the tests run without a display. The moc
// include after it is needed because the Q_OBJECT class is declared in a .cpp.
QTEST_GUILESS_MAIN(TestOrderViews)
#include "tst_views_orders.moc"
