/*
 * Puts a few hand-written order lines into a new test database and checks the customer rows
 * computed from them, cell by cell. Each test adds its lines, asks TopCustomersView for a range of
 * days and passes the day that counts as today, so no result depends on the clock. The range
 * decides which orders are summed, while the last visit is looked up over all orders of the same
 * contact. One test also holds the Dashboard's shorter customer list against the full one. No test
 * leaves anything behind for another, as each has its own database.
 */
#include "OrderLines.h"
#include "TestDatabase.h"
#include "views/DashboardView.h"
#include "views/TopCustomersView.h"

#include <QTest>

using namespace orvane;
using orvane::test::addLines;
using orvane::test::day;
using orvane::test::OrderLine;
using orvane::test::TestDatabase;

namespace {

// Lets the tests write their texts as u"" literals. No length is passed, so the text must end in a
// zero, as a literal does.
QString s(const char16_t* text) {
    return QString::fromUtf16(text);
}

// The rows keyed by "name|mobile", since the customer list asks for no order.
QHash<QString, QStringList> byCustomer(const GridRows& rows) {
    // insert replaces an earlier row with the same key, so two rows of one name and contact would
    // fall into one here. The number of rows has to be checked before the lookup.
    QHash<QString, QStringList> out;
    for (const QStringList& row : rows)
        out.insert(row.at(0) + QLatin1Char('|') + row.at(1), row);
    return out;
}

} // namespace

// Cells are checked by position, 0 to 6: name, contact, orders, quantity, amount, last visit and
// days since then. Hence mid(5) takes the date and the days.
class TestTopCustomers : public QObject {
    Q_OBJECT

private slots:
    void customers_countsOrdersSumsAndFindsLastVisitOutsideRange() {
        TestDatabase t;
        // For Asha with 111 the range takes in orders 1 and 2: quantity 1 + 2 + 0.5 = 3.5, amount
        // 10 + 2.5 + 1 = 13.50. Order 3 on 20 January adds nothing to the sums but is the last
        // visit, 31 - 20 = 11 days before today. The return on 25 January must not count as a
        // visit, or the days would be 6.
        addLines(t.db(), {
                             {.date = day(2021, 1, 5),
                              .vchNo = 1,
                              .name = s(u"Asha"),
                              .qty = 1,
                              .amount = 10,
                              .mobile = s(u"111")},
                             {.date = day(2021, 1, 5),
                              .vchNo = 1,
                              .name = s(u"Asha"),
                              .qty = 2,
                              .amount = 2.5,
                              .mobile = s(u"111")},
                             {.date = day(2021, 1, 6),
                              .vchNo = 2,
                              .name = s(u"Asha"),
                              .qty = 0.5,
                              .amount = 1,
                              .mobile = s(u"111")},
                             {.date = day(2021, 1, 20),
                              .vchNo = 3,
                              .name = s(u"Asha"),
                              .qty = 1,
                              .amount = 1,
                              .mobile = s(u"111")},
                             {.date = day(2021, 1, 25),
                              .vchNo = 9,
                              .name = s(u"Asha"),
                              .qty = 1,
                              .amount = 1,
                              .mobile = s(u"111"),
                              .type = s(u"Return")},
                             {.date = day(2021, 1, 6),
                              .vchNo = 4,
                              .name = s(u"Asha"),
                              .qty = 1,
                              .amount = 3,
                              .mobile = s(u"222")},
                             {.date = day(2021, 1, 5),
                              .vchNo = 5,
                              .name = s(u"Ravi"),
                              .qty = 1,
                              .amount = 4,
                              .mobile = s(u"333")},
                             {.date = day(2021, 1, 6),
                              .vchNo = 6,
                              .name = s(u"Raj"),
                              .qty = 1,
                              .amount = 5,
                              .mobile = s(u"333")},
                             {.date = day(2021, 1, 4),
                              .vchNo = 7,
                              .name = s(u"Out"),
                              .qty = 1,
                              .amount = 5,
                              .mobile = s(u"444")},
                         });
        // Both ends of the range count: orders of 5 and 6 January are in, and the one of 4 January
        // is out. That leaves four pairs of name and contact.
        const GridRows rows =
            TopCustomersView(t.db()).rows(day(2021, 1, 5), day(2021, 1, 6), day(2021, 1, 31));
        QCOMPARE(rows.size(), 4);
        const auto customers = byCustomer(rows);
        // Visits are orders: order 1's two lines are one visit.
        QCOMPARE(customers.value(s(u"Asha|111")), (QStringList{s(u"Asha"), s(u"111"), s(u"2"), s(u"3.5"),
                                                               s(u"13.50"), s(u"20-01-2021"), s(u"11")}));
        // The same name with another contact is a customer of its own: the visit of 20 January
        // under 111 does not show here, so the days are 31 - 6 = 25.
        QCOMPARE(customers.value(s(u"Asha|222")), (QStringList{s(u"Asha"), s(u"222"), s(u"1"), s(u"1"),
                                                               s(u"3.00"), s(u"06-01-2021"), s(u"25")}));
        // The last visit goes by the contact number alone.
        QCOMPARE(customers.value(s(u"Ravi|333")).mid(5), (QStringList{s(u"06-01-2021"), s(u"25")}));
        QCOMPARE(customers.value(s(u"Raj|333")).mid(5), (QStringList{s(u"06-01-2021"), s(u"25")}));
    }

    void days_data() {
        QTest::addColumn<QDate>("lastVisit");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("days");
        QTest::newRow("same day") << day(2021, 3, 2) << day(2021, 3, 2) << s(u"02-03-2021") << s(u"0");
        QTest::newRow("across a month end")
            << day(2021, 2, 28) << day(2021, 3, 2) << s(u"28-02-2021") << s(u"2");
        QTest::newRow("across a year end")
            << day(2020, 12, 31) << day(2021, 1, 1) << s(u"31-12-2020") << s(u"1");
        // 29 February lies between the two dates; in a year without it the answer would be 1.
        QTest::newRow("leap year") << day(2020, 2, 28) << day(2020, 3, 1) << s(u"28-02-2020") << s(u"2");
    }
    void days() {
        QFETCH(QDate, lastVisit);
        QFETCH(QDate, today);
        QFETCH(QString, date);
        QFETCH(QString, days);
        TestDatabase t;
        addLines(t.db(), {{.date = lastVisit,
                           .vchNo = 1,
                           .name = s(u"Asha"),
                           .qty = 1,
                           .amount = 1,
                           .mobile = s(u"111")}});
        // The range is the single day of the visit, so the row is there whatever today is, and
        // only the last two cells depend on it.
        const GridRows rows = TopCustomersView(t.db()).rows(lastVisit, lastVisit, today);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().mid(5), (QStringList{date, days}));
    }

    void contactWithQuotes_findsItsRows() {
        TestDatabase t;
        // The contact holds both kinds of quotes and a piece of SQL. Joined into the statement's
        // text it would break the statement or match lines of other contacts. The order of 30
        // January is there to show the latter: the last visit must stay 9 January, one day before
        // today.
        const QString mobile = s(u"98'45\" OR '1'='1");
        addLines(t.db(), {{.date = day(2021, 1, 5),
                           .vchNo = 1,
                           .name = s(u"O'Brien"),
                           .qty = 1,
                           .amount = 1,
                           .mobile = mobile},
                          {.date = day(2021, 1, 9),
                           .vchNo = 2,
                           .name = s(u"O'Brien"),
                           .qty = 1,
                           .amount = 1,
                           .mobile = mobile},
                          {.date = day(2021, 1, 30),
                           .vchNo = 3,
                           .name = s(u"Other"),
                           .qty = 1,
                           .amount = 1,
                           .mobile = s(u"1")}});
        const GridRows rows =
            TopCustomersView(t.db()).rows(day(2021, 1, 5), day(2021, 1, 5), day(2021, 1, 10));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first(), (QStringList{s(u"O'Brien"), mobile, s(u"1"), s(u"1"), s(u"1.00"),
                                            s(u"09-01-2021"), s(u"1")}));
    }

    void withoutContact_lookedUpByEmptyText() {
        TestDatabase t;
        // Contact, quantity and amount are not given. The row still appears and counts one order,
        // but the last visit is looked up by an empty text, which a missing contact does not
        // equal, so even the customer's own order is not found.
        addLines(t.db(), {{.date = day(2021, 1, 5), .vchNo = 1, .name = s(u"Nobody")}});
        GridRows rows = TopCustomersView(t.db()).rows(day(2021, 1, 5), day(2021, 1, 5), day(2021, 1, 10));
        QCOMPARE(rows.size(), 1);
        // No order line has an empty contact text: no last visit; empty sums read 0.
        QCOMPARE(rows.first(),
                 (QStringList{s(u"Nobody"), QString(), s(u"1"), s(u"0"), s(u"0.00"), QString(), QString()}));

        // Now a line with an empty contact exists, outside the range. The range still gives the
        // one row, but its lookup by empty text finds this order of another name: 8 January, 10 -
        // 8 = 2 days.
        addLines(t.db(), {{.date = day(2021, 1, 8), .vchNo = 2, .name = s(u"Blank"), .mobile = s(u"")}});
        rows = TopCustomersView(t.db()).rows(day(2021, 1, 5), day(2021, 1, 5), day(2021, 1, 10));
        QCOMPARE(rows.first().mid(5), (QStringList{s(u"08-01-2021"), s(u"2")}));
    }

    void rows_rankedByAmountLargestFirst() {
        TestDatabase t;
        // The wanted order Bela, Chet, Anil differs from the order of entry, of names and of
        // quantities. Amounts compared as texts would fail as well, since "7.50" sorts above
        // "30.00".
        addLines(t.db(), {{.date = day(2021, 1, 5),
                           .vchNo = 1,
                           .name = s(u"Anil"),
                           .qty = 9,
                           .amount = 2,
                           .mobile = s(u"1")},
                          {.date = day(2021, 1, 5),
                           .vchNo = 2,
                           .name = s(u"Bela"),
                           .qty = 1,
                           .amount = 30,
                           .mobile = s(u"2")},
                          {.date = day(2021, 1, 5),
                           .vchNo = 3,
                           .name = s(u"Chet"),
                           .qty = 1,
                           .amount = 7.5,
                           .mobile = s(u"3")}});
        const GridRows rows =
            TopCustomersView(t.db()).rows(day(2021, 1, 5), day(2021, 1, 5), day(2021, 1, 5));
        QStringList names;
        for (const QStringList& row : rows)
            names.append(row.first());
        QCOMPARE(names, (QStringList{s(u"Bela"), s(u"Chet"), s(u"Anil")}));
    }

    // Two customers who share a name but not a mobile number: each is a row of its own in both lists, the
    // Dashboard's rows in the Top Customers list's order with its quantities and amounts.
    void twoCustomersOfOneName_areTwoRowsRankedAlikeInDashboardAndTopCustomers() {
        TestDatabase t;
        // The second Ravi has two orders: 80.5 + 10 = 90.50 and quantity 1 + 2 = 3. Grouped by
        // name alone, there would be one Ravi with 110.50 and quantity 12, and only two rows.
        addLines(t.db(), {{.date = day(2021, 1, 5),
                           .vchNo = 1,
                           .name = s(u"Ravi"),
                           .qty = 9,
                           .amount = 20,
                           .mobile = s(u"9000000001")},
                          {.date = day(2021, 1, 5),
                           .vchNo = 2,
                           .name = s(u"Ravi"),
                           .qty = 1,
                           .amount = 80.5,
                           .mobile = s(u"9000000002")},
                          {.date = day(2021, 1, 5),
                           .vchNo = 3,
                           .name = s(u"Mina"),
                           .qty = 5,
                           .amount = 50,
                           .mobile = s(u"9000000003")},
                          {.date = day(2021, 1, 5),
                           .vchNo = 4,
                           .name = s(u"Ravi"),
                           .qty = 2,
                           .amount = 10,
                           .mobile = s(u"9000000002")}});
        const GridRows top = TopCustomersView(t.db()).rows(day(2021, 1, 5), day(2021, 1, 5), day(2021, 1, 5));
        QStringList topRows;
        // Name, quantity and amount are picked out because the Dashboard's rows, joined whole
        // below, must consist of just these three. The contact is missing from the text, so the
        // first row's is checked on its own.
        for (const QStringList& row : top)
            topRows << QStringList{row.at(0), row.at(3), row.at(4)}.join(u':');
        const QStringList expected{s(u"Ravi:3:90.50"), s(u"Mina:5:50.00"), s(u"Ravi:9:20.00")};
        QCOMPARE(topRows, expected);
        QCOMPARE(top.at(0).at(1), s(u"9000000002"));

        const GridRows dashboard = DashboardView(t.db()).topCustomers(day(2021, 1, 5), day(2021, 1, 5));
        QStringList dashboardRows;
        for (const QStringList& row : dashboard)
            dashboardRows << row.join(u':');
        QCOMPARE(dashboardRows, expected);
        // The total is worked out from the rows handed in: 90.50 + 50.00 + 20.00.
        QCOMPARE(DashboardView::salesText(dashboard), s(u"160.50"));
    }

    void noOrdersInRange_noRows() {
        TestDatabase t;
        addLines(t.db(), {{.date = day(2021, 1, 5), .vchNo = 1, .name = s(u"Asha"), .mobile = s(u"1")}});
        QVERIFY(TopCustomersView(t.db()).rows(day(2021, 1, 6), day(2021, 1, 7), day(2021, 1, 10)).isEmpty());
        // A range that ends before it starts gives no rows. The ends are not swapped, or the order
        // of 5 January would be found between the 4th and the 6th.
        QVERIFY(TopCustomersView(t.db()).rows(day(2021, 1, 6), day(2021, 1, 4), day(2021, 1, 10)).isEmpty());
    }
};

// Runs on a QCoreApplication, so no display is needed. The moc output is included after the class
// because a class with Q_OBJECT is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestTopCustomers)
#include "tst_views_customers.moc"
