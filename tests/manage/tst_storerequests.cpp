#include "StandInService.h"
#include "manage/OrderAmountSender.h"
#include "manage/ServiceAcceptance.h"
#include "manage/StoreSwitch.h"
#include "manage/SwitchRequest.h"
#include "web/ServiceAddress.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

using namespace orvane;
using orvane::test::RecordedRequest;
using orvane::test::StandInEndpoint;
using orvane::test::StandInService;

namespace {

// A loopback port on which nothing listens.
quint16 closedPort() {
    // The system picks the port, and the server gives it up when it goes out of scope on return.
    QTcpServer server;
    server.listen(QHostAddress::LocalHost);
    return server.serverPort();
}

// Compares the whole request, not just parts of it. A failed QCOMPARE leaves only this function,
// so the tests call it as their last step.
void checkFormPost(const RecordedRequest& request, const QByteArray& target, const QByteArray& body,
                   bool tls) {
    QCOMPARE(request.method, QByteArray("POST"));
    QCOMPARE(request.target, target);
    QCOMPARE(request.tls, tls);
    QCOMPARE(request.header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
    QCOMPARE(request.header("User-Agent"), QByteArray("Firefox 3.6.4"));
    // The order of the two headers is checked as well as their values.
    QVERIFY(request.headersInOrder({"Content-Type", "User-Agent"}));
    QCOMPARE(request.body, body);
}

} // namespace

class TestStoreRequests : public QObject {
    Q_OBJECT

    StandInService* m_service = nullptr;

private slots:
    void initTestCase() { m_service = new StandInService; }
    void cleanupTestCase() { delete m_service; }
    // Puts back the flags, amounts and prepared failures that the test before may have changed.
    void init() { m_service->reset(); }

    // The ids pass through wholeNumberText before they are sent: 0012 becomes 12, 00105 becomes
    // 105, and abc, which holds no number, becomes 0 and is still sent. The values 40000 and 70000
    // lie above what a signed 16-bit number can hold and must come through unchanged, as must -1.
    void switchRequest_exactBytes_data() {
        QTest::addColumn<bool>("group");
        QTest::addColumn<QString>("storeText");
        QTest::addColumn<QString>("idText");
        QTest::addColumn<QByteArray>("target");
        QTest::newRow("item 0012") << false << u"105"_qs << u"0012"_qs
                                   << QByteArray("/order/105/delorder.php?companyid=105&batchid=12");
        QTest::newRow("store 00105") << false << u"00105"_qs << u"00105"_qs
                                     << QByteArray("/order/105/delorder.php?companyid=105&batchid=105");
        QTest::newRow("item 40000") << false << u"105"_qs << u"40000"_qs
                                    << QByteArray("/order/105/delorder.php?companyid=105&batchid=40000");
        QTest::newRow("item -1") << false << u"105"_qs << u"-1"_qs
                                 << QByteArray("/order/105/delorder.php?companyid=105&batchid=-1");
        QTest::newRow("store 70000") << false << u"70000"_qs << u"201"_qs
                                     << QByteArray("/order/70000/delorder.php?companyid=70000&batchid=201");
        QTest::newRow("no number") << false << u"105"_qs << u"abc"_qs
                                   << QByteArray("/order/105/delorder.php?companyid=105&batchid=0");
        QTest::newRow("group 0012") << true << u"105"_qs << u"0012"_qs
                                    << QByteArray("/order/105/delorder.php?companyid=105&itemgroupid=12");
        QTest::newRow("group 40000") << true << u"00105"_qs << u"40000"_qs
                                     << QByteArray("/order/105/delorder.php?companyid=105&itemgroupid=40000");
        QTest::newRow("group -1") << true << u"-1"_qs << u"-1"_qs
                                  << QByteArray("/order/-1/delorder.php?companyid=-1&itemgroupid=-1");
    }
    void switchRequest_exactBytes() {
        QFETCH(bool, group);
        QFETCH(QString, storeText);
        QFETCH(QString, idText);
        QFETCH(QByteArray, target);
        HttpClient client(m_service->settings().trustedCertificates);
        const ServiceAddress address(m_service->settings());
        if (group)
            GetItemGroupActiveOrDeactive(client, address, wholeNumberText(storeText),
                                         wholeNumberText(idText));
        else
            GetItemActiveOrDeactive(client, address, wholeNumberText(storeText), wholeNumberText(idText));
        QCOMPARE(m_service->requests().size(), 1);
        // Only the name of the form field differs between a group and an item; the rest of the
        // body is the same fixed text.
        const QByteArray body =
            group ? QByteArray(
                        "getupdateitemgroupflag={\"type\":\"table\",\"name\":\"Fees Voucher\",\"data\":}")
                  : QByteArray("getupdateitemflag={\"type\":\"table\",\"name\":\"Fees Voucher\",\"data\":}");
        checkFormPost(m_service->lastRequest(), target, body, true);
    }

    void switchItem_accepted_flipsTheServiceFlag() {
        // The request says which item to switch but not to which state, so the test can only ask
        // that the flag is different from before.
        const QJsonValue before = m_service->itemFlag(u"201"_qs);
        HttpClient client(m_service->settings().trustedCertificates);
        GetItemActiveOrDeactive(client, ServiceAddress(m_service->settings()), u"105"_qs, u"201"_qs);
        QVERIFY(m_service->itemFlag(u"201"_qs) != before);
    }

    void switchGroup_accepted_flipsTheServiceFlag() {
        const QJsonValue before = m_service->groupFlag(u"17"_qs);
        HttpClient client(m_service->settings().trustedCertificates);
        GetItemGroupActiveOrDeactive(client, ServiceAddress(m_service->settings()), u"105"_qs, u"17"_qs);
        QVERIFY(m_service->groupFlag(u"17"_qs) != before);
    }

    void switchItem_status500_throwsWithTheStatus() {
        m_service->failWithStatus(StandInEndpoint::SwitchItem, 500);
        HttpClient client(m_service->settings().trustedCertificates);
        // Caught by hand because the status inside the error is checked too. If nothing is thrown,
        // QFAIL reports the refused switch that passed as done.
        try {
            GetItemActiveOrDeactive(client, ServiceAddress(m_service->settings()), u"105"_qs, u"201"_qs);
            QFAIL("a refused switch counted as done");
        } catch (const RequestNotAccepted& error) {
            QCOMPARE(error.number(), 500);
            QVERIFY(error.description().contains(u"500"_qs));
        }
    }

    void switchGroup_connectionRefused_throwsHttpError() {
        Settings settings = m_service->settings();
        // Only the host is changed, on a copy of the settings. No answer can come from that port,
        // so the error has to be HttpError and not RequestNotAccepted.
        settings.serviceHost = u"127.0.0.1:"_qs + QString::number(closedPort());
        HttpClient client(settings.trustedCertificates);
        QVERIFY_THROWS_EXCEPTION(
            HttpError, GetItemGroupActiveOrDeactive(client, ServiceAddress(settings), u"105"_qs, u"17"_qs));
    }

    // Amounts go out in their shortest plain form: 150.0 as 150 and 7.5 as 7.5. The maximum shows
    // that all its digits are kept, where QString::number with its default six digits would give
    // 1e+06.
    void orderAmount_exactBytesOverHttps_data() {
        QTest::addColumn<bool>("charges");
        QTest::addColumn<QString>("companyId");
        QTest::addColumn<double>("amount");
        QTest::addColumn<QByteArray>("target");
        const QByteArray minimum = "/order/105/delorder.php?companyid=105&orderamt=";
        const QByteArray delivery = "/order/105/delorder.php?companyid=105&charges=";
        QTest::newRow("150") << false << u"105"_qs << 150.0 << minimum + "150";
        QTest::newRow("0") << false << u"105"_qs << 0.0 << minimum + "0";
        QTest::newRow("1000") << true << u"105"_qs << 1000.0 << delivery + "1000";
        QTest::newRow("7.5") << true << u"105"_qs << 7.5 << delivery + "7.5";
        QTest::newRow("the maximum") << true << u"105"_qs << 999999.99 << delivery + "999999.99";
        // Unlike the switch requests, where the caller turns the text into a whole number first,
        // the company id is used here as given, with its leading zeros.
        QTest::newRow("company 00105 kept")
            << false << u"00105"_qs << 99.5
            << QByteArray("/order/00105/delorder.php?companyid=00105&orderamt=99.5");
        // The id stands in both the path and the query and is encoded in both. A plain & would
        // otherwise end the companyid value early and start a new parameter.
        QTest::newRow("company text encoded")
            << true << u"a&b c"_qs << 5.0
            << QByteArray("/order/a%26b%20c/delorder.php?companyid=a%26b%20c&charges=5");
    }
    void orderAmount_exactBytesOverHttps() {
        QFETCH(bool, charges);
        QFETCH(QString, companyId);
        QFETCH(double, amount);
        QFETCH(QByteArray, target);
        HttpClient client(m_service->settings().trustedCertificates);
        sendOrderAmount(client, ServiceAddress(m_service->settings()),
                        charges ? OrderAmountSetting::DeliveryCharges
                                : OrderAmountSetting::MinimumOrderAmount,
                        companyId, amount);
        QCOMPARE(m_service->requests().size(), 1);
        // The field name tells the two settings apart in the body, as orderamt and charges do in
        // the target.
        const QByteArray body =
            charges
                ? QByteArray("setdeliverycharges={\"type\":\"table\",\"name\":\"Fees Voucher\",\"data\":}")
                : QByteArray("setminimumorderamt={\"type\":\"table\",\"name\":\"Fees Voucher\",\"data\":}");
        checkFormPost(m_service->lastRequest(), target, body, true);
    }

    void orderAmount_accepted_changesTheStoreValue() {
        HttpClient client(m_service->settings().trustedCertificates);
        const ServiceAddress address(m_service->settings());
        // Two different amounts, so that a mix-up of the two settings would show in the values
        // read back.
        sendOrderAmount(client, address, OrderAmountSetting::MinimumOrderAmount, u"105"_qs, 175.5);
        sendOrderAmount(client, address, OrderAmountSetting::DeliveryCharges, u"105"_qs, 25);
        QCOMPARE(m_service->minimumOrder().toString(), u"175.5"_qs);
        QCOMPARE(m_service->deliveryCharges().toString(), u"25"_qs);
    }

    // Sending the same amount again is not held back: both requests reach the service with the
    // same target and body. Each one carries the amount itself, so a repeat sets the same value,
    // whereas a repeated switch would flip the state back.
    void orderAmount_appliedTwice_sendsTwoIdenticalRequests() {
        HttpClient client(m_service->settings().trustedCertificates);
        const ServiceAddress address(m_service->settings());
        sendOrderAmount(client, address, OrderAmountSetting::MinimumOrderAmount, u"105"_qs, 150);
        sendOrderAmount(client, address, OrderAmountSetting::MinimumOrderAmount, u"105"_qs, 150);
        const auto requests = m_service->requests();
        QCOMPARE(requests.size(), 2);
        QCOMPARE(requests[0].target, requests[1].target);
        QCOMPARE(requests[0].body, requests[1].body);
    }

    void orderAmount_status500_throwsWithTheStatus() {
        // The failure is set for the delivery charges only, so the test has to send that setting
        // to meet it.
        m_service->failWithStatus(StandInEndpoint::DeliveryCharges, 500);
        HttpClient client(m_service->settings().trustedCertificates);
        try {
            sendOrderAmount(client, ServiceAddress(m_service->settings()),
                            OrderAmountSetting::DeliveryCharges, u"105"_qs, 30);
            QFAIL("a refused setting counted as saved");
        } catch (const RequestNotAccepted& error) {
            QCOMPARE(error.number(), 500);
        }
    }

    void orderAmount_connectionRefused_throwsHttpError() {
        Settings settings = m_service->settings();
        settings.serviceHost = u"127.0.0.1:"_qs + QString::number(closedPort());
        HttpClient client(settings.trustedCertificates);
        QVERIFY_THROWS_EXCEPTION(HttpError,
                                 sendOrderAmount(client, ServiceAddress(settings),
                                                 OrderAmountSetting::MinimumOrderAmount, u"105"_qs, 150));
    }

    // A listener that speaks plain HTTP on the service's port answers every connection with an acceptance in
    // clear: the amount must not reach it, and its answer must not count as saved.
    void orderAmount_plainListener_seesNoRequestAndItsAcceptanceIsRefused_data() {
        // Run for both settings, since either amount could otherwise go out in clear.
        QTest::addColumn<bool>("charges");
        QTest::newRow("minimum order amount") << false;
        QTest::newRow("delivery charges") << true;
    }
    void orderAmount_plainListener_seesNoRequestAndItsAcceptanceIsRefused() {
        QFETCH(bool, charges);
        QTcpServer listener;
        QVERIFY(listener.listen(QHostAddress::LocalHost));
        QByteArray received;
        connect(&listener, &QTcpServer::newConnection, &listener, [&] {
            // One signal may stand for several waiting connections, so all of them are taken.
            while (QTcpSocket* socket = listener.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [&received, socket] {
                    received += socket->readAll();
                    // A complete and well-formed acceptance: the content length of 14 matches
                    // {"status":"1"}. The only thing wrong with it is that it does not come over
                    // TLS.
                    socket->write(
                        "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 14\r\n"
                        "Connection: close\r\n\r\n{\"status\":\"1\"}");
                    socket->disconnectFromHost();
                });
            }
        });
        Settings settings = m_service->settings();
        settings.serviceHost = u"127.0.0.1:"_qs + QString::number(listener.serverPort());
        HttpClient client(settings.trustedCertificates);
        // Limits the wait to 5 seconds without traffic, so a client that gets stuck in the
        // handshake ends in an error and does not hang the run.
        client.setIdleTimeout(std::chrono::milliseconds(5000));
        QVERIFY_THROWS_EXCEPTION(HttpError, sendOrderAmount(client, ServiceAddress(settings),
                                                            charges ? OrderAmountSetting::DeliveryCharges
                                                                    : OrderAmountSetting::MinimumOrderAmount,
                                                            u"105"_qs, 150.5));
        // Shows that the client did reach the listener. Without this the checks below would also
        // pass on an empty buffer, and reading its first byte would be out of range.
        QVERIFY(!received.isEmpty());
        QCOMPARE(received.at(0), char(0x16)); // a TLS handshake, nothing in clear
        // The path, the amount and the body text are each searched for, so a leak of any one part
        // of the request would be noticed.
        QVERIFY(!received.contains("delorder"));
        QVERIFY(!received.contains("150.5"));
        QVERIFY(!received.contains("Fees Voucher"));
    }

    void switchItem_timeOut_throwsHttpError() {
        // The service accepts the connection but never answers, so only the client's own time
        // limit of 300 ms can end the call.
        m_service->answerNothing(StandInEndpoint::SwitchItem);
        HttpClient client(m_service->settings().trustedCertificates);
        client.setIdleTimeout(std::chrono::milliseconds(300));
        try {
            GetItemActiveOrDeactive(client, ServiceAddress(m_service->settings()), u"105"_qs, u"201"_qs);
            QFAIL("an unanswered switch counted as done");
        } catch (const HttpError& error) {
            // The number sets a time-out apart from other connection errors, which are thrown as
            // the same type.
            QCOMPARE(error.number(), int(HttpErrorTimedOut));
        }
    }
};

// No widgets are used, so an application object without a GUI is enough; the sockets still need
// its event handling.
QTEST_GUILESS_MAIN(TestStoreRequests)
#include "tst_storerequests.moc"
