#include "StandInService.h"
#include "TestDatabase.h"
#include "notify/NotificationHistory.h"
#include "notify/NotificationSender.h"
#include "notify/PushAcceptance.h"
#include "notify/PushChannel.h"
#include "notify/PushMessage.h"

#include <QJsonArray>
#include <QTcpServer>
#include <QTest>

using namespace orvane;
using orvane::test::StandInEndpoint;
using orvane::test::StandInService;
using orvane::test::TestDatabase;

namespace {

// A fixed day serves as both the record's date and the history range, so the results do not depend
// on the clock.
const QDate kToday(2026, 7, 19);

// Listening without a port number lets the system pick a free one. The server is destroyed on
// return, so nothing listens on that port any more and a connection to it is refused.
quint16 closedPort() {
    QTcpServer server;
    server.listen(QHostAddress::LocalHost);
    return server.serverPort();
}

// Counts the whole table without a date filter, so a record stored under a wrong day would be
// noticed too.
int rackCount(Database& db) {
    return db.openRecordset(u"Select Count(*) AS n From Rack"_qs).value(u"n"_qs).toInt();
}

// The held id stands for what the id box contains; left empty, it reads as 0 for the first record.
OutgoingNotification notification(const QString& title, const QString& message, const QString& heldId = {}) {
    return {u"105"_qs, title, message, heldId, kToday};
}

} // namespace

class TestPushSend : public QObject {
    Q_OBJECT

    StandInService* m_service = nullptr;

private slots:
    void initTestCase() { m_service = new StandInService; }
    void cleanupTestCase() { delete m_service; }
    // Qt Test calls init before each data row as well. push_exactBytes needs that, since it
    // expects exactly one request per row.
    void init() { m_service->reset(); }

    void push_exactBytes_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        QTest::newRow("plain") << u"Sale"_qs << u"10% off"_qs;
        QTest::newRow("quotation mark") << u"Say \"hi\""_qs << u"Open till 9"_qs;
        QTest::newRow("three lines") << u"Menu"_qs << u"Tea\nCoffee\r\nCake"_qs;
        QTest::newRow("non-ASCII") << u"Café ☕"_qs << u"मिठाई 20% सस्ती 🎉"_qs;
        // Sending does not refuse empty texts itself: they go out and are recorded like others.
        // The check for blank boxes is notificationRefusal, which is not called here.
        QTest::newRow("empty") << QString() << QString();
    }
    void push_exactBytes() {
        QFETCH(QString, title);
        QFETCH(QString, message);
        TestDatabase store;
        HttpClient client(m_service->settings().trustedCertificates);
        PushChannel channel(m_service->settings());
        sendAndRecordNotification(store.db(), client, channel, notification(title, message));

        QCOMPARE(m_service->requests().size(), 1);
        const auto request = m_service->lastRequest();
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.target, QByteArray("/fcm/send"));
        QVERIFY(request.tls);
        // Compared without QCOMPARE so that a mismatch never prints the key.
        QVERIFY(request.header("Authorization") == "key=" + m_service->serverKey().toUtf8());
        QCOMPARE(request.header("Content-Type"), QByteArray("application/json"));
        QVERIFY(request.headersInOrder({"Authorization", "Content-Type"}));
        // The expected bytes come from pushMessageBody, whose exact form has its own tests; this
        // shows that the channel sends them unaltered.
        QCOMPARE(request.body, pushMessageBody(u"105"_qs, title, message));
        QVERIFY(request.body.startsWith(
            "{\"to\":\"\\/topics\\/105\",\"collapse_key\":\"type_a\",\"notification\":{"));

        // These are the pushes as the service understood them, so the texts are also checked after
        // decoding.
        const QJsonArray pushes = m_service->pushes();
        QCOMPARE(pushes.size(), 1);
        QCOMPARE(pushes[0].toObject().value(u"to"_qs).toString(), u"/topics/105"_qs);
        QCOMPARE(pushes[0].toObject().value(u"title"_qs).toString(), title);
        QCOMPARE(pushes[0].toObject().value(u"body"_qs).toString(), message);

        const auto rows = loadNotificationHistoryRows(store.db(), kToday, kToday);
        QCOMPARE(rows.size(), 1);
        // With an empty Rack and no held id, the first record gets id 0.
        QCOMPARE(rows[0], (QStringList{u"0"_qs, u"19-07-2026"_qs, title, message}));
    }

    void accepted_idsCountFromZero() {
        TestDatabase store;
        HttpClient client(m_service->settings().trustedCertificates);
        PushChannel channel(m_service->settings());
        QString held;
        // Each call returns the id it recorded, which is handed to the next one. The first finds
        // an empty Rack and uses 0, and the later ones count on from the highest id to 1 and 2.
        for (int i = 0; i < 3; ++i)
            held =
                sendAndRecordNotification(store.db(), client, channel, notification(u"t"_qs, u"m"_qs, held));
        QCOMPARE(held, u"2"_qs);
        // All three share one day, so this also fixes the order within a day: highest id first.
        QCOMPARE(ids(store), (QStringList{u"2"_qs, u"1"_qs, u"0"_qs}));
    }

    void status500_recordsNothing() {
        m_service->failWithStatus(StandInEndpoint::Push, 500);
        TestDatabase store;
        HttpClient client(m_service->settings().trustedCertificates);
        PushChannel channel(m_service->settings());
        try {
            sendAndRecordNotification(store.db(), client, channel, notification(u"t"_qs, u"m"_qs));
            // QFAIL ends the test here if no error was thrown, before the row count below is
            // looked at.
            QFAIL("a refused notification was recorded");
        } catch (const PushNotAccepted& error) {
            QCOMPARE(error.number(), 500);
        }
        QCOMPARE(rackCount(store.db()), 0);
    }

    void wrongKey401_recordsNothingAndNeverShowsTheKey() {
        // A copy is changed, so the service keeps its own key and answers 401 by itself, with no
        // failure set up beforehand.
        Settings settings = m_service->settings();
        settings.fcmServerKey = u"AAAAwrongkey:APA91b-not-the-right-one_0123456789"_qs;
        TestDatabase store;
        HttpClient client(settings.trustedCertificates);
        PushChannel channel(settings);
        try {
            sendAndRecordNotification(store.db(), client, channel, notification(u"t"_qs, u"m"_qs));
            QFAIL("a notification with a wrong key was recorded");
        } catch (const PushNotAccepted& error) {
            QCOMPARE(error.number(), 401);
            const QString shown = errorBoxText(error);
            QVERIFY(!shown.contains(settings.fcmServerKey));
            QVERIFY(!shown.contains(m_service->serverKey()));
            // Part of the key is searched for as well, so a shortened key in the message would
            // also fail.
            QVERIFY(!shown.contains(u"APA91b"_qs));
        }
        QCOMPARE(rackCount(store.db()), 0);
        QVERIFY(m_service->pushes().isEmpty());
    }

    void reportedFailure_recordsNothing() {
        // The status is 200, so the failure can be seen only in the body; a check of the status
        // alone would record this notification.
        m_service->replyWithBody(StandInEndpoint::Push, "{\"error\":\"TopicsMessageRateExceeded\"}", 200);
        TestDatabase store;
        HttpClient client(m_service->settings().trustedCertificates);
        PushChannel channel(m_service->settings());
        try {
            sendAndRecordNotification(store.db(), client, channel, notification(u"t"_qs, u"m"_qs));
            QFAIL("a failed notification was recorded");
        } catch (const PushNotAccepted& error) {
            QVERIFY(error.description().contains(u"TopicsMessageRateExceeded"_qs));
        }
        QCOMPARE(rackCount(store.db()), 0);
    }

    void connectionRefused_recordsNothing() {
        Settings settings = m_service->settings();
        settings.pushEndpoint = u"https://127.0.0.1:"_qs + QString::number(closedPort()) + u"/fcm/send"_qs;
        TestDatabase store;
        HttpClient client(settings.trustedCertificates);
        PushChannel channel(settings);
        try {
            sendAndRecordNotification(store.db(), client, channel, notification(u"t"_qs, u"m"_qs));
            // No reply ever arrives here, so the expected type is HttpError and not
            // PushNotAccepted.
            QFAIL("an unsent notification was recorded");
        } catch (const HttpError& error) {
            QVERIFY(!errorBoxText(error).contains(settings.fcmServerKey));
        }
        QCOMPARE(rackCount(store.db()), 0);
    }

    void timeOut_recordsNothing() {
        m_service->answerNothing(StandInEndpoint::Push);
        TestDatabase store;
        HttpClient client(m_service->settings().trustedCertificates);
        PushChannel channel(m_service->settings());
        // Must be set before the send. The short limit lets the silent service trigger the
        // time-out after about 300 ms instead of the client's usual wait.
        client.setIdleTimeout(std::chrono::milliseconds(300));
        try {
            sendAndRecordNotification(store.db(), client, channel, notification(u"t"_qs, u"m"_qs));
            QFAIL("an unanswered notification was recorded");
        } catch (const HttpError& error) {
            QCOMPARE(error.number(), int(HttpErrorTimedOut));
        }
        QCOMPARE(rackCount(store.db()), 0);
    }

private:
    // Kept out of the private slots section because Qt Test would treat a slot there as a test of
    // its own.
    static QStringList ids(TestDatabase& store) {
        QStringList out;
        for (const QStringList& row : loadNotificationHistoryRows(store.db(), kToday, kToday))
            out << row.value(0);
        return out;
    }
};

// The guiless main sets up a QCoreApplication, which gives the network code its event loop without
// needing a display.
QTEST_GUILESS_MAIN(TestPushSend)
#include "tst_pushsend.moc"
