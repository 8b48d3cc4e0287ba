#include "OrderLines.h"
#include "TestDatabase.h"
#include "platform/base/ValueText.h"
#include "platform/db/Database.h"
#include "views/DashboardView.h"
#include "views/DateWiseSalesView.h"
#include "views/GroupWiseSalesView.h"
#include "views/ItemWiseSalesView.h"
#include "views/KeptOrderRows.h"
#include "views/MyOrdersView.h"
#include "views/NotSalesStatuses.h"
#include "views/StorePerformanceView.h"
#include "views/TopCustomersView.h"

#include <QTest>
#include <functional>

using namespace orvane;
using orvane::test::addLines;
using orvane::test::day;
using orvane::test::OrderLine;
using orvane::test::TestDatabase;

namespace {

QString s(const char16_t* text) {
    return QString::fromUtf16(text);
}

const QDate kFrom = day(2026, 5, 10);
const QDate kTo = day(2026, 5, 12);
const QDate kToday = day(2026, 5, 14);

// Orders of three statuses over the range 10-05-2026 .. 12-05-2026, its previous period (07-05 .. 09-05)
// and the day after it: one cancelled order spelled in lower case, a line without a status, a status with
// a quote in it, and Bob's last order (after the range) a cancelled one.
QList<OrderLine> sampleLines() {
    const auto line = [](QDate date, int order, const char16_t* name, const char16_t* mobile,
                         const char16_t* item, const char16_t* group, double qty, double amount,
                         QVariant status) {
        return OrderLine{.date = date,
                         .vchNo = order,
                         .name = s(name),
                         .item = s(item),
                         .group = s(group),
                         .qty = qty,
                         .amount = amount,
                         .mobile = s(mobile),
                         .status = std::move(status)};
    };
    const QVariant delivered = s(u"Delivered");
    const QVariant cancelled = s(u"Cancelled");
    const QVariant returned = s(u"Returned");
    return {
        line(day(2026, 5, 8), 7, u"Ann", u"111", u"Tea", u"Drinks", 1, 20, delivered),
        line(day(2026, 5, 9), 8, u"Bob", u"222", u"Tea", u"Drinks", 4, 80, cancelled),
        line(day(2026, 5, 10), 1, u"Ann", u"111", u"Tea", u"Drinks", 2, 40.10, delivered),
        line(day(2026, 5, 10), 1, u"Ann", u"111", u"Milk", u"Dairy", 1, 20.05, delivered),
        line(day(2026, 5, 10), 2, u"Bob", u"222", u"Tea", u"Drinks", 5, 100.25, cancelled),
        line(day(2026, 5, 11), 3, u"Ann", u"111", u"Bread", u"Bakery", 1, 30, returned),
        line(day(2026, 5, 11), 4, u"Cy", u"333", u"Milk", u"Dairy", 3, 60.15, delivered),
        line(day(2026, 5, 11), 10, u"Bob", u"222", u"Bread", u"Bakery", 1, 15.5, delivered),
        line(day(2026, 5, 12), 5, u"Bob", u"222", u"Tea", u"Drinks", 1, 20.02, s(u"cancelled")),
        line(day(2026, 5, 12), 5, u"Bob", u"222", u"Salt", u"Spice", 1, 5, s(u"cancelled")),
        line(day(2026, 5, 12), 6, u"Dee", u"444", u"Salt", u"Spice", 2, 10, QVariant()),
        line(day(2026, 5, 12), 11, u"Eve", u"555", u"Salt", u"Spice", 1, 7.25, s(u"Won't deliver")),
        line(day(2026, 5, 13), 9, u"Bob", u"222", u"Milk", u"Dairy", 1, 20, cancelled),
    };
}

// The sample's lines without those of the given statuses (compared without regard to case).
QList<OrderLine> linesWithout(const QStringList& statuses) {
    QList<OrderLine> kept;
    for (const OrderLine& line : sampleLines()) {
        if (line.status.isNull() || !statuses.contains(line.status.toString(), Qt::CaseInsensitive))
            kept.append(line);
    }
    return kept;
}

QStringList joined(const GridRows& rows) {
    QStringList out;
    for (const QStringList& row : rows)
        out << row.join(QLatin1Char('|'));
    return out;
}

QStringList points(const QString& name, const PerformanceSeries& series) {
    QStringList out;
    for (const PerformancePoint& p : series)
        out << name + u':' + p.label + u'=' + p.text;
    return out;
}

QStringList figure(const QString& name, const PerformanceFigure& f) {
    return {name + u':' + f.text + u'|' + f.previousText + u'|' + f.changeText};
}

// Everything a sales view shows for the range, as text, its total of sales last (the exact sum of the
// Sales column rounded once, as the grid's totals line and the Dashboard's label write it).
struct SalesView {
    const char* name;
    std::function<QStringList(Database&)> shown;
};

QStringList withTotal(const GridRows& rows, qsizetype salesColumn) {
    return joined(rows) << u"total " + amountText(rows.columnSum(salesColumn));
}

const QList<SalesView>& salesViews() {
    static const QList<SalesView> views = {
        {"Item Wise", [](Database& db) { return withTotal(ItemWiseSalesView(db).rows(kFrom, kTo), 2); }},
        {"Group Wise", [](Database& db) { return withTotal(GroupWiseSalesView(db).rows(kFrom, kTo), 2); }},
        {"Date Wise", [](Database& db) { return withTotal(DateWiseSalesView(db).rows(kFrom, kTo), 3); }},
        {"Top Customers",
         [](Database& db) { return withTotal(TopCustomersView(db).rows(kFrom, kTo, kToday), 4); }},
        {"Dashboard",
         [](Database& db) {
             DashboardView view(db);
             const GridRows customers = view.topCustomers(kFrom, kTo);
             const GridRows items = view.topItems(kFrom, kTo);
             return joined(customers) + joined(items) + joined(view.groupSales(kFrom, kTo)) +
                    QStringList{DashboardView::salesText(customers), DashboardView::stockText(items),
                                view.billsText(kFrom, kTo), u"total " + DashboardView::salesText(customers)};
         }},
        {"Store Performance",
         [](Database& db) {
             const StorePerformance p = StorePerformanceView(db).compute(kFrom, kTo);
             return points(s(u"day"), p.salesPerDay) + points(s(u"before"), p.previousSalesPerDay) +
                    points(s(u"group"), p.salesByGroup) + points(s(u"item"), p.topItems) +
                    points(s(u"weekday"), p.billsPerWeekday) + figure(s(u"bills"), p.bills) +
                    figure(s(u"average"), p.averageBill) + figure(s(u"items"), p.itemsSold) +
                    figure(s(u"sales"), p.totalSales) + QStringList{u"total " + p.totalSales.text};
         }},
    };
    return views;
}

// The sample's sales over the range without the given statuses, added exactly and rounded once.
QString expectedTotal(const QStringList& without) {
    double sum = 0;
    for (const OrderLine& line : linesWithout(without)) {
        if (line.date >= kFrom && line.date <= kTo)
            sum += line.amount.toDouble();
    }
    return u"total " + amountText(sum);
}

QStringList myOrders(Database& db) {
    return joined(MyOrdersView(db).rows());
}

} // namespace

class TestNotSalesStatuses : public QObject {
    Q_OBJECT

private slots:
    // Each view with statuses marked shows exactly what it shows, with none marked, over a copy that has
    // no line of those statuses: the marked orders' lines are left out, and nothing else changes.
    void everySalesView_leavesOutExactlyTheMarkedStatuses_data() {
        QTest::addColumn<int>("view");
        QTest::addColumn<QStringList>("marked");
        QTest::addColumn<QStringList>("leftOut");
        const struct {
            const char* name;
            QStringList marked;
            QStringList leftOut;
        } choices[] = {
            {"none marked", {}, {}},
            {"Cancelled, either spelling", {s(u"Cancelled")}, {s(u"Cancelled")}},
            {"Cancelled and Returned", {s(u"Returned"), s(u"CANCELLED")}, {s(u"Cancelled"), s(u"Returned")}},
            {"a status with a quote", {s(u"Won't deliver")}, {s(u"Won't deliver")}},
            {"a status no order has", {s(u"Lost")}, {}},
        };
        for (qsizetype v = 0; v < salesViews().size(); ++v) {
            for (const auto& choice : choices) {
                QTest::addRow("%s, %s", salesViews().at(v).name, choice.name)
                    << int(v) << choice.marked << choice.leftOut;
            }
        }
    }
    void everySalesView_leavesOutExactlyTheMarkedStatuses() {
        QFETCH(int, view);
        QFETCH(QStringList, marked);
        QFETCH(QStringList, leftOut);
        const SalesView& sales = salesViews().at(view);

        TestDatabase withAll;
        addLines(withAll.db(), sampleLines());
        const QStringList everything = sales.shown(withAll.db());
        QCOMPARE(everything.last(), expectedTotal({}));
        NotSalesStatuses::save(withAll.db(), marked);

        TestDatabase without;
        addLines(without.db(), linesWithout(leftOut));
        const QStringList expected = sales.shown(without.db());
        QCOMPARE(sales.shown(withAll.db()), expected);
        QCOMPARE(expected.last(), expectedTotal(leftOut));
        // The sample gives every view something to leave out.
        QCOMPARE(expected == everything, leftOut.isEmpty());
    }

    void storePerformance_salesByStatus_listsEveryStatusAndFlagsThoseNotCounted() {
        TestDatabase t;
        addLines(t.db(), sampleLines());
        const QStringList unmarked{s(u"(no status)|1|10.00"), s(u"Cancelled|2|125.27"),
                                   s(u"Delivered|3|135.80"), s(u"Returned|1|30.00"),
                                   s(u"Won't deliver|1|7.25")};
        QCOMPARE(joined(StorePerformanceView(t.db()).compute(kFrom, kTo).salesByStatus), unmarked);
        NotSalesStatuses::save(t.db(), {s(u"cancelled"), s(u"Returned")});
        const GridRows rows = StorePerformanceView(t.db()).compute(kFrom, kTo).salesByStatus;
        QCOMPARE(joined(rows), (QStringList{s(u"(no status)|1|10.00"), s(u"Cancelled (not counted)|2|125.27"),
                                            s(u"Delivered|3|135.80"), s(u"Returned (not counted)|1|30.00"),
                                            s(u"Won't deliver|1|7.25")}));
        // The sales are exact sums: the column adds up to every order line of the range.
        QCOMPARE(amountText(rows.columnSum(2)), expectedTotal({}).mid(6));
    }

    void myOrders_listsEveryOrderWhateverIsMarked() {
        TestDatabase t;
        addLines(t.db(), sampleLines());
        QVERIFY(KeptOrderRows::ensureCurrent(t.db()));
        const QStringList before = myOrders(t.db());
        QCOMPARE(before.size(), 11);
        NotSalesStatuses::save(t.db(), {s(u"Cancelled"), s(u"Returned")});
        // Keeping the choice writes no order line: the ready rows stay current and list the same orders.
        QVERIFY(KeptOrderRows::current(t.db()));
        QCOMPARE(myOrders(t.db()), before);
        GridRows fromLines;
        MyOrdersView(t.db()).forEachRowFromLines([&fromLines](const QStringList& row) { fromLines << row; });
        QCOMPARE(joined(fromLines), before);
        QCOMPARE(before.filter(s(u"|cancelled|"), Qt::CaseInsensitive).size(), 4);
    }

    void choice_survivesReopeningAndIsReplacedWhole() {
        TestDatabase t;
        addLines(t.db(), sampleLines());
        NotSalesStatuses::save(t.db(), {s(u"Returned"), s(u"Cancelled"), s(u"cancelled")});
        t.reopen();
        QCOMPARE(NotSalesStatuses::load(t.db()).statuses(), (QStringList{s(u"Cancelled"), s(u"Returned")}));
        QCOMPARE(NotSalesStatuses::load(t.db()).caption(), s(u"Not counted: Cancelled, Returned"));
        QCOMPARE(DashboardView(t.db()).billsText(kFrom, kTo), s(u"5"));
        NotSalesStatuses::save(t.db(), {s(u"Won't deliver")});
        t.reopen();
        QCOMPARE(NotSalesStatuses::load(t.db()).statuses(), QStringList{s(u"Won't deliver")});
        NotSalesStatuses::save(t.db(), {});
        t.reopen();
        QVERIFY(NotSalesStatuses::load(t.db()).isEmpty());
        QCOMPARE(NotSalesStatuses::load(t.db()).caption(), QString());
        QCOMPARE(DashboardView(t.db()).billsText(kFrom, kTo), s(u"8"));
    }

    // A file written before the choice existed has no table for it: nothing is marked, the views read it
    // as they always did, and the first choice kept makes the table.
    void olderFile_withoutTheTable_opensWithNoneMarked() {
        TestDatabase t;
        addLines(t.db(), sampleLines());
        t.reopen();
        QVERIFY(!t.db().tableExists(s(u"NotSalesStatus")));
        QVERIFY(NotSalesStatuses::load(t.db()).isEmpty());
        for (const SalesView& view : salesViews())
            QCOMPARE(view.shown(t.db()).last(), expectedTotal({}));
        QCOMPARE(NotSalesStatuses::choices(t.db()),
                 (QStringList{s(u"Cancelled"), s(u"Delivered"), s(u"Returned"), s(u"Won't deliver")}));
        QVERIFY(!t.db().tableExists(s(u"NotSalesStatus")));
        NotSalesStatuses::save(t.db(), {s(u"Cancelled")});
        QVERIFY(t.db().tableExists(s(u"NotSalesStatus")));
    }

    void choices_keepAMarkedStatusThatNoOrderHasAnyLonger() {
        TestDatabase t;
        addLines(t.db(), {{.date = kFrom, .vchNo = 1, .amount = 5, .status = s(u"Delivered")},
                          {.date = kFrom, .vchNo = 2, .amount = 5, .status = s(u"")},
                          {.date = kFrom, .vchNo = 3, .amount = 5, .status = QVariant()}});
        NotSalesStatuses::save(t.db(), {s(u"Lost"), s(u"Abandoned")});
        QCOMPARE(NotSalesStatuses::present(t.db()), QStringList{s(u"Delivered")});
        QCOMPARE(NotSalesStatuses::choices(t.db()),
                 (QStringList{s(u"Abandoned"), s(u"Delivered"), s(u"Lost")}));
        // Lines without a status, none sent or blank, are one row of the sales by status.
        QCOMPARE(joined(StorePerformanceView(t.db()).compute(kFrom, kFrom).salesByStatus),
                 (QStringList{s(u"(no status)|2|10.00"), s(u"Delivered|1|5.00")}));
    }

    // The condition names the statuses only as parameters, whatever they hold.
    void condition_bindsTheStatusesAsParameters() {
        const NotSalesStatuses none;
        QCOMPARE(none.condition(3), QString());
        QVERIFY(none.parameters().isEmpty());
        const NotSalesStatuses marked({s(u"Won't deliver"), s(u"x') OR 1=1 --"), s(u"WON'T DELIVER")});
        QCOMPARE(marked.condition(3), s(u" AND (SubType IS NULL OR SubType COLLATE NOCASE NOT IN (?3, ?4))"));
        QCOMPARE(marked.parameters(), (QVariantList{s(u"Won't deliver"), s(u"x') OR 1=1 --")}));
        QVERIFY(marked.contains(s(u"won't DELIVER")));
        QVERIFY(!marked.contains(s(u"Won't")));
    }
};

QTEST_GUILESS_MAIN(TestNotSalesStatuses)
#include "tst_notsalesstatuses.moc"
