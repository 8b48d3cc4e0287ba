// A Refresh into a file that holds the download before writes only the orders that changed; whatever the
// file's state and whatever changed, it ends as a whole replacement of the lines would: the same lines
// for every order, the same ready rows of My Orders, the same figures in every view.
#include "StandInService.h"
#include "TestDatabase.h"
#include "download/DownloadErrors.h"
#include "download/OrdersDownload.h"
#include "platform/db/Database.h"
#include "platform/net/HttpClient.h"
#include "store/RowWriter.h"
#include "views/DashboardView.h"
#include "views/DateWiseSalesView.h"
#include "views/GroupWiseSalesView.h"
#include "views/ItemWiseSalesView.h"
#include "views/KeptOrderRows.h"
#include "views/MyOrdersView.h"
#include "views/TopCustomersView.h"
#include "web/ServiceAddress.h"

#include <QTest>
#include <random>
#include <sqlcipher/sqlite3.h>

using namespace orvane;
using orvane::test::StandInEndpoint;
using orvane::test::StandInService;
using orvane::test::TestDatabase;

namespace {

struct Line {
    qint64 order = 0;
    QDate date;
    int customer = 0;
    int item = 0;
    int qty = 1;
    QString status = QStringLiteral("Delivered");
};

const QDate kFirstDay(2026, 5, 1);

// A store's orders, oldest first, numbered with room between them: 1 to 4 lines an order, a few customers and
// items, two months of days.
QList<Line> makeStore(int orders, quint32 seed) {
    std::mt19937 random(seed);
    QList<Line> lines;
    for (int o = 1; o <= orders; ++o) {
        const QDate date = kFirstDay.addDays(o * 60 / orders);
        const int customer = int(random() % 7);
        const int count = int(random() % 4) + 1;
        for (int i = 0; i < count; ++i)
            lines.append({1000 + 2 * o, date, customer, int(random() % 9), int(random() % 3) + 1,
                          random() % 9 == 0 ? QStringLiteral("Cancelled") : QStringLiteral("Delivered")});
    }
    return lines;
}

QByteArray replyOf(const QList<Line>& lines) {
    QByteArray out = "[";
    for (const Line& l : lines) {
        if (out.size() > 1)
            out += ',';
        const QByteArray c = QByteArray::number(l.customer);
        const QByteArray i = QByteArray::number(l.item);
        out += "{\"entrydate\":\"" + l.date.toString(Qt::ISODate).toLatin1() + "\",\"vchno\":\"" +
               QByteArray::number(l.order) + "\",\"name\":\"Customer " + c + "\",\"address1\":\"Street " + c +
               "\",\"address2\":\"Village\",\"city\":\"Town " + c + "\",\"mobile\":\"98450" + c +
               "\",\"remarks\":\"\",\"itemid\":\"" + i + "\",\"itemname\":\"Item " + i + "\",\"batchid\":\"" +
               i + "\",\"batchno\":\"B-" + i + "\",\"itemgroupid\":\"" + QByteArray::number(l.item % 3) +
               "\",\"itemgroupname\":\"Group " + QByteArray::number(l.item % 3) + "\",\"qty\":\"" +
               QByteArray::number(l.qty) + "\",\"saleprice\":\"" + QByteArray::number(10.25 + l.item) +
               "\",\"mrp\":\"20\",\"status\":\"" + l.status.toLatin1() + "\"}";
    }
    return out + "]";
}

QList<qint64> ordersOf(const QList<Line>& lines) {
    QList<qint64> out;
    for (const Line& l : lines)
        if (out.isEmpty() || out.last() != l.order)
            out.append(l.order);
    return out;
}

QList<Line> withoutOrder(QList<Line> lines, qint64 order) {
    lines.removeIf([order](const Line& l) { return l.order == order; });
    return lines;
}

enum class Change {
    Nothing,
    StatusOfOne,
    NewAtEnd,
    VanishedInMiddle,
    LineAdded,
    LineRemoved,
    SecondDayInOne,
    NewBetween,
    NotRising,
    MostChanged,
    EmptyList,
};

// The reply after `change`, from the store before.
QList<Line> changed(const QList<Line>& before, Change change) {
    QList<Line> after = before;
    const QList<qint64> orders = ordersOf(before);
    const qint64 middle = orders.at(orders.size() / 2);
    switch (change) {
    case Change::Nothing:
        break;
    case Change::StatusOfOne:
        for (Line& l : after)
            if (l.order == middle)
                l.status = QStringLiteral("Cancelled by store");
        break;
    case Change::NewAtEnd: {
        QList<Line> more = makeStore(5, 99);
        for (Line& l : more) {
            l.order += 1000;
            l.date = kFirstDay.addDays(61);
        }
        after += more;
        break;
    }
    case Change::VanishedInMiddle:
        after = withoutOrder(after, middle);
        after = withoutOrder(after, orders.first());
        after = withoutOrder(after, orders.last());
        break;
    case Change::LineAdded: {
        qsizetype at = 0;
        while (after.at(at).order != middle)
            ++at;
        Line extra = after.at(at);
        extra.item = 8;
        after.insert(at + 1, extra);
        break;
    }
    case Change::LineRemoved:
        for (qsizetype at = after.size() - 1; at >= 0; --at)
            if (after.at(at).order == middle) {
                after.remove(at);
                break;
            }
        break;
    case Change::SecondDayInOne: {
        // One more group for the order in My Orders: its rows no longer fit where its rows were.
        Line extra =
            *std::find_if(after.begin(), after.end(), [&](const Line& l) { return l.order == middle; });
        extra.date = extra.date.addDays(1);
        qsizetype at = 0;
        while (after.at(at).order != middle)
            ++at;
        after.insert(at, extra);
        break;
    }
    case Change::NewBetween: {
        qsizetype at = 0;
        while (after.at(at).order <= middle)
            ++at;
        for (Line l : makeStore(1, 7)) {
            l.order = middle + 1;
            l.date = after.at(at - 1).date;
            after.insert(at++, l);
        }
        break;
    }
    case Change::NotRising: {
        // The first order comes last.
        QList<Line> first;
        for (const Line& l : after)
            if (l.order == orders.first())
                first.append(l);
        after = withoutOrder(after, orders.first());
        after += first;
        for (Line& l : after)
            if (l.order == middle)
                l.qty += 1;
        break;
    }
    case Change::MostChanged:
        for (Line& l : after)
            l.status = QStringLiteral("Accepted");
        break;
    case Change::EmptyList:
        after.clear();
        break;
    }
    return after;
}

// The file's states before the refresh.
enum class FileState {
    New,
    DownloadedBefore,
    RefreshedBefore,
    AfterFailedRefresh,
    EarlierVersion,
    LinesWrittenByAnotherProgram,
};

OrdersDownload::Thresholds lowThresholds(bool changesOnly = true) {
    OrdersDownload::Thresholds t;
    // Past the index threshold with a small store.
    t.rebuildIndexesUpTo = 16;
    t.changesOnly = changesOnly;
    return t;
}

void storeOrders(Database& db, const QList<Line>& lines, bool changesOnly = true) {
    OrdersDownload::store(db, {200, replyOf(lines)}, lowThresholds(changesOnly));
}

void bringTo(Database& db, FileState state, const QList<Line>& before) {
    switch (state) {
    case FileState::New:
        return;
    case FileState::DownloadedBefore:
        storeOrders(db, before);
        return;
    case FileState::RefreshedBefore:
        // Lines of earlier refreshes lie after the others, their rows in the places of the old ones.
        storeOrders(db, changed(changed(before, Change::MostChanged), Change::VanishedInMiddle));
        storeOrders(db, changed(before, Change::StatusOfOne));
        storeOrders(db, before);
        return;
    case FileState::AfterFailedRefresh: {
        storeOrders(db, before);
        QByteArray cut = replyOf(changed(before, Change::StatusOfOne));
        cut.chop(cut.size() / 3);
        try {
            OrdersDownload::store(db, {200, cut}, lowThresholds());
            QFAIL("a reply cut short was taken");
        } catch (const ReplyError&) {
        }
        return;
    }
    case FileState::EarlierVersion:
        storeOrders(db, before);
        db.execute(QStringLiteral("DROP TABLE OrderDigests"));
        return;
    case FileState::LinesWrittenByAnotherProgram:
        storeOrders(db, before);
        db.execute(QStringLiteral("UPDATE Inventory SET Qty = Qty + 1 WHERE rowid = 3"));
        return;
    }
}

// Every line, order by order, in the order the lines of one order were written.
QStringList linesByOrder(Database& db) {
    QStringList out;
    Recordset rs = db.openRecordset(QStringLiteral("SELECT * FROM Inventory ORDER BY VchNo, rowid"));
    for (; !rs.eof(); rs.moveNext()) {
        QStringList cells;
        for (int i = 0; i < rs.fieldCount(); ++i)
            cells << rs.value(i).toString();
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

QStringList joined(const GridRows& rows) {
    QStringList out;
    for (const QStringList& row : rows)
        out << row.join(QLatin1Char('|'));
    return out;
}

QStringList readyRows(Database& db) {
    QStringList out;
    if (!KeptOrderRows::forEachRow(db, [&](const QStringList& row) { out << row.join(QLatin1Char('|')); }))
        out << QStringLiteral("not current");
    return out;
}

// What every view shows over the whole store and over one week.
QStringList views(Database& db) {
    QStringList out;
    out << joined(MyOrdersView(db).rows());
    const QList<std::pair<QDate, QDate>> ranges = {{kFirstDay, kFirstDay.addDays(70)},
                                                   {kFirstDay.addDays(20), kFirstDay.addDays(27)}};
    for (const auto& [from, to] : ranges) {
        DashboardView dashboard(db);
        out << joined(dashboard.topCustomers(from, to)) << joined(dashboard.topItems(from, to))
            << joined(dashboard.groupSales(from, to)) << dashboard.billsText(from, to);
        out << joined(DateWiseSalesView(db).rows(from, to)) << joined(ItemWiseSalesView(db).rows(from, to))
            << joined(GroupWiseSalesView(db).rows(from, to))
            << joined(TopCustomersView(db).rows(from, to, kFirstDay.addDays(70)));
    }
    return out;
}

// Rows the engine inserted, changed or deleted through this connection so far.
qint64 rowsWritten(Database& db) {
    return sqlite3_total_changes(db.handle());
}

} // namespace

class TestDownloadRefresh : public QObject {
    Q_OBJECT

private slots:
    void refresh_endsAsWholeReplacement_data();
    void refresh_endsAsWholeReplacement();
    void secondRefresh_writesNothingWhenNothingChanged();
    void refreshOverHttps_writesOnlyChangedOrders();
};

void TestDownloadRefresh::refresh_endsAsWholeReplacement_data() {
    QTest::addColumn<FileState>("state");
    QTest::addColumn<Change>("change");
    QTest::addColumn<bool>("writesLittle");

    const QList<std::pair<const char*, Change>> changes = {
        {"nothing", Change::Nothing},
        {"status of one", Change::StatusOfOne},
        {"new at end", Change::NewAtEnd},
        {"vanished", Change::VanishedInMiddle},
        {"line added", Change::LineAdded},
        {"line removed", Change::LineRemoved},
        {"second day in one", Change::SecondDayInOne},
        {"new between", Change::NewBetween},
        {"not rising", Change::NotRising},
        {"most changed", Change::MostChanged},
        {"empty list", Change::EmptyList},
    };
    const QList<std::tuple<const char*, FileState, bool>> states = {
        {"new file", FileState::New, false},
        {"downloaded before", FileState::DownloadedBefore, true},
        {"refreshed before", FileState::RefreshedBefore, true},
        {"after failed refresh", FileState::AfterFailedRefresh, true},
        {"earlier version", FileState::EarlierVersion, false},
        {"lines written by another program", FileState::LinesWrittenByAnotherProgram, false},
    };
    for (const auto& [stateName, state, refreshes] : states)
        for (const auto& [changeName, change] : changes)
            QTest::addRow("%s, %s", stateName, changeName)
                << state << change
                << (refreshes && change != Change::NotRising && change != Change::MostChanged &&
                    change != Change::EmptyList && change != Change::SecondDayInOne &&
                    change != Change::NewBetween);
}

void TestDownloadRefresh::refresh_endsAsWholeReplacement() {
    QFETCH(FileState, state);
    QFETCH(Change, change);
    QFETCH(bool, writesLittle);
    const QList<Line> before = makeStore(80, 1);
    const QList<Line> after = changed(before, change);

    TestDatabase refreshed;
    bringTo(refreshed.db(), state, before);
    const qint64 writtenBefore = rowsWritten(refreshed.db());
    storeOrders(refreshed.db(), after);
    // A whole replacement writes every line and every ready row; a refresh those of a few orders.
    const qint64 written = rowsWritten(refreshed.db()) - writtenBefore;
    if (writesLittle)
        QVERIFY2(written < 40, qPrintable(QString::number(written)));
    else
        QVERIFY2(written >= after.size(), qPrintable(QString::number(written)));
    refreshed.reopen();

    TestDatabase replaced;
    storeOrders(replaced.db(), after, false);
    replaced.reopen();

    QCOMPARE(linesByOrder(refreshed.db()), linesByOrder(replaced.db()));
    QCOMPARE(readyRows(refreshed.db()), readyRows(replaced.db()));
    QVERIFY(KeptOrderRows::current(refreshed.db()));
    QCOMPARE(views(refreshed.db()), views(replaced.db()));

    // The file left behind takes the next refresh in the same way.
    storeOrders(refreshed.db(), before);
    TestDatabase again;
    storeOrders(again.db(), before, false);
    QCOMPARE(linesByOrder(refreshed.db()), linesByOrder(again.db()));
    QCOMPARE(readyRows(refreshed.db()), readyRows(again.db()));
    QCOMPARE(views(refreshed.db()), views(again.db()));
}

void TestDownloadRefresh::secondRefresh_writesNothingWhenNothingChanged() {
    const QList<Line> store = makeStore(40, 3);
    TestDatabase file;
    storeOrders(file.db(), store);
    storeOrders(file.db(), changed(store, Change::NewAtEnd));
    const QStringList rows = readyRows(file.db());
    const qint64 writtenBefore = rowsWritten(file.db());
    storeOrders(file.db(), changed(store, Change::NewAtEnd));
    // The download's time and the digests' mark, nothing else.
    QVERIFY2(rowsWritten(file.db()) - writtenBefore <= 4,
             qPrintable(QString::number(rowsWritten(file.db()) - writtenBefore)));
    QCOMPARE(readyRows(file.db()), rows);
}

void TestDownloadRefresh::refreshOverHttps_writesOnlyChangedOrders() {
    const QList<Line> store = makeStore(60, 5);
    const QList<Line> after = changed(changed(store, Change::StatusOfOne), Change::NewAtEnd);
    StandInService service;
    const Settings settings = service.settings();
    HttpClient client(settings.trustedCertificates);
    const ServiceAddress address(settings);
    TestDatabase file;
    service.replyWithBody(StandInEndpoint::Orders, replyOf(store), 200, 1);
    // A first download has nothing to compare with.
    QCOMPARE(OrdersDownload(file.db(), client, address).run(service.companyId()).newOrders, std::nullopt);

    service.replyWithBody(StandInEndpoint::Orders, replyOf(after), 200, 1);
    const qint64 writtenBefore = rowsWritten(file.db());
    const DownloadResult result = OrdersDownload(file.db(), client, address).run(service.companyId());
    QCOMPARE(result.rows, after.size());
    QCOMPARE(result.newOrders, std::optional<qsizetype>(5));
    const qint64 written = rowsWritten(file.db()) - writtenBefore;
    // The changed order and the new ones; a whole replacement writes every line.
    QVERIFY2(written < after.size() / 2, qPrintable(QString::number(written)));

    TestDatabase replaced;
    storeOrders(replaced.db(), after, false);
    QCOMPARE(linesByOrder(file.db()), linesByOrder(replaced.db()));
    QCOMPARE(readyRows(file.db()), readyRows(replaced.db()));
    QCOMPARE(views(file.db()), views(replaced.db()));
}

QTEST_GUILESS_MAIN(TestDownloadRefresh)
#include "tst_download_refresh.moc"
