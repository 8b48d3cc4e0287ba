// The sales views computed from the columns read once per copy must give what reading the file gives:
// the same rows, texts and exact figures, to the cent and the count, for every range and choice of
// statuses not counted, whatever state the file was left in.
#include "OrderLines.h"
#include "TestDatabase.h"
#include "download/OrdersDownload.h"
#include "platform/base/ValueText.h"
#include "platform/net/HttpClient.h"
#include "views/DashboardView.h"
#include "views/DateWiseSalesView.h"
#include "views/GroupWiseSalesView.h"
#include "views/ItemWiseSalesView.h"
#include "views/KeptOrderRows.h"
#include "views/NotSalesStatuses.h"
#include "views/StorePerformanceView.h"
#include "views/TopCustomersView.h"
#include "views/columns/SalesColumns.h"
#include "views/columns/SalesCopy.h"

#include <QCoreApplication>
#include <QTest>
#include <cmath>
#include <random>

using namespace orvane;
using orvane::test::TestDatabase;

namespace {

// The value picks the branch of leaveFile and also goes into the seed of the random ranges, so the
// three states of one size are checked over different ranges: for 400 lines the seeds are 400, 401
// and 402.
enum class FileState { DownloadedTwice, AfterFailedDownload, EarlierVersion };

constexpr int kDays = 400;
// Generated days are numbered 0 to 399, so the last possible date is 23 December 2024. The span
// takes in a change of year and 29 February 2024.
const QDate kFirstDay(2023, 11, 20);

// Names that differ in ASCII case, in the case of accented letters only, by a trailing blank; empty and
// missing names and statuses; quantities with halves and prices with cents.
QByteArray generatedReply(int lines, quint32 seed) {
    std::mt19937 random(seed);
    // The texts carry their own JSON quotes and are pasted as they stand. That is how one list can
    // hold both "" for an empty text and a bare null for a missing one; a new text needs its
    // quotes too.
    const QList<const char*> names = {R"("Asha")",  R"("ASHA")", R"("asha")", R"("Ärzte")",
                                      R"("ärzte")", R"("Dev ")", R"("Dev")",  R"("")",
                                      "null",       R"("Zoë")",  R"("ZOË")",  R"("Ólafur")"};
    const QList<const char*> items = {R"("Tea")",  R"("TEA")",   R"("tea ")", R"("Äpfel")", R"("äpfel")",
                                      R"("Milk")", R"("Bread")", R"("")",     "null"};
    const QList<const char*> groups = {R"("Drinks")", R"("drinks")", R"("Fruit")", R"("Bakery")", "null"};
    const QList<const char*> statuses = {
        R"("Delivered")", R"("delivered")", R"("Cancelled")", R"("CANCELLED")",
        R"("Returned")",  R"("Pending")",   R"("")",          "null"};
    QByteArrayList out;
    int order = 1000;
    int day = 0;
    int line = 0;
    // Both loops stop at the wanted count, so the last order may be cut short and the reply has
    // exactly the lines asked for. Date, name, contact and status are drawn once per order and
    // shared by its lines; the rest is drawn for each line.
    while (line < lines) {
        ++order;
        // About one order in three moves on a day and none goes back. With 2.5 lines to an order
        // on average, 400 lines reach about day 53, while 40000 lines come to day 399 early and
        // pile the remaining orders on it.
        day = std::min(kDays - 1, day + (random() % 3 == 0 ? 1 : 0));
        const QByteArray date = '"' + kFirstDay.addDays(day).toString(Qt::ISODate).toLatin1() + " 10:15:00\"";
        const char* name = names[random() % names.size()];
        const QByteArray mobile =
            random() % 9 == 0 ? QByteArray("null") : "\"98" + QByteArray::number(random() % 40) + '"';
        const char* status = statuses[random() % statuses.size()];
        const int orderLines = 1 + int(random() % 4);
        for (int i = 0; i < orderLines && line < lines; ++i, ++line) {
            const QByteArray qty =
                random() % 5 == 0 ? QByteArray("\"2.5\"") : QByteArray::number(1 + random() % 4);
            const QByteArray price = QByteArray::number(double(random() % 100000) / 100, 'f', 2);
            const QByteArray number =
                random() % 50 == 0 ? QByteArray("null") : '"' + QByteArray::number(order) + '"';
            out << "{\"entrydate\":" + date + ",\"vchno\":" + number + ",\"name\":" + name +
                       ",\"mobile\":" + mobile + ",\"itemname\":" + items[random() % items.size()] +
                       ",\"itemgroupname\":" + groups[random() % groups.size()] + ",\"qty\":" + qty +
                       ",\"saleprice\":\"" + price + "\",\"status\":" + status + "}";
        }
    }
    return "[" + out.join(",") + "]";
}

// The indexes made again early, so that these stores pass that line of the download.
constexpr OrdersDownload::Thresholds kLowIndexThreshold{.rebuildIndexesUpTo = 1000};

// Brings a new test database into the wanted state with the reply's lines in it. A failed QVERIFY
// leaves only this function, so the caller must ask QTest::currentTestFailed() before it goes on.
void leaveFile(TestDatabase& t, FileState state, const QByteArray& reply) {
    switch (state) {
    case FileState::DownloadedTwice:
        QVERIFY(KeptOrderRows::ensureCurrent(t.db()));
        OrdersDownload::store(t.db(), HttpReply{200, generatedReply(300, 99)}, kLowIndexThreshold);
        OrdersDownload::store(t.db(), HttpReply{200, reply}, kLowIndexThreshold);
        break;
    case FileState::AfterFailedDownload:
        QVERIFY(KeptOrderRows::ensureCurrent(t.db()));
        OrdersDownload::store(t.db(), HttpReply{200, reply}, kLowIndexThreshold);
        // A reply cut off part way: refused, the copy kept.
        QVERIFY_THROWS_EXCEPTION(
            AppError,
            OrdersDownload::store(t.db(), HttpReply{200, reply.left(reply.size() / 2)}, kLowIndexThreshold));
        break;
    case FileState::EarlierVersion: {
        // The tables and indexes alone, as earlier versions made the file (no ready rows, no statuses
        // table), the lines written by another program's connection.
        TestDatabase scratch;
        // The download turns the reply into lines in a second database, and only those lines are
        // carried over, so t itself does not go through the download.
        OrdersDownload::store(scratch.db(), HttpReply{200, reply}, kLowIndexThreshold);
        auto other = Database::open(t.path(), test::testDbPassword());
        // Must come before ATTACH: SQLCipher opens an attached database with the connection's
        // default settings, and the page size cannot be given in the ATTACH statement.
        other->execute(u"PRAGMA cipher_default_page_size = 4096"_qs);
        other->execute(u"ATTACH DATABASE ?1 AS scratch KEY ?2"_qs, {scratch.path(), test::testDbPassword()});
        other->execute(u"INSERT INTO Inventory SELECT * FROM scratch.Inventory ORDER BY rowid"_qs);
        other->execute(u"DETACH DATABASE scratch"_qs);
        other->execute(u"UPDATE Inventory SET SubType = NULL WHERE rowid % 17 = 0"_qs);
        break;
    }
    }
}

// Compares the texts shown and then the figures behind them. A failed QCOMPARE returns at once, so
// the size checks also keep the indexes into expected in range.
void compareRows(const GridRows& actual, const GridRows& expected) {
    QCOMPARE(QList<QStringList>(actual), QList<QStringList>(expected));
    QCOMPARE(actual.exact.size(), expected.exact.size());
    for (qsizetype r = 0; r < actual.exact.size(); ++r) {
        QCOMPARE(actual.exact[r].size(), expected.exact[r].size());
        for (qsizetype c = 0; c < actual.exact[r].size(); ++c) {
            const double a = actual.exact[r][c];
            const double e = expected.exact[r][c];
            // NaN is not equal to itself, so two NaNs are passed over as a match; a NaN on one
            // side only still goes to QCOMPARE and fails.
            if (!(std::isnan(a) && std::isnan(e)))
                QCOMPARE(a, e);
        }
    }
}

void comparePerformance(const StorePerformance& a, const StorePerformance& e) {
    QCOMPARE(a.days, e.days);
    QCOMPARE(a.salesPerDay, e.salesPerDay);
    QCOMPARE(a.previousSalesPerDay, e.previousSalesPerDay);
    QCOMPARE(a.salesByGroup, e.salesByGroup);
    QCOMPARE(a.topItems, e.topItems);
    QCOMPARE(a.billsPerWeekday, e.billsPerWeekday);
    for (const auto& [x, y] :
         {std::pair{&a.totalSales, &e.totalSales}, std::pair{&a.bills, &e.bills},
          std::pair{&a.averageBill, &e.averageBill}, std::pair{&a.itemsSold, &e.itemsSold}}) {
        QCOMPARE(x->text, y->text);
        QCOMPARE(x->previousText, y->previousText);
        QCOMPARE(x->changeText, y->changeText);
    }
    compareRows(a.salesByStatus, e.salesByStatus);
    QCOMPARE(a.hasSales, e.hasSales);
}

// The plain statement of a name's sums: grouped and ordered by the name without regard to case.
QList<QStringList> statementSums(Database& db, const QString& field, const QDate& from, const QDate& to) {
    const NotSalesStatuses notSales = NotSalesStatuses::load(db);
    QList<QStringList> rows;
    // An SQL name cannot be a bound value, so the field is put into the text. The dates take ?1
    // and ?2, hence the statuses' condition starts at ?3 and their values follow the dates in the
    // list. NOCASE folds A to Z alone: "Tea" and "TEA" are one group, "tea " another, and "Äpfel"
    // and "äpfel" two more.
    for (Recordset rs = db.openRecordset(
             QStringLiteral("SELECT Lower(\"%1\"), Sum(Qty), Sum(BasicAmount) FROM Inventory WHERE \"Date\" "
                            "BETWEEN ?1 AND ?2 AND TransactionType = 'Order'%2 GROUP BY \"%1\" COLLATE NOCASE"
                            " ORDER BY \"%1\" COLLATE NOCASE")
                 .arg(field, notSales.condition(3)),
             QVariantList{from, to} + notSales.parameters());
         !rs.eof(); rs.moveNext())
        rows.append({rs.value(0).toString(), quantityText(rs.value(1)), amountText(rs.value(2))});
    return rows;
}

// Makes a view's rows comparable with statementSums, whichever spelling of a name the view shows:
// {"TEA", "3", "4.50"} becomes {"tea", "3", "4.50"}. Each row must have at least three cells.
QList<QStringList> foldedNames(const GridRows& rows) {
    QList<QStringList> out;
    for (const QStringList& row : rows) {
        QString name = row.at(0);
        for (QChar& c : name) {
            // A to Z only, like the statement's grouping. QChar::toLower would also turn Ä into ä,
            // and two names that the statement keeps apart would then read the same.
            if (c >= u'A' && c <= u'Z')
                c = QChar(c.unicode() - u'A' + u'a');
        }
        out.append({name, row.at(1), row.at(2)});
    }
    return out;
}

// Asks each view twice over the same range, once with the columns and once without. The statuses
// not counted must be saved beforehand. A failure inside compareRows leaves only that helper and
// the next views are still compared, so callers check currentTestFailed().
void compareEveryView(Database& db, const SalesColumns& columns, const QDate& from, const QDate& to) {
    // Passed as an argument, so both sides count the days since a last visit from one fixed day
    // and not from the clock.
    const QDate today = to.addDays(3);
    compareRows(ItemWiseSalesView(db, &columns).rows(from, to), ItemWiseSalesView(db).rows(from, to));
    compareRows(GroupWiseSalesView(db, &columns).rows(from, to), GroupWiseSalesView(db).rows(from, to));
    compareRows(DateWiseSalesView(db, &columns).rows(from, to), DateWiseSalesView(db).rows(from, to));
    compareRows(TopCustomersView(db, &columns).rows(from, to, today),
                TopCustomersView(db).rows(from, to, today));
    DashboardView fast(db, &columns);
    DashboardView plain(db);
    compareRows(fast.topCustomers(from, to), plain.topCustomers(from, to));
    compareRows(fast.topItems(from, to), plain.topItems(from, to));
    compareRows(fast.groupSales(from, to), plain.groupSales(from, to));
    QCOMPARE(fast.billsText(from, to), plain.billsText(from, to));
    comparePerformance(StorePerformanceView(db, &columns).compute(from, to),
                       StorePerformanceView(db).compute(from, to));
    // And the names' sums against the bare grouping statement (names compared folded, as it shows one).
    QCOMPARE(foldedNames(ItemWiseSalesView(db, &columns).rows(from, to)),
             statementSums(db, u"ItemName"_qs, from, to));
    QCOMPARE(foldedNames(GroupWiseSalesView(db, &columns).rows(from, to)),
             statementSums(db, u"ItemGroupName"_qs, from, to));
}

// Nothing sets stop here, so the read is not told to end early. When it refuses a value, the
// warning shows its reason before the caller's QVERIFY fails on the null result.
std::shared_ptr<const SalesColumns> readColumns(Database& db) {
    const std::atomic<bool> stop{false};
    QString irregular;
    auto columns = SalesColumns::read(db, stop, &irregular);
    if (!irregular.isEmpty())
        qWarning("%s", qPrintable(irregular));
    return columns;
}

} // namespace

class TestSalesColumns : public QObject {
    Q_OBJECT

private slots:
    void everyView_equalsTheStatements_data() {
        QTest::addColumn<int>("lines");
        QTest::addColumn<FileState>("state");
        for (const int lines : {400, 6000, 40000}) {
            const QByteArray size = QByteArray::number(lines);
            QTest::newRow(QByteArray(size + " lines, downloaded twice").constData())
                << lines << FileState::DownloadedTwice;
            QTest::newRow(QByteArray(size + " lines, after a failed download").constData())
                << lines << FileState::AfterFailedDownload;
            QTest::newRow(QByteArray(size + " lines, earlier version's file").constData())
                << lines << FileState::EarlierVersion;
        }
    }
    void everyView_equalsTheStatements() {
        QFETCH(int, lines);
        QFETCH(FileState, state);
        TestDatabase t;
        leaveFile(t, state, generatedReply(lines, quint32(lines)));
        if (QTest::currentTestFailed())
            return;
        // Read once, before the choices of statuses are saved below: the same columns have to
        // serve each choice.
        const auto columns = readColumns(t.db());
        QVERIFY(columns);
        // count("Date") passes over lines without a date, so lines() must be the number of dated
        // order lines, not of all lines in the table.
        QCOMPARE(
            qsizetype(columns->lines()),
            t.db()
                .openRecordset(u"SELECT count(\"Date\") FROM Inventory WHERE TransactionType = 'Order'"_qs)
                .value(0)
                .toLongLong());

        std::mt19937 random(quint32(lines) + quint32(state));
        // The empty list leaves nothing out. The generated lines spell it "Returned" only, so the
        // choice "RETURNED" shows whether both sides treat case alike.
        const QList<QStringList> choices = {{},
                                            {u"cancelled"_qs},
                                            {u"Cancelled"_qs, u"RETURNED"_qs},
                                            {u"Delivered"_qs, u"Pending"_qs, u"Returned"_qs}};
        // The whole copy and beyond it, one day, and random ranges, each with a choice of statuses.
        QList<std::pair<QDate, QDate>> ranges = {{kFirstDay.addDays(-10), kFirstDay.addDays(kDays + 10)},
                                                 {kFirstDay.addDays(5), kFirstDay.addDays(5)}};
        // A range starts from 5 days before the first day up to day 394 and is 1 to 120 days long.
        // In the 400-line file such a range can lie wholly past the last order, so empty results
        // are compared too.
        for (int i = 0; i < 4; ++i) {
            const QDate a = kFirstDay.addDays(int(random() % kDays) - 5);
            ranges.append({a, a.addDays(int(random() % 120))});
        }
        for (const auto& [from, to] : ranges) {
            NotSalesStatuses::save(t.db(), choices[random() % choices.size()]);
            compareEveryView(t.db(), *columns, from, to);
            if (QTest::currentTestFailed())
                return;
        }
    }

    // Lines that the download does not write but another program might: figures of every kind, a sum
    // past a whole number's range, orders without a number, statuses told apart only by case.
    void linesOfEveryKind_equalTheStatements() {
        TestDatabase t;
        using test::OrderLine;
        const QDate d = test::day(2024, 3, 1);
        // Order 1 has two spellings of one name and item; order 3 has two that ASCII folding keeps
        // apart, and amounts of 19.995 and 0.005 that make 20.00 only together. The quantity
        // 4611686018427387904 is 2^62, far past 2^53, up to which a double holds each whole
        // number, so small quantities added to it can be lost in rounding. The last line is no
        // order.
        test::addLines(
            t.db(),
            {{.date = d, .vchNo = 1, .name = u"Asha"_qs, .item = u"Tea"_qs, .qty = 2, .amount = 3},
             {.date = d, .vchNo = 1, .name = u"asha"_qs, .item = u"tea"_qs, .qty = 0.5, .amount = 0.1},
             {.date = d, .vchNo = 99, .name = u"Dev"_qs, .qty = 3, .amount = 0.2},
             {.date = d.addDays(1), .vchNo = {}, .name = u"Dev"_qs, .qty = {}, .amount = {}},
             {.date = d.addDays(1), .vchNo = 2, .name = {}, .qty = 1, .amount = 0.7, .status = {}},
             {.date = d.addDays(2),
              .vchNo = 3,
              .name = u"Ünïcödé"_qs,
              .qty = 1,
              .amount = 19.995,
              .status = u"CANCELLED"_qs},
             {.date = d.addDays(2),
              .vchNo = 3,
              .name = u"ünïcödé"_qs,
              .qty = 1,
              .amount = 0.005,
              .status = u"cancelled"_qs},
             {.date = d.addDays(3), .vchNo = 4, .name = u"Big"_qs, .qty = 4611686018427387904LL, .amount = 1},
             {.date = d.addDays(4),
              .vchNo = 5,
              .name = u"Big"_qs,
              .qty = 1,
              .amount = 1,
              .type = u"Return"_qs}});
        // Values the download refuses, as another program may write them.
        t.db().execute(u"UPDATE Inventory SET VchNo = 'A-7', Qty = '3 boxes' WHERE VchNo = 99"_qs);
        // Read after the update and expected to succeed: text such as 'A-7' or '3 boxes' in a
        // number column does not make the file irregular, while the order number 1.5 in the next
        // test does.
        const auto columns = readColumns(t.db());
        QVERIFY(columns);
        for (const QStringList& choice : {QStringList{}, QStringList{u"Cancelled"_qs}}) {
            NotSalesStatuses::save(t.db(), choice);
            compareEveryView(t.db(), *columns, d, d.addDays(4));
            compareEveryView(t.db(), *columns, d.addDays(1), d.addDays(2));
        }
    }

    // Each update changes the test's single line, hence no WHERE, and leaves a value that
    // SalesColumns::read is expected to refuse with a reason.
    void irregularValue_isReadThePlainWay_data() {
        QTest::addColumn<QString>("write");
        QTest::newRow("a day without its leading zeros") << u"UPDATE Inventory SET \"Date\" = '2024-3-1'"_qs;
        QTest::newRow("a day as a number") << u"UPDATE Inventory SET \"Date\" = 45352"_qs;
        QTest::newRow("a binary name") << u"UPDATE Inventory SET FarmerName = x'41'"_qs;
        QTest::newRow("an order number with a fraction") << u"UPDATE Inventory SET VchNo = 1.5"_qs;
    }
    void irregularValue_isReadThePlainWay() {
        QFETCH(QString, write);
        TestDatabase t;
        test::addLines(
            t.db(), {{.date = test::day(2024, 3, 1), .vchNo = 1, .name = u"Asha"_qs, .qty = 1, .amount = 2}});
        t.db().execute(write);
        const std::atomic<bool> stop{false};
        QString irregular;
        QVERIFY(!SalesColumns::read(t.db(), stop, &irregular));
        QVERIFY(!irregular.isEmpty());

        // The copy has to come to the same end on its own: no columns to offer and the same reason
        // kept. Asking current() again after the refusal must not start another reading of the
        // unchanged file, or reading() would be true.
        SalesCopy copy(t.db(), test::testDbPassword());
        QVERIFY(!copy.current());
        copy.waitForReading();
        QCoreApplication::sendPostedEvents();
        QVERIFY(!copy.current());
        QVERIFY(!copy.reading());
        QCOMPARE(copy.irregular(), irregular);
    }

    // The columns are kept while the file stays as read, and read again after any write to it: one of
    // the window's own connection, and one of another program.
    void copy_isReadAgainAfterEveryWrite() {
        TestDatabase t;
        OrdersDownload::store(t.db(), HttpReply{200, generatedReply(500, 7)});
        SalesCopy copy(t.db(), test::testDbPassword());
        int ready = 0;
        connect(&copy, &SalesCopy::ready, this, [&ready] { ++ready; });
        const QDate from = kFirstDay;
        const QDate to = kFirstDay.addDays(kDays);
        // No event loop runs inside a test slot, so what a finished reading posts to this thread
        // is delivered by hand. The wait must come first, or there may be nothing posted yet.
        const auto settle = [&] {
            copy.waitForReading();
            QCoreApplication::sendPostedEvents();
        };

        QVERIFY(!copy.current());
        settle();
        QCOMPARE(ready, 1);
        auto columns = copy.current();
        QVERIFY(columns);
        QCOMPARE(copy.current(), columns);
        compareEveryView(t.db(), *columns, from, to);

        // The number of lines stays the same and a third of the amounts grow by a cent, so a line
        // count would not give the change away. SQLite's data_version does not move for a
        // connection's own writes, which sets this case apart from the other connection's DELETE
        // below.
        t.db().execute(u"UPDATE Inventory SET BasicAmount = BasicAmount + 0.01 WHERE rowid % 3 = 0"_qs);
        QVERIFY(!copy.current());
        settle();
        QCOMPARE(ready, 2);
        columns = copy.current();
        QVERIFY(columns);
        compareEveryView(t.db(), *columns, from, to);

        auto other = Database::open(t.path(), test::testDbPassword());
        other->execute(u"DELETE FROM Inventory WHERE rowid % 5 = 0"_qs);
        QVERIFY(!copy.current());
        settle();
        columns = copy.current();
        QVERIFY(columns);
        compareEveryView(t.db(), *columns, from, to);

        // A download that commits: the window's panel is told, and the columns follow the new copy.
        OrdersDownload::store(t.db(), HttpReply{200, generatedReply(800, 8)});
        // Unlike after the writes above, current() is not asked before the wait, so the store and
        // this call must be enough to get the columns read; otherwise the next current() would be
        // null.
        copy.copyChanged();
        settle();
        columns = copy.current();
        QVERIFY(columns);
        compareEveryView(t.db(), *columns, from, to);
    }
};

QTEST_GUILESS_MAIN(TestSalesColumns)
#include "tst_salescolumns.moc"
