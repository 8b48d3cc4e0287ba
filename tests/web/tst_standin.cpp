#include "StandInService.h"
#include "platform/net/Json.h"
#include "web/Requests.h"
#include "web/ServiceAddress.h"

#include <QDate>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

using namespace orvane;
using namespace orvane::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// Fetches an address and returns its rows, for tests that expect a good reply. It throws on
// failure because QVERIFY returns without a value and can't be used in a function that returns
// one. Tests of null, object or malformed replies call jsonDownload themselves, since this
// function would throw on them.
QJsonArray download(StandInService& service, const QByteArray& url) {
    HttpClient client(service.settings().trustedCertificates);
    const HttpReply reply = jsonDownload(client, url);
    if (reply.status != 200)
        throw std::runtime_error("status " + std::to_string(reply.status));
    const auto value = ParseJson(reply.body);
    if (!value || !value->isArray())
        throw std::runtime_error("not an array");
    return value->toArray();
}

} // namespace

class TestStandIn : public QObject {
    Q_OBJECT
    std::unique_ptr<StandInService> m_service;

    StandInService& service() { return *m_service; }
    ServiceAddress address() { return ServiceAddress(service().settings()); }

private slots:
    void initTestCase() { m_service = std::make_unique<StandInService>(); }
    // Qt Test calls this before each test function and each data row. Faults set without a count,
    // and checks of starting values such as the group flag "0", depend on it.
    void init() { service().reset(); }
    void cleanupTestCase() { m_service.reset(); }

    void signIn_returnsAnArrayWithTheStoreObject() {
        const QJsonArray rows =
            download(service(), address().signIn(service().appId(), service().cloudPassword()));
        QCOMPARE(rows.size(), 1);
        const QJsonObject store = rows.at(0).toObject();
        for (const QString& member :
             {u"companyid"_s, u"appname"_s, u"companyname"_s, u"minimumorder"_s, u"deliverycharges"_s})
            QVERIFY2(store.contains(member), qPrintable(member));
        QCOMPARE(store.value(u"companyid"_s).toString(), service().companyId());
    }

    // Holds the sample data to the size and shape other tests may count on: enough groups, items
    // and lines, recent dates, and customers who come back.
    void sampleStore_looksLikeARealStore() {
        const QJsonArray groups = download(service(), address().allItemGroups(service().companyId()));
        const QJsonArray items = download(service(), address().allItems(service().companyId()));
        const QJsonArray lines = download(service(), address().allOrders(service().companyId()));
        QVERIFY(groups.size() >= 5);
        QVERIFY(items.size() >= 24 && items.size() <= 60);
        QVERIFY(lines.size() >= 300);

        QSet<QString> orders;
        QHash<QString, QSet<QString>> ordersOfCustomer;
        // The two start values let the first line set both limits: today can only be lowered by an
        // older date, and a null QDate sorts before every valid one.
        QDate oldest = QDate::currentDate();
        QDate newest;
        for (const auto& value : lines) {
            const QJsonObject line = value.toObject();
            for (const QString& member :
                 {u"entrydate"_s, u"vchno"_s, u"name"_s, u"address1"_s, u"address2"_s, u"city"_s, u"mobile"_s,
                  u"itemid"_s, u"itemname"_s, u"batchid"_s, u"batchno"_s, u"itemgroupid"_s,
                  u"itemgroupname"_s, u"qty"_s, u"saleprice"_s, u"mrp"_s, u"status"_s})
                QVERIFY2(line.contains(member), qPrintable(member));
            const QString vchno = line.value(u"vchno"_s).toString();
            orders.insert(vchno);
            // Customers are told apart by mobile number. The set keeps each voucher number once,
            // so an order with three lines counts as one visit.
            ordersOfCustomer[line.value(u"mobile"_s).toString()].insert(vchno);
            const QDate date = QDate::fromString(line.value(u"entrydate"_s).toString(), Qt::ISODate);
            // This must come before the comparison below, because an invalid date would sort first
            // and become the oldest.
            QVERIFY(date.isValid());
            oldest = std::min(oldest, date);
            newest = std::max(newest, date);
        }
        QVERIFY(orders.size() >= 200);
        QCOMPARE(newest, QDate::currentDate());
        // Together with the next check this puts the oldest order 50 to 60 days back, so the
        // sample covers a long stretch without going beyond it.
        QVERIFY(oldest >= QDate::currentDate().addDays(-60));
        QVERIFY(oldest <= QDate::currentDate().addDays(-50));
        int returning = 0;
        for (const auto& visits : std::as_const(ordersOfCustomer))
            returning += visits.size() >= 3 ? 1 : 0;
        QVERIFY(returning >= 5);
    }

    // The address names only the group and not the wanted state, so each post flips the flag: "0"
    // becomes "1" after the first and "0" again after the second.
    void groupSwitch_flipsTheFlagTheNextDownloadReports() {
        HttpClient client(service().settings().trustedCertificates);
        const QByteArray body = R"(getupdateitemgroupflag={"type":"table","name":"Fees Voucher","data":})";
        QCOMPARE(service().groupFlag(u"11"_s).toString(), u"0"_s);
        formPost(client, address().switchGroup(service().companyId(), u"11"_s), body);
        QJsonArray groups = download(service(), address().allItemGroups(service().companyId()));
        // Row 0 is expected to be group 11, so this also relies on the order in which the sample
        // store lists its groups.
        QCOMPARE(groups.at(0).toObject().value(u"sFlag"_s).toString(), u"1"_s);
        formPost(client, address().switchGroup(service().companyId(), u"11"_s), body);
        QCOMPARE(service().groupFlag(u"11"_s).toString(), u"0"_s);
    }

    // The charge is checked twice, in the service's own state and in the next sign-in reply, so a
    // value that is stored but not sent is caught.
    void deliveryCharges_areReturnedByTheNextSignIn() {
        HttpClient client(service().settings().trustedCertificates);
        formPost(client, address().deliveryCharges(service().companyId(), u"35"_s),
                 R"(setdeliverycharges={"type":"table","name":"Fees Voucher","data":})");
        QCOMPARE(service().deliveryCharges().toString(), u"35"_s);
        const QJsonArray rows =
            download(service(), address().signIn(service().appId(), service().cloudPassword()));
        QCOMPARE(rows.at(0).toObject().value(u"deliverycharges"_s).toString(), u"35"_s);
    }

    // Another company's id gets the bare "null" body and not an empty array, which would mean a
    // known store without orders.
    void otherStore_getsNull() {
        HttpClient client(service().settings().trustedCertificates);
        QVERIFY(isNothingReply(jsonDownload(client, address().allOrders(u"999"_s))));
    }

    void nullMemberFault_setsThatMemberOfThatRowToNull() {
        service().replyNullMember(StandInEndpoint::Orders, 4, u"qty"_s);
        const QJsonArray lines = download(service(), address().allOrders(service().companyId()));
        // Rows count from 0, so this is the fifth. isNull() is false for a missing member, so
        // "qty" must still be there with a null value.
        QVERIFY(lines.at(4).toObject().value(u"qty"_s).isNull());
        QVERIFY(!lines.at(3).toObject().value(u"qty"_s).isNull());
    }

    void objectFault_givesTheFirstRowAlone() {
        service().replyObjectInsteadOfArray(StandInEndpoint::Items);
        HttpClient client(service().settings().trustedCertificates);
        const auto value = ParseJson(jsonDownload(client, address().allItems(service().companyId())).body);
        QVERIFY(value && value->isObject());
    }

    void malformedFault_isNotReadable() {
        service().replyMalformed(StandInEndpoint::Items);
        HttpClient client(service().settings().trustedCertificates);
        QVERIFY(!ParseJson(jsonDownload(client, address().allItems(service().companyId())).body));
    }

    void faultWithTimes_appliesOnlyThatOften() {
        // The last argument limits the fault to one reply, so the second download below gets the
        // orders again.
        service().replyNull(StandInEndpoint::Orders, 200, 1);
        HttpClient client(service().settings().trustedCertificates);
        QVERIFY(isNothingReply(jsonDownload(client, address().allOrders(service().companyId()))));
        QVERIFY(!isNothingReply(jsonDownload(client, address().allOrders(service().companyId()))));
    }

    // Values must come back with the JSON types they have in the file: the quantity is a number in
    // one row and text in the other, and "remarks" is an explicit null.
    void dataFileStore_isServedAsWritten() {
        QTemporaryDir dir;
        const QJsonArray orders{
            QJsonObject{{u"entrydate"_s, u"2026-01-05"_s},
                        {u"vchno"_s, 7},
                        {u"qty"_s, 1.5},
                        {u"remarks"_s, QJsonValue()}},
            QJsonObject{{u"entrydate"_s, u"2026-01-05"_s}, {u"vchno"_s, 7}, {u"qty"_s, u"2"_s}}};
        const QJsonObject data{{u"appid"_s, u"0012"_s},
                               {u"cloudpassword"_s, u"p w&#+%"_s},
                               {u"company"_s, QJsonObject{{u"companyid"_s, 12}, {u"appname"_s, u"Shop"_s}}},
                               {u"orders"_s, orders}};
        QFile file(dir.filePath(u"store.json"_s));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(data).toJson());
        // Closing writes out what is still buffered, so the service started next reads the whole
        // file.
        file.close();

        StandInService fromFile(file.fileName());
        QCOMPARE(fromFile.appId(), u"0012"_s);
        // The file holds the company id as the number 12. The accessor gives it as text for
        // building addresses, while the sign-in reply must keep the number.
        QCOMPARE(fromFile.companyId(), u"12"_s);
        const ServiceAddress a(fromFile.settings());
        // The password has a blank and four characters with a meaning in addresses, so it matches
        // only if the encoding here and the decoding in the service agree.
        const QJsonArray signIn = download(fromFile, a.signIn(u"0012"_s, u"p w&#+%"_s));
        QCOMPARE(signIn.at(0).toObject().value(u"companyid"_s).toDouble(), 12.0);
        QCOMPARE(download(fromFile, a.allOrders(u"12"_s)), orders);
        // The file has no items, which must give an empty array and not "null". The id is written
        // "0012" here and is still taken as company 12.
        QCOMPARE(download(fromFile, a.allItems(u"0012"_s)), QJsonArray());
    }

    // A reply made before (for benches) goes out byte for byte, blanks and spellings as they stand.
    void ordersReplyFile_isSentByteForByte() {
        QTemporaryDir dir;
        // The byte order mark, the odd blanks and the escaped letter would not all survive parsing
        // and writing the JSON again, so they show whether the bytes were passed through
        // untouched.
        QByteArray body = "\xEF\xBB\xBF [ {\"vchno\": 7, \"name\": \"A\\u00e9\"}";
        for (int i = 0; i < 40000; ++i)
            body += ",\n  {\"vchno\": " + QByteArray::number(i) + "}";
        body += "]\n";
        QFile file(dir.filePath(u"reply.json"_s));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(body);
        file.close();
        StandInService premade(QString(), {u"--orders-reply"_s, file.fileName()});
        HttpClient client(premade.settings().trustedCertificates);
        const HttpReply reply =
            jsonDownload(client, ServiceAddress(premade.settings()).allOrders(premade.companyId()));
        QCOMPARE(reply.status, 200);
        // Comparing the sizes first makes a cut-off reply show up as two numbers before the
        // contents are compared.
        QCOMPARE(reply.body.size(), body.size());
        QVERIFY(reply.body == body);
    }

    void largeGeneratedStore_streamsEveryLine() {
        StandInService large(QString(), {u"--order-lines"_s, u"30000"_s});
        const QJsonArray lines =
            download(large, ServiceAddress(large.settings()).allOrders(large.companyId()));
        QCOMPARE(lines.size(), 30000);
        // The generated orders end with today's date, so the last line also shows that the stream
        // reached its end.
        QCOMPARE(lines.last().toObject().value(u"entrydate"_s).toString(),
                 QDate::currentDate().toString(Qt::ISODate));
    }

    // Orders added at the service come after the store's own with every later download, whether the store
    // is held or streamed; reset takes them away.
    void addedOrders_comeAfterTheStoresOwn_heldOrStreamed_data() {
        QTest::addColumn<int>("generatedLines");
        QTest::newRow("held") << 0;
        QTest::newRow("streamed") << 20001;
    }
    // A count of 0 uses the shared service, and any higher count starts one with that many
    // generated lines. Both then go through the same steps.
    void addedOrders_comeAfterTheStoresOwn_heldOrStreamed() {
        QFETCH(int, generatedLines);
        std::unique_ptr<StandInService> own;
        if (generatedLines > 0)
            own = std::make_unique<StandInService>(
                QString(), QStringList{u"--order-lines"_s, QString::number(generatedLines)});
        StandInService& at = own ? *own : service();
        const QByteArray url = ServiceAddress(at.settings()).allOrders(at.companyId());
        // Taken before the orders are added, this count is also the index of the first added line,
        // as rows count from 0.
        const qsizetype before = download(at, url).size();
        at.addNewOrders(2, 900001, QDate(2026, 12, 18));
        // The second round shows that added orders stay for later downloads and are not handed out
        // just once.
        for (int time = 0; time < 2; ++time) {
            const QJsonArray lines = download(at, url);
            // Each added order makes one line. The first has the given number 900001, and the
            // second is the last line, for "New Customer 2".
            QCOMPARE(lines.size(), before + 2);
            QCOMPARE(lines.at(before).toObject().value(u"vchno"_s).toString(), u"900001"_s);
            QCOMPARE(lines.last().toObject().value(u"name"_s).toString(), u"New Customer 2"_s);
            QCOMPARE(lines.last().toObject().value(u"entrydate"_s).toString(), u"2026-12-18"_s);
        }
        // Reset removes only the added orders: a generated store must keep the line count it was
        // started with.
        at.reset();
        QCOMPARE(download(at, url).size(), before);
    }
};

QTEST_GUILESS_MAIN(TestStandIn)
#include "tst_standin.moc"
