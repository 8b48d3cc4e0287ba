// My Orders' ready rows, kept beside the order lines, always give what the list's own statement gives over
// the lines: after a download, after a failed one, after anyone else writes the lines, and for a file
// written before the rows were kept.
#include "OrderLines.h"
#include "TestDatabase.h"
#include "download/DownloadErrors.h"
#include "download/OrdersDownload.h"
#include "download/TableReplacement.h"
#include "platform/db/Recordset.h"
#include "platform/net/HttpClient.h"
#include "platform/net/Json.h"
#include "platform/net/JsonStream.h"
#include "store/RowBatch.h"
#include "store/RowWriter.h"
#include "views/KeptOrderRows.h"
#include "views/MyOrdersView.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>
#include <random>

using namespace orvane;
using orvane::test::addLines;
using orvane::test::day;
using orvane::test::TestDatabase;

namespace {

QByteArray line(const char* date, const char* vchno, const char* name, const char* status, const char* qty,
                const char* price, const char* city = R"("Pune")", const char* remarks = R"("")") {
    return QByteArray(R"({"entrydate":)") + date + R"(,"vchno":)" + vchno + R"(,"name":)" + name +
           R"(,"address1":"1 Main St","address2":"","city":)" + city + R"(,"mobile":"98450","remarks":)" +
           remarks + R"(,"itemid":1,"itemname":"Tea","batchid":1,"batchno":"","itemgroupid":2,)" +
           R"("itemgroupname":"Drinks","qty":)" + qty + R"(,"saleprice":)" + price + R"(,"mrp":0,"status":)" +
           status + "}";
}

// Every grouping case that has gone wrong somewhere: names that differ only in case, empty and missing
// names, one day, a month's and a year's last day, a status that differs on one line of an order, an
// order without a number, texts with tabs and non-ASCII letters, amounts that round.
QByteArray trickyReply() {
    const QByteArrayList lines = {
        line(R"("2021-01-31")", "17", R"("Asha")", R"("Pending")", "1", "100"),
        line(R"("2021-01-31")", "17", R"("ASHA")", R"("pending")", "2", "0.1"),
        line(R"("2021-01-31")", "17", R"("Asha")", R"("Delivered")", "1", "0.2"),
        line(R"("2021-02-01")", "18", R"("")", R"("Pending")", "1.5", "3.333"),
        line(R"("2021-02-01")", "18", "null", R"("Pending")", "1", "1"),
        line(R"("2021-02-01")", "19", R"("Ünïcödé ✓")", R"("Pending")", "1", "19.995", R"("pune")"),
        line(R"("2021-02-01")", "19", R"("ünïcödé ✓")", R"("Pending")", "1", "0.005", R"("PUNE")"),
        line(R"("2020-12-31")", "null", R"("Dev")", R"("Pending")", "1", "5"),
        line(R"("2020-12-30")", "null", R"("Dev")", R"("Pending")", "1", "5"),
        line(R"("2021-02-01")", "20", R"("tab\there")", R"("Cancelled")", "-1", "12.5", R"("Pune")",
             R"("ring\ttwice")"),
        line(R"("2021-02-01")", "20", R"("tab\there")", R"("Cancelled")", "3", "1e3", R"("Pune")",
             R"("ring\ttwice")"),
        line(R"("2021-02-02")", "17", R"("Asha")", R"("Pending")", "1", "1"),
    };
    return "[" + lines.join(",\n") + "]";
}

// A bigger store with few distinct values, so that many lines share an order and many orders a name.
QByteArray generatedReply(int lines, quint32 seed) {
    std::mt19937 random(seed);
    const QList<const char*> names = {R"("Asha")", R"("asha")", R"("")", "null", R"("Dev")", R"("DEV ")"};
    const QList<const char*> statuses = {R"("Pending")", R"("pending")", R"("Delivered")"};
    const QList<const char*> dates = {R"("2021-01-31")", R"("2021-02-01")", R"("2020-02-29")",
                                      R"("2020-12-31")"};
    QByteArrayList out;
    for (int i = 0; i < lines; ++i) {
        const QByteArray number = QByteArray::number(1 + random() % 60);
        const QByteArray qty = QByteArray::number(1 + random() % 5);
        const QByteArray price = QByteArray::number(double(random() % 100000) / 100, 'f', 2);
        out << line(dates[random() % dates.size()], number.constData(), names[random() % names.size()],
                    statuses[random() % statuses.size()], qty.constData(), price.constData());
    }
    return "[" + out.join(",") + "]";
}

// Lines as the service sends them, order after order in rising numbers, an order's lines together:
// several lines an order, spellings that differ in case within an order, an order over two days.
// `late` puts order number 5 once more at the end; `unnumbered` adds an order without a number.
QByteArray inOrderReply(int orders, quint32 seed, bool late = false, bool unnumbered = false) {
    std::mt19937 random(seed);
    const QList<const char*> names = {R"("Asha")", R"("asha")", R"("")", "null", R"("Dev")"};
    const QList<const char*> statuses = {R"("Pending")", R"("pending")", R"("Delivered")"};
    QByteArrayList out;
    for (int order = 1; order <= orders; ++order) {
        const QByteArray number = QByteArray::number(order * 3);
        const int lines = order % 11 == 0 ? 20 : 1 + int(random() % 4);
        for (int i = 0; i < lines; ++i) {
            const QByteArray date = order % 13 == 0 && i == 0 ? R"("2021-01-31")" : R"("2021-02-01")";
            out << line(date.constData(), number.constData(),
                        names[random() % 2 ? 0 : random() % names.size()],
                        statuses[random() % 5 ? 0 : random() % statuses.size()], "1", "2.5");
        }
    }
    if (late)
        out << line(R"("2021-02-01")", "15", R"("ASHA")", R"("Pending")", "1", "1");
    if (unnumbered)
        out << line(R"("2021-02-01")", "null", R"("Dev")", R"("Pending")", "1", "1");
    return "[" + out.join(",") + "]";
}

// Lines as most stores send them: order after order in rising numbers, each order spelled one way
// throughout, some over two days or with a line of another status (groups of one order to be put in the
// list's order), missing and empty names, non-ASCII letters that differ in case only, prices with cents.
QByteArray consistentReply(int orders, quint32 seed) {
    std::mt19937 random(seed);
    const QList<const char*> names = {R"("Asha")", R"("Ärzte")", R"("ärzte")", R"("")", "null", R"("Dev")"};
    QByteArrayList out;
    for (int order = 1; order <= orders; ++order) {
        const QByteArray number = QByteArray::number(order * 2 + 1000);
        const char* name = names[random() % names.size()];
        const int lines = 1 + int(random() % 5);
        for (int i = 0; i < lines; ++i) {
            const char* date = order % 7 == 0 && i % 2 == 1 ? R"("2021-01-31")" : R"("2021-02-01")";
            const char* status = order % 5 == 0 && i == lines - 1 ? R"("Delivered")" : R"("Pending")";
            const QByteArray qty = QByteArray::number(1 + random() % 4);
            const QByteArray price = QByteArray::number(double(random() % 100000) / 100, 'f', 2);
            out << line(date, number.constData(), name, status, qty.constData(), price.constData());
        }
    }
    return "[" + out.join(",") + "]";
}

void download(Database& db, const QByteArray& body) {
    OrdersDownload::store(db, HttpReply{200, body});
}

GridRows keptRows(Database& db) {
    GridRows rows;
    if (!KeptOrderRows::forEachRow(db, [&rows](const QStringList& row) { rows.append(row); }))
        qFatal("the kept rows are not current");
    return rows;
}

// What the list hands the grid as UTF-8 cells, read back as texts.
GridRows utf8Rows(Database& db) {
    GridRows rows;
    MyOrdersView(db).forEachRowUtf8([&rows](std::span<const QByteArrayView> cells) {
        QStringList row;
        for (const QByteArrayView cell : cells)
            row << QString::fromUtf8(cell);
        rows.append(row);
    });
    return rows;
}

// The indexes made again at line 100, so that small replies pass that line.
constexpr OrdersDownload::Thresholds kLowIndexThreshold{.rebuildIndexesUpTo = 100};

// The states the program leaves a file in, before the next orders download.
enum class FileState {
    New,                    // made by the database tool
    Started,                // opened by the panel: start-up made the ready rows
    DownloadedBefore,       // holds an earlier copy
    AfterFailedDownload,    // an earlier copy, then a download whose reply broke off
    AfterCancelledDownload, // an earlier copy, then a download cancelled part way
    EarlierVersionLines,    // lines written by a version that kept no ready rows
    EarlierVersionLayout,   // ready rows of the earlier layout
    LinesWrittenByOthers,   // an earlier copy, then lines written by another program (rows out of date)
};

void leaveFileIn(Database& db, FileState state) {
    const QByteArray earlier = inOrderReply(300, 11);
    const QByteArray later = inOrderReply(300, 12);
    switch (state) {
    case FileState::New:
        return;
    case FileState::Started:
        QVERIFY(KeptOrderRows::ensureCurrent(db));
        return;
    case FileState::DownloadedBefore:
        QVERIFY(KeptOrderRows::ensureCurrent(db));
        OrdersDownload::store(db, HttpReply{200, earlier}, kLowIndexThreshold);
        return;
    case FileState::AfterFailedDownload:
        leaveFileIn(db, FileState::DownloadedBefore);
        QVERIFY_THROWS_EXCEPTION(
            ReplyError, OrdersDownload::store(db, HttpReply{200, later.chopped(40)}, kLowIndexThreshold));
        return;
    case FileState::AfterCancelledDownload: {
        leaveFileIn(db, FileState::DownloadedBefore);
        // Cancel ends the download where it stands: the reply half read, never finished.
        TableDownload download(db, OrdersDownload::plan(kLowIndexThreshold));
        download.replyStarted(200);
        download.replyData(later.constData(), later.size() / 2);
        return;
    }
    case FileState::EarlierVersionLines:
        addLines(db, {{.date = day(2021, 1, 5), .vchNo = 17, .name = u"Asha"_qs, .qty = 1, .amount = 4},
                      {.date = day(2021, 1, 4), .vchNo = 18, .qty = 1, .amount = 1}});
        return;
    case FileState::EarlierVersionLayout:
        leaveFileIn(db, FileState::DownloadedBefore);
        db.execute(u"UPDATE KeptRows SET Name = 'MyOrders'"_qs);
        return;
    case FileState::LinesWrittenByOthers:
        leaveFileIn(db, FileState::DownloadedBefore);
        db.execute(u"DELETE FROM Inventory WHERE VchNo = 6"_qs);
        return;
    }
}

// The order numbers of a reply's lines, in its order.
QVariantList replyLines(const QByteArray& reply) {
    QVariantList numbers;
    for (const QJsonValue line : ParseJson(reply)->toArray())
        numbers << line[u"vchno"].toVariant().toLongLong();
    return numbers;
}

QStringList namesOnInventory(Database& db, const QString& type) {
    QStringList names;
    Recordset rs =
        db.openRecordset(u"SELECT name FROM sqlite_master WHERE type = ? AND tbl_name = 'Inventory'"
                         " ORDER BY name"_qs,
                         {type});
    for (; !rs.eof(); rs.moveNext())
        names << rs.value(0).toString();
    return names;
}

GridRows statementRows(Database& db);
void compareRows(const GridRows& kept, const GridRows& statement);

// What every orders download leaves: the reply's lines, the ready rows that those lines group into, and
// the triggers and indexes of a new file, once each, the triggers at work.
void checkDownloaded(Database& db, const QByteArray& reply) {
    QVariantList numbers;
    for (Recordset rs = db.openRecordset(u"SELECT VchNo FROM Inventory ORDER BY rowid"_qs); !rs.eof();
         rs.moveNext())
        numbers << rs.value(0).toLongLong();
    QCOMPARE(numbers, replyLines(reply));
    QVERIFY(KeptOrderRows::current(db));
    compareRows(keptRows(db), statementRows(db));
    QCOMPARE(namesOnInventory(db, u"trigger"_qs),
             (QStringList{u"inventory_delete_ages_kept_rows"_qs, u"inventory_insert_ages_kept_rows"_qs,
                          u"inventory_update_ages_kept_rows"_qs}));
    QCOMPARE(namesOnInventory(db, u"index"_qs),
             (QStringList{u"idx_inventory_contact"_qs, u"idx_inventory_type_date"_qs}));
    Transaction probe(db); // rolled back: the write only shows that the triggers mark the rows
    db.execute(u"UPDATE Inventory SET Qty = Qty WHERE rowid = (SELECT min(rowid) FROM Inventory)"_qs);
    QCOMPARE(KeptOrderRows::current(db), numbers.isEmpty());
}

GridRows statementRows(Database& db) {
    GridRows rows;
    MyOrdersView(db).forEachRowFromLines([&rows](const QStringList& row) { rows.append(row); });
    return rows;
}

void compareRows(const GridRows& kept, const GridRows& statement) {
    QCOMPARE(kept.size(), statement.size());
    for (qsizetype i = 0; i < kept.size(); ++i)
        QVERIFY2(kept[i] == statement[i], qPrintable(QStringLiteral("row %1\n kept:      %2\n statement: %3")
                                                         .arg(i + 1)
                                                         .arg(kept[i].join(u'|'), statement[i].join(u'|'))));
}

} // namespace

class TestKeptOrderRows : public QObject {
    Q_OBJECT

private slots:
    void afterDownload_sameRowsAsTheStatement_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::newRow("tricky groupings") << trickyReply();
        QTest::newRow("generated store") << generatedReply(3000, 11);
        QTest::newRow("orders spelled one way, past several batches") << consistentReply(2000, 12);
        QTest::newRow("empty list") << QByteArray("[]");
    }
    void afterDownload_sameRowsAsTheStatement() {
        QFETCH(QByteArray, reply);
        TestDatabase t;
        download(t.db(), reply);
        QVERIFY(KeptOrderRows::current(t.db()));
        compareRows(keptRows(t.db()), statementRows(t.db()));
        // What the list shows is the kept rows, as texts and as the grid's UTF-8 cells.
        compareRows(MyOrdersView(t.db()).rows(), keptRows(t.db()));
        compareRows(utf8Rows(t.db()), keptRows(t.db()));
        // And they stay so for the next run of the program.
        t.reopen();
        QVERIFY(KeptOrderRows::current(t.db()));
        compareRows(keptRows(t.db()), statementRows(t.db()));
    }

    // The download makes the rows from the lines while they are in memory, an order at a time, and makes
    // them from all the lines instead wherever its order does not hold.
    void madeWhileWriting_sameRowsAsTheStatement_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::newRow("order numbers rising") << inOrderReply(300, 5);
        QTest::newRow("one order number again at the end") << inOrderReply(300, 6, true);
        QTest::newRow("an order without a number at the end") << inOrderReply(300, 7, false, true);
        QTest::newRow("fewer lines than a part") << inOrderReply(2, 8);
        QTest::newRow("tricky groupings") << trickyReply();
    }
    void madeWhileWriting_sameRowsAsTheStatement() {
        QFETCH(QByteArray, reply);
        TestDatabase t;
        OrdersDownload::store(t.db(), HttpReply{200, reply}, kLowIndexThreshold);
        QVERIFY(KeptOrderRows::current(t.db()));
        compareRows(keptRows(t.db()), statementRows(t.db()));
    }

    // The rows made from the lines while they are in memory, with the lines themselves never written: the
    // rows come from memory where the lines' order holds, and from Inventory's (no) lines where it does
    // not, which shows the way they were made.
    void madeFromLinesInMemory_whereTheirOrderHolds_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("fromMemory");
        QTest::newRow("orders spelled one way") << consistentReply(400, 41) << true;
        QTest::newRow("an order's spellings differ in case") << inOrderReply(300, 5) << false;
        QTest::newRow("one order number again at the end")
            << consistentReply(40, 42).chopped(1) + "," +
                   line(R"("2021-02-01")", "1004", R"("Asha")", R"("Pending")", "1", "1") + "]"
            << false;
        QTest::newRow("an order without a number") << inOrderReply(300, 7, false, true) << false;
    }
    void madeFromLinesInMemory_whereTheirOrderHolds() {
        QFETCH(QByteArray, reply);
        QFETCH(bool, fromMemory);
        RowBatch lines(u"Inventory"_qs);
        const TableDownloadPlan plan = OrdersDownload::plan();
        JsonArrayStream stream(plan.keys, [&](qsizetype n, bool, const JsonScalar* members) {
            lines.addNew();
            plan.write(lines, members, n);
            lines.update();
        });
        QVERIFY(stream.feed(reply));
        QCOMPARE(stream.finish(), JsonArrayStream::Outcome::Array);

        TestDatabase written;
        {
            Transaction transaction(written.db());
            RowWriter writer(written.db(), u"Inventory"_qs);
            for (qsizetype row = 0; row < lines.rows(); ++row)
                writer.insert(lines, row);
            transaction.commit();
        }
        TestDatabase memoryOnly;
        QVERIFY(KeptOrderRows::ensureCurrent(memoryOnly.db()));
        {
            Transaction transaction(memoryOnly.db());
            KeptOrderRows::Builder builder;
            for (qsizetype row = 0; row < lines.rows(); ++row)
                builder.lineWritten(memoryOnly.db(), lines, row);
            builder.finish(memoryOnly.db());
            transaction.commit();
        }
        if (fromMemory)
            compareRows(keptRows(memoryOnly.db()), statementRows(written.db()));
        else
            QCOMPARE(keptRows(memoryOnly.db()).size(), 0);
    }

    // A download into a file as the program leaves it, then another into the same file: each succeeds,
    // with the ready rows, triggers and indexes as after a download into a new file.
    void downloadIntoFileAsLeft_succeedsTwice_data() {
        QTest::addColumn<FileState>("state");
        QTest::newRow("new") << FileState::New;
        QTest::newRow("started (ready rows made at start-up)") << FileState::Started;
        QTest::newRow("downloaded before") << FileState::DownloadedBefore;
        QTest::newRow("after a failed download") << FileState::AfterFailedDownload;
        QTest::newRow("after a cancelled download") << FileState::AfterCancelledDownload;
        QTest::newRow("earlier version: lines, no ready rows") << FileState::EarlierVersionLines;
        QTest::newRow("earlier version: rows of the earlier layout") << FileState::EarlierVersionLayout;
        QTest::newRow("written by another program") << FileState::LinesWrittenByOthers;
    }
    void downloadIntoFileAsLeft_succeedsTwice() {
        QFETCH(FileState, state);
        TestDatabase t;
        leaveFileIn(t.db(), state);
        // Past many parts and past the line where the indexes are made again.
        for (const quint32 seed : {21U, 22U}) {
            const QByteArray reply = inOrderReply(400, seed);
            OrdersDownload::store(t.db(), HttpReply{200, reply}, kLowIndexThreshold);
            checkDownloaded(t.db(), reply);
            t.reopen();
            checkDownloaded(t.db(), reply);
        }
    }

    // The same at the program's own thresholds: orders split between the batches the download hands from
    // its reading thread to its writing one, into a started file that holds an earlier copy.
    void downloadAtStoreSize_intoStartedFileWithAnEarlierCopy() {
        TestDatabase t;
        QVERIFY(KeptOrderRows::ensureCurrent(t.db()));
        for (const quint32 seed : {31U, 32U}) {
            const QByteArray reply = inOrderReply(6000, seed);
            OrdersDownload::store(t.db(), HttpReply{200, reply});
            checkDownloaded(t.db(), reply);
        }
    }

    void trickyGroupings_giveTheExpectedOrders() {
        TestDatabase t;
        download(t.db(), trickyReply());
        const GridRows rows = keptRows(t.db());
        QStringList numbers;
        for (const QStringList& row : rows)
            numbers << row.at(MyOrdersView::OrderNo);
        // 17 on two days, Asha's "Delivered" line on its own; 18's empty and missing names apart; 19's
        // names differ in the case of non-ASCII letters only, which the engine's comparison tells apart
        // (its cities differ in ASCII case only: one group each); the orders without a number show "0".
        QCOMPARE(numbers, (QStringList{u"20"_qs, u"19"_qs, u"19"_qs, u"18"_qs, u"18"_qs, u"17"_qs, u"17"_qs,
                                       u"17"_qs, u"0"_qs, u"0"_qs}));
    }

    void writeByAnyoneElse_listFallsBackUntilRebuilt_data() {
        QTest::addColumn<QString>("write");
        QTest::newRow("insert")
            << u"INSERT INTO Inventory (\"Date\", TransactionType, VchNo, FarmerName, Qty,"
               " BasicAmount) VALUES ('2021-03-01', 'Order', 99, 'New', 1, 7)"_qs;
        QTest::newRow("update") << u"UPDATE Inventory SET FarmerName = 'Changed' WHERE VchNo = 18"_qs;
        QTest::newRow("delete") << u"DELETE FROM Inventory WHERE VchNo = 17"_qs;
        QTest::newRow("delete all") << u"DELETE FROM Inventory"_qs;
    }
    void writeByAnyoneElse_listFallsBackUntilRebuilt() {
        QFETCH(QString, write);
        TestDatabase t;
        download(t.db(), trickyReply());
        const GridRows before = keptRows(t.db());
        t.db().execute(write);

        QVERIFY(!KeptOrderRows::current(t.db()));
        const GridRows after = statementRows(t.db());
        QVERIFY(after != before);
        compareRows(MyOrdersView(t.db()).rows(), after);
        compareRows(utf8Rows(t.db()), after);

        QVERIFY(KeptOrderRows::ensureCurrent(t.db()));
        QVERIFY(KeptOrderRows::current(t.db()));
        compareRows(keptRows(t.db()), after);
    }

    void fileWithoutKeptRows_isRebuiltFromItsLines() {
        TestDatabase t; // a file as earlier versions made it: the lines and no kept rows
        addLines(t.db(), {{.date = day(2021, 1, 5), .vchNo = 17, .name = u"Asha"_qs, .qty = 1, .amount = 4},
                          {.date = day(2021, 1, 5), .vchNo = 17, .name = u"asha"_qs, .qty = 2, .amount = 6},
                          {.date = day(2021, 1, 4), .vchNo = 18, .qty = 1, .amount = 1}});
        QVERIFY(!KeptOrderRows::current(t.db()));
        const GridRows expected = statementRows(t.db());
        compareRows(MyOrdersView(t.db()).rows(), expected);

        QVERIFY(KeptOrderRows::ensureCurrent(t.db()));
        t.reopen();
        QVERIFY(KeptOrderRows::current(t.db()));
        compareRows(keptRows(t.db()), expected);
    }

    // Rows kept newest first by the version before, marked "MyOrders", would read backwards now.
    void rowsOfTheEarlierLayout_areNotCurrentAndAreRebuilt() {
        TestDatabase t;
        download(t.db(), trickyReply());
        const GridRows expected = keptRows(t.db());
        t.db().execute(u"UPDATE KeptRows SET Name = 'MyOrders'"_qs);
        QVERIFY(!KeptOrderRows::current(t.db()));
        compareRows(MyOrdersView(t.db()).rows(), expected);
        QVERIFY(KeptOrderRows::ensureCurrent(t.db()));
        compareRows(keptRows(t.db()), expected);
    }

    void failedDownload_keepsLinesAndRowsTogether() {
        TestDatabase t;
        download(t.db(), generatedReply(500, 3));
        const GridRows before = keptRows(t.db());
        // Cut part way, after many complete lines were written.
        const QByteArray cut = generatedReply(800, 4).chopped(40);
        QVERIFY_THROWS_EXCEPTION(ReplyError, download(t.db(), cut));
        QVERIFY(KeptOrderRows::current(t.db()));
        compareRows(keptRows(t.db()), before);
        compareRows(statementRows(t.db()), before);
    }

    void nothingFromTheService_emptiesLinesAndRows() {
        TestDatabase t;
        download(t.db(), trickyReply());
        download(t.db(), "null");
        QVERIFY(KeptOrderRows::current(t.db()));
        QVERIFY(keptRows(t.db()).isEmpty());
        QVERIFY(statementRows(t.db()).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestKeptOrderRows)
#include "tst_keptorderrows.moc"
