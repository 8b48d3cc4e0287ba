#include "StandInService.h"
#include "TestDatabase.h"
#include "download/DownloadErrors.h"
#include "download/ItemGroupsDownload.h"
#include "download/ItemsDownload.h"
#include "download/OrdersDownload.h"
#include "platform/db/Database.h"
#include "platform/net/HttpClient.h"
#include "web/ServiceAddress.h"

#include <QTest>

using namespace orvane;
using orvane::test::RecordedRequest;
using orvane::test::StandInEndpoint;
using orvane::test::StandInService;
using orvane::test::TestDatabase;

namespace {

// The table name is put between double quotes as it stands, so it must not contain a double quote
// itself. Count(*) yields one row even for an empty table, which is why no eof() check is needed.
int rowCount(Database& db, const QString& table) {
    return db.openRecordset(QStringLiteral("SELECT Count(*) AS n FROM \"") + table + QLatin1Char('"'))
        .value(0)
        .toInt();
}

// What a table holds, row by row, to tell that a copy stayed whole.
QStringList contents(Database& db, const QString& table) {
    // The query has no ORDER BY, so two snapshots are equal only if the rows also come back in the
    // same order. Null and empty text both become an empty cell here; a change from one to the
    // other would go unnoticed.
    QStringList rows;
    Recordset rs = db.openRecordset(QStringLiteral("SELECT * FROM \"") + table + QLatin1Char('"'));
    for (; !rs.eof(); rs.moveNext()) {
        QStringList cells;
        for (int i = 0; i < rs.fieldCount(); ++i)
            cells << rs.value(i).toString();
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

// The ways the second orders download is made to fail. The test data carries these as int and
// casts them back, which spares registering the enum with Qt's meta-type system.
enum class Fault {
    RefusedConnection,
    CutBody,
    DroppedConnection,
    Malformed,
    ObjectInsteadOfArray,
    NullNumberInFifthRow,
    UnreadableDate,
    Status500,
    Status404WithNull,
};

// Keeps what a download tells the progress window; asks to cancel once enough lines are written.
struct RecordingObserver : HttpProgressObserver {
    qint64 lastBytes = 0;
    int progressCalls = 0;
    qint64 lastRecords = 0;
    QString recordsAre;
    // Negative switches cancelling off. Zero would ask to cancel at once, because lastRecords
    // starts at 0 as well.
    qint64 cancelAfterRecords = -1;

    void requestStarted() override {}
    void requestProgress(qint64 done, qint64) override {
        // The newest figure overwrites the one before, so the byte check in the big-store test
        // relies on the client reporting a running total.
        lastBytes = done;
        ++progressCalls;
    }
    void requestFinished() override {}
    void recordsWritten(qint64 count, const QString& what) override {
        lastRecords = count;
        recordsAre = what;
    }
    // Stays true once the threshold is reached. With a threshold of 4000, a report of 3999 lines
    // lets the download go on and a report of 4000 or more asks it to stop.
    bool cancelRequested() override { return cancelAfterRecords >= 0 && lastRecords >= cancelAfterRecords; }
};

} // namespace

class TestDownloadService : public QObject {
    Q_OBJECT

private:
    // Replaced in the middle of a test by the refused-connection row, so neither the pointer nor
    // settings read from it may be kept from one test to the next.
    std::unique_ptr<StandInService> m_service;

    // Builds a fresh client and address for each call, so nothing of an earlier connection is
    // reused. Exceptions pass through to the caller, and m_service must hold a running service
    // because its company id is asked for here.
    DownloadResult downloadOrders(Database& db, const Settings& settings) {
        HttpClient client(settings.trustedCertificates);
        ServiceAddress address(settings);
        return OrdersDownload(db, client, address).run(m_service->companyId());
    }

private slots:
    void initTestCase() { m_service = std::make_unique<StandInService>(); }
    // Qt Test calls this before each test function and each data row, so a fault set for one row
    // does not reach the next. It dereferences m_service, which therefore has to be set again by
    // any test that drops it.
    void init() { m_service->reset(); }
    void cleanupTestCase() { m_service.reset(); }

    void sampleStore_ordersItemsGroupsDownloaded() {
        TestDatabase t;
        const Settings settings = m_service->settings();
        HttpClient client(settings.trustedCertificates);
        ServiceAddress address(settings);
        const QJsonObject store = m_service->storeState();

        const DownloadResult orders = OrdersDownload(t.db(), client, address).run(m_service->companyId());
        QCOMPARE(orders.kind, DownloadResult::Kind::Replaced);
        QVERIFY(orders.rows > 0);
        QCOMPARE(rowCount(t.db(), u"Inventory"_qs), orders.rows);
        // Has to be read before the next download runs, since that one becomes the last request.
        const RecordedRequest request = m_service->lastRequest();
        QCOMPARE(request.method, QByteArray("GET"));
        QCOMPARE(request.path, QByteArray("/order/testapi/json.php"));
        QCOMPARE(request.header("Accept"), QByteArray("application/json"));
        QVERIFY(request.tls);

        const DownloadResult items = ItemsDownload(t.db(), client, address).run(m_service->companyId());
        QVERIFY(items.rows > 0);
        QCOMPARE(rowCount(t.db(), u"Batch"_qs), items.rows);
        QCOMPARE(m_service->lastRequest().path, QByteArray("/order/testapi/orvane.php"));

        const DownloadResult groups = ItemGroupsDownload(t.db(), client, address).run(m_service->companyId());
        QVERIFY(groups.rows > 0);
        QCOMPARE(rowCount(t.db(), u"ItemGroup"_qs), groups.rows);

        // Every line is an order with a calendar day.
        QCOMPARE(t.db()
                     .openRecordset(u"SELECT Count(*) FROM Inventory WHERE TransactionType = 'Order'"
                                    " AND length(\"Date\") = 10"_qs)
                     .value(0)
                     .toInt(),
                 orders.rows);
    }

    // The orders request turns the id into a number, so "0012" goes out as 12, while items and
    // item groups send the text with its leading zeros.
    void idTexts_ordersSendNumber_itemsAndGroupsKeepText() {
        TestDatabase t;
        const Settings settings = m_service->settings();
        HttpClient client(settings.trustedCertificates);
        ServiceAddress address(settings);
        const QVariant userId = u"0012"_qs;
        // Swallows AppError alone; an exception of another type still ends the test as a failure.
        auto attempt = [](auto&& run) {
            try {
                run();
            } catch (const AppError&) {
                // This store id is not the stand-in's: only the address matters here.
            }
        };
        attempt([&] { OrdersDownload(t.db(), client, address).run(userId); });
        QCOMPARE(m_service->lastRequest().query, QByteArray("type=getloadallmyorder&companyid=12"));
        attempt([&] { ItemsDownload(t.db(), client, address).run(userId); });
        QCOMPARE(m_service->lastRequest().query, QByteArray("type=getloaditems&companyid=0012"));
        attempt([&] { ItemGroupsDownload(t.db(), client, address).run(userId); });
        QCOMPARE(m_service->lastRequest().query, QByteArray("type=getloaditemgroup&companyid=0012"));
        // The ampersand and the equals sign in the id must be percent-encoded. Sent raw,
        // "1&type=x" would add a second type parameter to the query.
        attempt([&] { ItemsDownload(t.db(), client, address).run(u"1&type=x"_qs); });
        QCOMPARE(m_service->lastRequest().query, QByteArray("type=getloaditems&companyid=1%26type%3Dx"));
    }

    void failedOrdersDownload_keepsPreviousCopy_data() {
        QTest::addColumn<int>("fault");
        QTest::addColumn<bool>("isHttpError");
        // In the first three rows the transfer itself breaks, which is expected as an HttpError.
        // In the others a whole answer arrives and its status or content is refused, which has to
        // be a different AppError.
        QTest::newRow("refused connection") << int(Fault::RefusedConnection) << true;
        QTest::newRow("body cut midway") << int(Fault::CutBody) << true;
        QTest::newRow("connection dropped mid body") << int(Fault::DroppedConnection) << true;
        QTest::newRow("malformed reply") << int(Fault::Malformed) << false;
        QTest::newRow("object instead of array") << int(Fault::ObjectInsteadOfArray) << false;
        QTest::newRow("null qty in the fifth row") << int(Fault::NullNumberInFifthRow) << false;
        QTest::newRow("unreadable entry date") << int(Fault::UnreadableDate) << false;
        QTest::newRow("status 500") << int(Fault::Status500) << false;
        QTest::newRow("null with status 404") << int(Fault::Status404WithNull) << false;
    }
    void failedOrdersDownload_keepsPreviousCopy() {
        QFETCH(int, fault);
        QFETCH(bool, isHttpError);
        TestDatabase t;
        // Taken before the fault is set, because in the refused-connection row the service no
        // longer exists when the second download needs its address.
        Settings settings = m_service->settings();
        downloadOrders(t.db(), settings);
        const QStringList before = contents(t.db(), u"Inventory"_qs);
        // With an empty table, finding it unchanged afterwards would prove nothing.
        QVERIFY(!before.isEmpty());

        switch (Fault(fault)) {
        case Fault::RefusedConnection:
            m_service.reset(); // nothing listens on its port any more
            break;
        case Fault::CutBody:
            m_service->cutBodyMidway(StandInEndpoint::Orders);
            break;
        case Fault::DroppedConnection:
            m_service->dropConnectionMidBody(StandInEndpoint::Orders);
            break;
        case Fault::Malformed:
            m_service->replyMalformed(StandInEndpoint::Orders);
            break;
        case Fault::ObjectInsteadOfArray:
            m_service->replyObjectInsteadOfArray(StandInEndpoint::Orders);
            break;
        case Fault::NullNumberInFifthRow:
            // The index counts from 0, so 4 is the fifth record and four good ones come before it.
            m_service->replyNullMember(StandInEndpoint::Orders, 4, u"qty"_qs);
            break;
        case Fault::UnreadableDate:
            // The first record is fine and the second carries the bad date, so the failure comes
            // after a good record has been read.
            m_service->replyWithBody(
                StandInEndpoint::Orders,
                R"([{"entrydate":"2021-01-05","qty":"1"},{"entrydate":"someday","qty":"1"}])");
            break;
        case Fault::Status500:
            m_service->failWithStatus(StandInEndpoint::Orders, 500);
            break;
        case Fault::Status404WithNull:
            m_service->replyNull(StandInEndpoint::Orders, 404);
            break;
        default:
            break;
        }

        // Zero stands for no exception at all; the check below turns that into a test failure.
        int number = 0;
        QString description;
        bool httpError = false;
        try {
            HttpClient client(settings.trustedCertificates);
            ServiceAddress address(settings);
            // The id is written out because m_service is null in the refused-connection row and
            // could not be asked for one.
            OrdersDownload(t.db(), client, address).run(u"105"_qs);
        } catch (const HttpError& error) {
            httpError = true;
            number = error.number();
            description = error.description();
        } catch (const AppError& error) {
            number = error.number();
            description = error.description();
        }
        // Done before the first check: a failing QVERIFY returns from the function at once, and
        // the init() of the next row would then call reset() through a null pointer.
        if (!m_service)
            m_service = std::make_unique<StandInService>();
        QVERIFY2(number != 0, "the failure was not reported");
        QVERIFY(!description.isEmpty());
        QCOMPARE(httpError, isHttpError);
        QVERIFY(!description.contains(settings.dbPassword));
        QCOMPARE(contents(t.db(), u"Inventory"_qs), before);
        if (Fault(fault) == Fault::Status500) {
            QCOMPARE(number, 500);
            QVERIFY(description.contains(u"status 500"_qs));
            QVERIFY(description.contains(u"kept"_qs));
        }
        // The same null body empties the table when the status is 200, so this row shows that the
        // status is judged before the body.
        if (Fault(fault) == Fault::Status404WithNull)
            QCOMPARE(number, 404);
        QVERIFY2(description.contains(u"local copy"_qs), qPrintable(description));
        if (Fault(fault) == Fault::NullNumberInFifthRow)
            QCOMPARE(number, int(ReplyError::InvalidUseOfNull));
    }

    void nullReply_emptiesTable_data() {
        QTest::addColumn<int>("status");
        QTest::newRow("status 200") << 200;
    }
    void nullReply_emptiesTable() {
        QFETCH(int, status);
        TestDatabase t;
        downloadOrders(t.db(), m_service->settings());
        // Makes sure there is something to clear, otherwise the count of 0 at the end would hold
        // without any work done.
        QVERIFY(rowCount(t.db(), u"Inventory"_qs) > 0);
        m_service->replyNull(StandInEndpoint::Orders, status);
        QCOMPARE(downloadOrders(t.db(), m_service->settings()).kind, DownloadResult::Kind::Emptied);
        QCOMPARE(rowCount(t.db(), u"Inventory"_qs), 0);
    }

    // A store of more lines than the stand-in holds in memory, sent slowly: the whole reply arrives
    // and is written, the progress tells bytes and lines, and Cancel part way keeps the copy.
    void bigStoreSentSlowly_isWrittenWithProgress_andCancelKeepsTheCopy() {
        // A second service with its own settings and company id, both of which must be taken from
        // it and not from m_service. It is declared before the client, so it outlives it.
        StandInService big(QString(), {u"--order-lines"_qs, u"30000"_qs});
        TestDatabase t;
        const Settings settings = big.settings();
        HttpClient client(settings.trustedCertificates);
        const ServiceAddress address(settings);
        RecordingObserver observer;
        client.setProgressObserver(&observer);
        big.trickle(StandInEndpoint::Orders, 128 * 1024, 5);
        const DownloadResult result = OrdersDownload(t.db(), client, address).run(big.companyId());
        QCOMPARE(result.rows, 30000);
        QCOMPARE(rowCount(t.db(), u"Inventory"_qs), 30000);
        QCOMPARE(observer.lastRecords, qint64(30000));
        QCOMPARE(observer.recordsAre, u"order lines"_qs);
        QVERIFY(observer.progressCalls > 1);
        // 30000 lines at more than 200 bytes each come to over 6,000,000 bytes, so a figure
        // counting just the last piece would be far too small.
        QVERIFY(observer.lastBytes > qint64(30000) * 200);
        const QStringList before = contents(t.db(), u"Inventory"_qs);

        // Assigning over the same object keeps the pointer held by the client valid and clears the
        // counts. Left at 30000, lastRecords would already be past the threshold of 4000 and the
        // download would be cancelled before it wrote a line.
        observer = RecordingObserver();
        observer.cancelAfterRecords = 4000;
        try {
            OrdersDownload(t.db(), client, address).run(big.companyId());
            // QFAIL records the failure and returns; it does not throw, so the handler below
            // cannot mistake it for a cancel.
            QFAIL("not cancelled");
        } catch (const HttpError& error) {
            QCOMPARE(error.number(), int(HttpErrorCancelled));
            QVERIFY(error.description().contains(u"local copy of the orders was kept"_qs));
        }
        // The count may run past 4000 before the cancel is noticed, but it has to stay below 30000
        // to show that the download stopped part way.
        QVERIFY(observer.lastRecords >= 4000 && observer.lastRecords < 30000);
        QCOMPARE(contents(t.db(), u"Inventory"_qs), before);
    }

    void emptyArray_emptiesTable() {
        TestDatabase t;
        downloadOrders(t.db(), m_service->settings());
        // An empty list is a valid answer meaning no orders, so it clears the table and reports 0
        // rows without an error.
        m_service->replyEmptyArray(StandInEndpoint::Orders);
        QCOMPARE(downloadOrders(t.db(), m_service->settings()).rows, 0);
        QCOMPARE(rowCount(t.db(), u"Inventory"_qs), 0);
    }

    void itemsWithNullBatchIdInThirdRow_keepPreviousItems() {
        TestDatabase t;
        const Settings settings = m_service->settings();
        HttpClient client(settings.trustedCertificates);
        ServiceAddress address(settings);
        ItemsDownload(t.db(), client, address).run(m_service->companyId());
        const QStringList before = contents(t.db(), u"Batch"_qs);
        // Index 2 is the third record, so two good items have been read when the null turns up and
        // must not reach the table.
        m_service->replyNullMember(StandInEndpoint::Items, 2, u"batchid"_qs);
        QVERIFY_THROWS_EXCEPTION(ReplyError,
                                 ItemsDownload(t.db(), client, address).run(m_service->companyId()));
        QCOMPARE(contents(t.db(), u"Batch"_qs), before);
    }

    void groupsRefusedWithStatus_keepPreviousGroups() {
        TestDatabase t;
        const Settings settings = m_service->settings();
        HttpClient client(settings.trustedCertificates);
        ServiceAddress address(settings);
        ItemGroupsDownload(t.db(), client, address).run(m_service->companyId());
        const QStringList before = contents(t.db(), u"ItemGroup"_qs);
        // The error number is the HTTP status itself, and the message names the kind of data, here
        // the item groups.
        m_service->failWithStatus(StandInEndpoint::Groups, 503);
        try {
            ItemGroupsDownload(t.db(), client, address).run(m_service->companyId());
            QFAIL("no error");
        } catch (const ServiceStatusError& error) {
            QCOMPARE(error.number(), 503);
            QVERIFY(error.description().contains(u"item groups"_qs));
        }
        QCOMPARE(contents(t.db(), u"ItemGroup"_qs), before);
    }
};

// The class with Q_OBJECT is defined in this source file, so its generated code has to be included
// right below; without it the program would not link.
QTEST_GUILESS_MAIN(TestDownloadService)
#include "tst_download_service.moc"
