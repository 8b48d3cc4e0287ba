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

// One order line written as it is, so that a day or a status can hold what the download never writes.
struct RawLine {
    QVariant date;
    int order;
    double amount;
    QVariant status;
};

struct StatusCase {
    const char* name;
    QList<RawLine> lines;
    QStringList marked;
    QStringList rows;   // the sales by status
    QString totalSales; // of the lines counted as sales; empty when not checked
};

QString bytes(const char* text, qsizetype size) {
    return QString::fromUtf8(text, size);
}

const QList<StatusCase>& statusCases() {
    const QVariant none;
    static const QList<StatusCase> cases = {
        {"spellings differing only in case, the first in binary order seen last",
         {{kFrom, 1, 10.10, s(u"delivered")},
          {kFrom.addDays(1), 2, 5, s(u"DELIVERED")},
          {kTo, 2, 2.5, s(u"Delivered")}},
         {},
         {s(u"DELIVERED|2|17.60")},
         s(u"17.60")},
        {"ordered by the name folded to lower case, without a status first",
         {{kFrom, 1, 1, s(u"Zed")},
          {kFrom, 2, 2, s(u"_hold")},
          {kFrom, 3, 3, s(u"apple")},
          {kFrom, 4, 4, s(u"Banana")},
          {kFrom, 5, 5, none},
          {kTo, 6, 6, s(u"")}},
         {},
         {s(u"(no status)|2|11.00"), s(u"_hold|1|2.00"), s(u"apple|1|3.00"), s(u"Banana|1|4.00"),
          s(u"Zed|1|1.00")},
         s(u"21.00")},
        {"marked statuses with lines in the range and before it, one only before it",
         {{kFrom.addDays(-2), 7, 99, s(u"lost")},
          {kFrom, 1, 3, s(u"LOST")},
          {kFrom.addDays(1), 2, 4, s(u"Lost")},
          {kFrom.addDays(-1), 8, 50, s(u"Refunded")},
          {kTo, 3, 1, s(u"Delivered")}},
         {s(u"Lost"), s(u"refunded")},
         {s(u"Delivered|1|1.00"), s(u"LOST (not counted)|2|7.00")},
         s(u"1.00")},
        {"an order with lines of two statuses counts once in each",
         {{kFrom, 1, 1, s(u"Packed")},
          {kFrom, 1, 2, s(u"Packed")},
          {kFrom, 1, 4, s(u"Delivered")},
          {kTo, 2, 8, s(u"packed")}},
         {},
         {s(u"Delivered|1|4.00"), s(u"Packed|2|11.00")},
         s(u"15.00")},
        {"a day stored with a time of day counts where its text falls",
         {{s(u"2026-05-09 23:00"), 1, 7, s(u"Delivered")},
          {s(u"2026-05-10 09:30"), 2, 6, s(u"Delivered")},
          {s(u"2026-05-12 18:00"), 3, 5, s(u"Delivered")}},
         {},
         {s(u"Delivered|1|6.00")},
         QString()},
        {"letters past ASCII keep their case, in groups and in the marked statuses",
         {{kFrom, 1, 1, s(u"\u00dcber")}, {kFrom, 2, 2, s(u"\u00fcber")}},
         {s(u"\u00dcBER")},
         {s(u"\u00dcber (not counted)|1|1.00"), s(u"\u00fcber|1|2.00")},
         s(u"2.00")},
        {"a zero byte both spellings hold ends the comparison",
         {{kFrom, 1, 1, bytes("Held\0a", 6)},
          {kFrom, 2, 2, bytes("HELD\0b", 6)},
          {kFrom, 3, 4, bytes("held\0", 5)}},
         {s(u"hELD")},
         {bytes("held\0|1|4.00", 12), bytes("HELD\0b|2|3.00", 13)},
         s(u"7.00")},
        {"a status stored as a blob is a group of its own, and always counted",
         {{kFrom, 1, 1, s(u"Cancelled")},
          {kFrom, 2, 2, QByteArray("Cancelled")},
          {kTo, 3, 4, s(u"cancelled")}},
         {s(u"Cancelled")},
         {s(u"Cancelled (not counted)|2|5.00"), s(u"Cancelled (not counted)|1|2.00")},
         s(u"2.00")},
    };
    return cases;
}

// The sales by status as the engine groups them, each sales cell with its exact sum.
QStringList engineSalesByStatus(Database& db) {
    const NotSalesStatuses notSales = NotSalesStatuses::load(db);
    Statement rows = db.prepare(
        QStringLiteral("SELECT Min(IfNull(SubType, '')) AS s, Count(DISTINCT VchNo), Sum(BasicAmount)"
                       " FROM Inventory WHERE \"Date\" BETWEEN ?1 AND ?2 AND TransactionType = 'Order'"
                       " GROUP BY IfNull(SubType, '') COLLATE NOCASE ORDER BY s COLLATE NOCASE"));
    rows.bindAll({kFrom, kTo});
    QStringList out;
    while (rows.step()) {
        QString status = nameText(rows.column(0));
        if (status.isEmpty())
            status = QString::fromUtf16(StorePerformanceView::noStatusText);
        else if (notSales.contains(status))
            status += QString::fromUtf16(StorePerformanceView::notCountedSuffix);
        out << status + u'|' + quantityText(rows.column(1)) + u'|' + amountText(rows.column(2)) + u'|' +
                   QString::number(valueAsNumber(rows.column(2)), 'g', 17);
    }
    return out;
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

    // The sales by status group as the engine groups the statuses: without regard to case (ASCII only),
    // named by the first spelling in binary order, and over the range's lines of every status.
    void storePerformance_salesByStatus_groupsAsTheEngine_data() {
        QTest::addColumn<int>("index");
        for (qsizetype i = 0; i < statusCases().size(); ++i)
            QTest::addRow("%s", statusCases().at(i).name) << int(i);
    }
    void storePerformance_salesByStatus_groupsAsTheEngine() {
        QFETCH(int, index);
        const StatusCase& c = statusCases().at(index);
        TestDatabase t;
        for (const RawLine& line : c.lines) {
            t.db().execute(
                QStringLiteral("INSERT INTO Inventory (\"Date\", TransactionType, VchNo, BasicAmount,"
                               " SubType) VALUES (?1, 'Order', ?2, ?3, ?4)"),
                {line.date, line.order, line.amount, line.status});
        }
        NotSalesStatuses::save(t.db(), c.marked);
        const StorePerformance p = StorePerformanceView(t.db()).compute(kFrom, kTo);
        QCOMPARE(joined(p.salesByStatus), c.rows);
        QStringList withExact;
        for (qsizetype r = 0; r < p.salesByStatus.size(); ++r)
            withExact << p.salesByStatus.at(r).join(u'|') + u'|' +
                             QString::number(p.salesByStatus.exact.at(r).at(2), 'g', 17);
        QCOMPARE(withExact, engineSalesByStatus(t.db()));
        if (!c.totalSales.isEmpty())
            QCOMPARE(p.totalSales.text, c.totalSales);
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
