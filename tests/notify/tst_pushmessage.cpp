/*
 * Checks the two ends of a push without any network: the JSON text that pushMessageBody builds,
 * and how requirePushAccepted judges a reply made by hand. The body is compared byte for byte, so
 * key order, spacing and escaping all count. A reply is accepted by returning normally and refused
 * by throwing PushNotAccepted, whose text must name the cause but never show the server key.
 */
#include "notify/PushAcceptance.h"
#include "notify/PushMessage.h"
#include "platform/net/HttpClient.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace orvane;

class TestPushMessage : public QObject {
    Q_OBJECT

private slots:
    // The order is fixed as to, collapse_key, notification, with body ahead of title inside it.
    // The topic's slashes are written as \/ and there are no blanks between the tokens.
    void body_isByteForByteTheServiceForm() {
        QCOMPARE(
            pushMessageBody(u"105"_qs, u"Sale"_qs, u"10% off"_qs),
            QByteArray(
                "{\"to\":\"\\/topics\\/105\",\"collapse_key\":\"type_a\",\"notification\":{\"body\":\"10% "
                "off\",\"title\":\"Sale\"}}"));
    }

    void body_escapesTextsAsJsonStrings_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QByteArray>("expected");
        // The shared start ends just inside the opening quote of the body value, so each row goes
        // on with the escaped message and then the title.
        const QByteArray head =
            "{\"to\":\"\\/topics\\/105\",\"collapse_key\":\"type_a\",\"notification\":{\"body\":\"";
        QTest::newRow("empty texts") << QString() << QString() << head + "\",\"title\":\"\"}}";
        QTest::newRow("quotation mark")
            << u"Say \"hi\""_qs << u"x"_qs << head + "x\",\"title\":\"Say \\\"hi\\\"\"}}";
        QTest::newRow("three lines") << u"T"_qs << u"one\r\ntwo\nthree"_qs
                                     << head + "one\\r\\ntwo\\nthree\",\"title\":\"T\"}}";
        // A slash in the texts stays plain, unlike the slashes of the topic path.
        QTest::newRow("backslash and slash")
            << u"a\\b/c"_qs << u"m"_qs << head + "m\",\"title\":\"a\\\\b/c\"}}";
        QTest::newRow("tab, bell, DEL") << u"t"_qs << QStringLiteral("a\tb") + QChar(7) + QChar(0x7F)
                                        << head + "a\\tb\\u0007\\u007f\",\"title\":\"t\"}}";
        QTest::newRow("non-ASCII") << u"Café €5"_qs << u"मिठाई 🎉"_qs
                                   << head + u"मिठाई 🎉\",\"title\":\"Café €5\"}}"_qs.toUtf8();
    }
    void body_escapesTextsAsJsonStrings() {
        QFETCH(QString, title);
        QFETCH(QString, message);
        QFETCH(QByteArray, expected);
        const QByteArray body = pushMessageBody(u"105"_qs, title, message);
        QCOMPARE(body, expected);
        // Parsing the body back shows that the escapes are valid JSON and decode to the very texts
        // given, which the byte comparison alone would not prove.
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
        QCOMPARE(error.error, QJsonParseError::NoError);
        QCOMPARE(doc.object().value(u"to"_qs).toString(), u"/topics/105"_qs);
        const QJsonObject notification = doc.object().value(u"notification"_qs).toObject();
        QCOMPARE(notification.value(u"title"_qs).toString(), title);
        QCOMPARE(notification.value(u"body"_qs).toString(), message);
    }
    void pushReply_acceptedOnlyWhenTheServiceTookIt_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("accepted");
        // Text that the error's description has to contain; it is empty in the accepted rows,
        // which never reach that check.
        QTest::addColumn<QString>("mentions");
        QTest::newRow("message id") << 200 << QByteArray("{\"message_id\":6543210}") << true << QString();
        // A 200 reply need not be JSON to count as accepted.
        QTest::newRow("plain text") << 200 << QByteArray("id=1") << true << QString();
        QTest::newRow("no content") << 204 << QByteArray() << true << QString();
        QTest::newRow("multicast success")
            << 200 << QByteArray("{\"success\":1,\"failure\":0,\"results\":[{}]}") << true << QString();
        QTest::newRow("wrong key") << 401 << QByteArray("<HTML>Unauthorized</HTML>") << false << u"401"_qs;
        QTest::newRow("server error") << 500 << QByteArray() << false << u"500"_qs;
        QTest::newRow("moved") << 301 << QByteArray() << false << u"301"_qs;
        // The status alone does not decide: a 200 whose body reports an error is refused.
        QTest::newRow("topic error") << 200 << QByteArray("{\"error\":\"TopicsMessageRateExceeded\"}")
                                     << false << u"TopicsMessageRateExceeded"_qs;
        // Here the reason sits inside the results array and still has to reach the description.
        QTest::newRow("multicast failure")
            << 200
            << QByteArray("{\"success\":0,\"failure\":1,\"results\":[{\"error\":\"InvalidRegistration\"}]}")
            << false << u"InvalidRegistration"_qs;
    }
    void pushReply_acceptedOnlyWhenTheServiceTookIt() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, accepted);
        QFETCH(QString, mentions);
        try {
            requirePushAccepted(HttpReply{status, body}, u"AAAAkey:secret"_qs);
            // Reached only when nothing was thrown, so a row that expects a refusal fails here.
            QVERIFY(accepted);
        } catch (const PushNotAccepted& error) {
            QVERIFY(!accepted);
            // The error carries the HTTP status even when the body caused the refusal, so the
            // topic error row expects 200.
            QCOMPARE(error.number(), status);
            QVERIFY(error.description().contains(mentions));
        }
    }

    void pushReply_echoingTheKey_neverShowsIt() {
        const QString key = u"AAAAkey:secret-140"_qs;
        try {
            requirePushAccepted(HttpReply{200, "{\"error\":\"bad key AAAAkey:secret-140\"}"}, key);
            QFAIL("a reported failure was accepted");
        } catch (const PushNotAccepted& error) {
            QVERIFY(!error.description().contains(key));
            // Looking for a fragment also catches a key that was shortened or only partly masked.
            QVERIFY(!errorBoxText(error).contains(u"secret"_qs));
        }
    }
};

QTEST_GUILESS_MAIN(TestPushMessage)
#include "tst_pushmessage.moc"
