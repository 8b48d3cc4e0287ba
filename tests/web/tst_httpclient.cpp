/*
 * Sends real requests with jsonDownload, formPost and pushMessage through an HttpClient to
 * StandInService, and checks both sides: what the service recorded and what the caller got back.
 * Where needed, a test first tells the service how an endpoint should misbehave, then builds a
 * client from its settings and sends. A reply with a complete body comes back as an HttpReply
 * whatever its HTTP status, while a request that breaks, times out or is cancelled throws an
 * HttpError with a number and a description. Several tests also hold that description to naming
 * the host without showing the password.
 */
#include "StandInService.h"
#include "platform/net/HttpClient.h"
#include "platform/net/Json.h"
#include "web/Requests.h"
#include "web/ServiceAddress.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTcpServer>
#include <QTest>

using namespace orvane;
using namespace orvane::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// Cancels as soon as asked whether to; counts what the client told it.
class CancellingObserver : public HttpProgressObserver {
public:
    void requestStarted() override { ++started; }
    void requestProgress(qint64, qint64) override { ++progress; }
    void requestFinished() override { ++finished; }
    bool cancelRequested() override { return cancel; }
    int started = 0, progress = 0, finished = 0;
    bool cancel = false;
};

// Returns the HttpError a download throws, so a test can look at its number and description.
// Another kind of exception passes through, and a download that succeeds ends in the
// runtime_error, since QFAIL is made for void test functions and cannot be used in one that
// returns a value.
HttpError sendExpectingError(HttpClient& client, const QByteArray& url) {
    try {
        jsonDownload(client, url);
    } catch (const HttpError& e) {
        return e;
    }
    throw std::runtime_error("the request did not fail");
}

} // namespace

class TestHttpClient : public QObject {
    Q_OBJECT
    std::unique_ptr<StandInService> m_service;

    StandInService& service() { return *m_service; }

private slots:
    void initTestCase() { m_service = std::make_unique<StandInService>(); }
    void init() { service().reset(); }
    void cleanupTestCase() { m_service.reset(); }

    void jsonDownload_isGetWithAcceptHeaderAndNoBody() {
        HttpClient client(service().settings().trustedCertificates);
        const ServiceAddress address(service().settings());
        const HttpReply reply = jsonDownload(client, address.allItems(service().companyId()));
        QCOMPARE(reply.status, 200);
        const auto items = ParseJson(reply.body);
        QVERIFY(items && items->isArray() && !items->toArray().isEmpty());

        const RecordedRequest request = service().lastRequest();
        QCOMPARE(request.method, "GET");
        QVERIFY(request.tls);
        QCOMPARE(request.target,
                 "/order/testapi/orvane.php?type=getloaditems&companyid=" + service().companyId().toUtf8());
        QCOMPARE(request.header("Accept"), "application/json");
        QVERIFY(request.header("Content-Type").isEmpty());
        QVERIFY(request.body.isEmpty());
    }

    void formPost_sendsContentTypeThenUserAgentAndTheBodyUnchanged() {
        HttpClient client(service().settings().trustedCertificates);
        const ServiceAddress address(service().settings());
        // The body is not valid JSON, as no value follows "data":, and has to arrive byte for byte
        // all the same; a client that parsed and rewrote it would fail the comparison below.
        const QByteArray body = R"(getupdateitemflag={"type":"table","name":"Fees Voucher","data":})";
        // Read before the request, so that the last check can tell that the service acted on the
        // post and did not merely record it.
        const QJsonValue before = service().itemFlag(u"201"_s);
        const HttpReply reply = formPost(client, address.switchItem(service().companyId(), u"201"_s), body);
        QCOMPARE(reply.status, 200);

        const RecordedRequest request = service().lastRequest();
        QCOMPARE(request.method, "POST");
        QVERIFY(request.tls);
        QCOMPARE(request.target, "/order/105/delorder.php?companyid=105&batchid=201");
        QVERIFY(request.headersInOrder({"Content-Type", "User-Agent"}));
        QCOMPARE(request.header("Content-Type"), "application/x-www-form-urlencoded");
        QCOMPARE(request.header("User-Agent"), "Firefox 3.6.4");
        QCOMPARE(request.body, body);
        QVERIFY(service().itemFlag(u"201"_s) != before);
    }

    void formPostOverHttps_storesTheAmountForTheNextSignIn() {
        HttpClient client(service().settings().trustedCertificates);
        const ServiceAddress address(service().settings());
        formPost(client, address.minimumOrderAmount(service().companyId(), u"99.5"_s),
                 R"(setminimumorderamt={"type":"table","name":"Fees Voucher","data":})");
        QVERIFY(service().lastRequest().tls);
        QCOMPARE(service().minimumOrder().toString(), u"99.5"_s);

        // Signing in again reads the amount back the way a later session would. toString() gives
        // an empty string for a JSON number, so the amount has to come back as text.
        const HttpReply signIn =
            jsonDownload(client, address.signIn(service().appId(), service().cloudPassword()));
        const auto rows = ParseJson(signIn.body);
        QVERIFY(rows && rows->isArray());
        QCOMPARE(rows->toArray().at(0).toObject().value(u"minimumorder"_s).toString(), u"99.5"_s);
    }

    void pushMessage_sendsAuthorizationThenContentTypeAndIsAccepted() {
        HttpClient client(service().settings().trustedCertificates);
        // The slashes are written \/, an allowed JSON escape for /. The recorded body must still
        // hold the backslashes, while the push the service took from it shows plain /topics/105.
        const QByteArray body =
            R"({"to":"\/topics\/105","collapse_key":"type_a","notification":{"body":"10% off","title":"Sale"}})";
        const HttpReply reply =
            pushMessage(client, ServiceAddress(service().settings()).push(), service().serverKey(), body);
        QCOMPARE(reply.status, 200);
        const auto result = ParseJson(reply.body);
        QVERIFY(result && result->toObject().contains(u"message_id"_s));

        const RecordedRequest request = service().lastRequest();
        QCOMPARE(request.method, "POST");
        QCOMPARE(request.path, "/fcm/send");
        QVERIFY(request.headersInOrder({"Authorization", "Content-Type"}));
        QCOMPARE(request.header("Authorization"), "key=" + service().serverKey().toUtf8());
        QCOMPARE(request.header("Content-Type"), "application/json");
        QCOMPARE(request.body, body);
        const QJsonArray pushes = service().pushes();
        QCOMPARE(pushes.size(), 1);
        QCOMPARE(pushes.at(0).toObject().value(u"to"_s).toString(), u"/topics/105"_s);
        QCOMPARE(pushes.at(0).toObject().value(u"title"_s).toString(), u"Sale"_s);
    }

    void pushWithWrongKey_isAReplyWithStatus401() {
        HttpClient client(service().settings().trustedCertificates);
        // A refused key is an answer, not a broken request: pushMessage returns normally, so a
        // caller has to look at the status to learn that the push was not accepted.
        const HttpReply reply = pushMessage(client, ServiceAddress(service().settings()).push(),
                                            u"AAAAwrong:key"_s, R"({"to":"\/topics\/105"})");
        QCOMPARE(reply.status, 401);
        QVERIFY(service().pushes().isEmpty());
    }

    void nullBody_isNothingWhateverTheStatus_data() {
        QTest::addColumn<int>("status");
        QTest::newRow("200") << 200;
        QTest::newRow("404") << 404;
        QTest::newRow("500") << 500;
    }
    void nullBody_isNothingWhateverTheStatus() {
        QFETCH(int, status);
        // isNothingReply must go by the body alone, so the same null is sent with a success and
        // with two error statuses, and the status still has to come through unchanged.
        service().replyNull(StandInEndpoint::Orders, status);
        HttpClient client(service().settings().trustedCertificates);
        const HttpReply reply =
            jsonDownload(client, ServiceAddress(service().settings()).allOrders(u"105"_s));
        QVERIFY(isNothingReply(reply));
        QCOMPARE(reply.status, status);
    }

    // The test for nothing is exact: the four bytes null in lower case with no blanks. With a
    // blank before it or a line feed after it the text is still valid JSON, but ParseJson gives no
    // value for a bare scalar, so these replies are neither nothing nor readable rows.
    void nullSpelledOtherwise_isNotNothing_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("capitals") << QByteArray("NULL");
        QTest::newRow("blank before") << QByteArray(" null");
        QTest::newRow("line feed after") << QByteArray("null\n");
    }
    void nullSpelledOtherwise_isNotNothing() {
        QFETCH(QByteArray, body);
        service().replyWithBody(StandInEndpoint::Orders, body);
        HttpClient client(service().settings().trustedCertificates);
        const HttpReply reply =
            jsonDownload(client, ServiceAddress(service().settings()).allOrders(u"105"_s));
        QCOMPARE(reply.body, body);
        QVERIFY(!isNothingReply(reply));
        QVERIFY(!ParseJson(reply.body));
    }

    void status500WithValidArray_isAReplyButNotASuccess() {
        // The error status comes with a body that parses as rows, so parsing alone cannot tell
        // failure from success; a caller has to ask isSuccessStatus as well.
        service().failWithStatus(StandInEndpoint::Orders, 500);
        HttpClient client(service().settings().trustedCertificates);
        const HttpReply reply =
            jsonDownload(client, ServiceAddress(service().settings()).allOrders(u"105"_s));
        QCOMPARE(reply.status, 500);
        QVERIFY(!isSuccessStatus(reply));
        QVERIFY(!isNothingReply(reply));
        const auto rows = ParseJson(reply.body);
        QVERIFY(rows && rows->isArray() && !rows->toArray().isEmpty());
    }

    void emptyArray_readsAsAnArrayWithoutElements() {
        service().replyEmptyArray(StandInEndpoint::Groups);
        HttpClient client(service().settings().trustedCertificates);
        const HttpReply reply =
            jsonDownload(client, ServiceAddress(service().settings()).allItemGroups(u"105"_s));
        QCOMPARE(reply.status, 200);
        const auto rows = ParseJson(reply.body);
        // An empty list and null are different answers: [] parses as an array of size 0, whereas
        // null gives ParseJson nothing to return.
        QVERIFY(rows && rows->isArray());
        QCOMPARE(rows->toArray().size(), 0);
    }

    void awkwardPassword_reachesTheServiceUnchanged_data() {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QByteArray>("encoded");
        QTest::newRow("ampersand") << u"a&b=c"_s << QByteArray("a%26b%3Dc");
        QTest::newRow("hash") << u"pass#1"_s << QByteArray("pass%231");
        QTest::newRow("plus") << u"1+1"_s << QByteArray("1%2B1");
        // The % of the password is itself encoded as %25, and the 25 behind it stays, which gives
        // 100%2525; leaving the % alone would make the service read 100%.
        QTest::newRow("percent") << u"100%25"_s << QByteArray("100%2525");
        QTest::newRow("blank") << u"two words"_s << QByteArray("two%20words");
        // Characters outside ASCII are encoded as their UTF-8 bytes: ë is C3 AB and € is E2 82 AC.
        QTest::newRow("non-ASCII") << u"Zoë€"_s << QByteArray("Zo%C3%AB%E2%82%AC");
        QTest::newRow("slash and question") << u"a/b?c"_s << QByteArray("a%2Fb%3Fc");
        QTest::newRow("unreserved kept") << u"Az09-._~"_s << QByteArray("Az09-._~");
    }
    void awkwardPassword_reachesTheServiceUnchanged() {
        QFETCH(QString, password);
        QFETCH(QByteArray, encoded);
        // The password is put into the service's own state, so the sign-in succeeds only if the
        // service decodes exactly this text; a wrong one gets null, as in wrongPassword_givesNull.
        QJsonObject store = service().storeState();
        store.insert(u"cloudpassword"_s, password);
        service().replaceStore(store);
        HttpClient client(service().settings().trustedCertificates);
        const HttpReply reply =
            jsonDownload(client, ServiceAddress(service().settings()).signIn(service().appId(), password));
        QVERIFY(!isNothingReply(reply));
        QCOMPARE(reply.status, 200);
        // Compares the query before decoding. endsWith also needs cloudpassword to be the last
        // parameter, so adding one behind it breaks this check.
        QVERIFY(service().lastRequest().query.endsWith(QByteArray("&cloudpassword=" + encoded)));
    }

    void wrongPassword_givesNull() {
        HttpClient client(service().settings().trustedCertificates);
        const HttpReply reply =
            jsonDownload(client, ServiceAddress(service().settings()).signIn(service().appId(), u"not it"_s));
        QVERIFY(isNothingReply(reply));
    }

    void certificateOfUntrustedAuthority_isRefused() {
        Settings untrusting = service().settings();
        // Without the certificate file the client has no reason to accept the service's test
        // authority, so the secure connection fails before a request is sent. That is why the
        // service has recorded nothing at the end and the password has not left the client.
        untrusting.trustedCertificates.clear();
        HttpClient client(untrusting.trustedCertificates);
        const HttpError error = sendExpectingError(
            client, ServiceAddress(untrusting).signIn(service().appId(), service().cloudPassword()));
        QCOMPARE(error.number(), int(HttpErrorSecureConnection));
        QVERIFY(error.description().contains(service().host()));
        QVERIFY(!error.description().contains(service().cloudPassword()));
        QVERIFY(service().requests().isEmpty());
    }

    void certificateOfAnotherTestAuthority_isRefused() {
        StandInService other;
        Settings trustingOther = service().settings();
        // Here a certificate file is given, but it belongs to the authority of a second service,
        // so having a file is not enough: it has to match the authority that signed.
        trustingOther.trustedCertificates = other.caPemPath();
        HttpClient client(trustingOther.trustedCertificates);
        const HttpError error = sendExpectingError(client, ServiceAddress(trustingOther).allItems(u"105"_s));
        QCOMPARE(error.number(), int(HttpErrorSecureConnection));
    }

    void unreadableCertificateFile_givesAClearError() {
        Settings settings = service().settings();
        settings.trustedCertificates = u"/nonexistent/ca.pem"_s;
        // The constructor has to take the bad path without complaint; the error must come from the
        // request, as sendExpectingError does not cover the constructor.
        HttpClient client(settings.trustedCertificates);
        const HttpError error = sendExpectingError(client, ServiceAddress(settings).allItems(u"105"_s));
        QCOMPARE(error.number(), int(HttpErrorCertificateFile));
        QVERIFY(error.description().contains(u"TrustedCertificates"_s));
    }

    void refusedConnection_namesTheHostAndNoSecret() {
        QTcpServer probe;
        // Port 0 makes the system pick a free port. Once the probe is closed nothing listens
        // there, so connecting to it is refused at once rather than timing out.
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        const quint16 port = probe.serverPort();
        probe.close();
        Settings settings = service().settings();
        settings.serviceHost = u"127.0.0.1:"_s + QString::number(port);
        HttpClient client(settings.trustedCertificates);
        const HttpError error =
            sendExpectingError(client, ServiceAddress(settings).signIn(u"105"_s, u"s3cret&pw"_s));
        QCOMPARE(error.number(), int(HttpErrorCannotConnect));
        // Compared in full, so the message has no room for the password or the rest of the
        // address.
        QCOMPARE(error.description(), u"Could not reach 127.0.0.1:%1: connection refused."_s.arg(port));
    }

    void unknownHost_givesAClearError() {
        Settings settings = service().settings();
        // The .invalid domain is reserved and does not resolve, so the test does not depend on a
        // name that someone could register.
        settings.serviceHost = u"no-such-host.invalid"_s;
        HttpClient client(settings.trustedCertificates);
        const HttpError error = sendExpectingError(client, ServiceAddress(settings).allItems(u"105"_s));
        QCOMPARE(error.number(), int(HttpErrorHostNotFound));
        QVERIFY(error.description().contains(u"no-such-host.invalid"_s));
    }

    void bodyCutMidway_givesAnError() {
        service().cutBodyMidway(StandInEndpoint::Orders);
        HttpClient client(service().settings().trustedCertificates);
        const HttpError error =
            sendExpectingError(client, ServiceAddress(service().settings()).allOrders(u"105"_s));
        QCOMPARE(error.number(), int(HttpErrorConnectionLost));
        QVERIFY(error.description().contains(service().host()));
    }

    void connectionDroppedMidBody_givesAnError() {
        service().dropConnectionMidBody(StandInEndpoint::Orders);
        HttpClient client(service().settings().trustedCertificates);
        const HttpError error =
            sendExpectingError(client, ServiceAddress(service().settings()).allOrders(u"105"_s));
        QVERIFY(error.number() == int(HttpErrorConnectionLost) || error.number() == int(HttpErrorOther));
        QVERIFY(error.description().contains(service().host()));
    }

    void hungServer_timesOutWithoutShowingThePassword() {
        service().answerNothing(StandInEndpoint::SignIn);
        HttpClient client(service().settings().trustedCertificates);
        client.setIdleTimeout(std::chrono::milliseconds(300));
        const HttpError error = sendExpectingError(
            client,
            ServiceAddress(service().settings()).signIn(service().appId(), service().cloudPassword()));
        QCOMPARE(error.number(), int(HttpErrorTimedOut));
        QVERIFY(error.description().contains(service().host()));
        QVERIFY(!error.description().contains(service().cloudPassword()));
        // The parameter's name must be missing too, which shows that this part of the query is
        // left out rather than the password masked.
        QVERIFY(!error.description().contains(u"cloudpassword"_s));
    }

    void slowTrickle_isNotAnIdleTimeout() {
        service().trickle(StandInEndpoint::Groups, 64, 20);
        HttpClient client(service().settings().trustedCertificates);
        client.setIdleTimeout(std::chrono::milliseconds(2000));
        const HttpReply reply =
            jsonDownload(client, ServiceAddress(service().settings()).allItemGroups(u"105"_s));
        QCOMPARE(reply.status, 200);
        QVERIFY(ParseJson(reply.body));
    }

    // The head of a reply arriving in small pieces with gaps longer than the idle limit: within the
    // first-byte allowance it completes; without one the idle limit cuts it.
    void slowHead_withinTheFirstByteAllowance_completes_data() {
        QTest::addColumn<int>("firstByteMs"); // 0: none
        QTest::addColumn<bool>("completes");
        QTest::newRow("allowance of 20 s") << 20000 << true;
        QTest::newRow("no allowance") << 0 << false;
    }
    void slowHead_withinTheFirstByteAllowance_completes() {
        QFETCH(int, firstByteMs);
        QFETCH(bool, completes);
        // The sign-in of an unknown App ID answers "null": the head is nearly all of the reply.
        service().trickle(StandInEndpoint::SignIn, 40, 450);
        HttpClient client(service().settings().trustedCertificates);
        client.setIdleTimeout(std::chrono::milliseconds(600));
        // With 0 the allowance is not set at all, so the row without one runs on the client's
        // default and the idle limit of 600 ms.
        if (firstByteMs > 0)
            client.setFirstByteTimeout(std::chrono::milliseconds(firstByteMs));
        const QByteArray url = ServiceAddress(service().settings()).signIn(u"999"_s, u"x"_s);
        if (completes) {
            const HttpReply reply = jsonDownload(client, url);
            QCOMPARE(reply.status, 200);
            QCOMPARE(reply.body, QByteArray("null"));
        } else {
            QCOMPARE(sendExpectingError(client, url).number(), int(HttpErrorTimedOut));
        }
    }

    // A reader is told the request went out, then takes the body piece by piece; its exception ends the
    // request and reaches the caller.
    void replyReader_getsTheBodyInPieces_andItsErrorEndsTheRequest() {
        // Records the calls in the order they come. sentBeforeHead copies sent at the moment the
        // head arrives, which a check after the request could not tell, since both calls would
        // have been made by then. The body is appended before the size test, so the piece that
        // goes past failAfter is kept; -1 turns the throwing off.
        struct Reader : ReplyReader {
            int status = 0;
            QByteArray body;
            int pieces = 0;
            qsizetype failAfter = -1;
            bool sent = false;
            bool sentBeforeHead = false;
            void requestSent() override { sent = true; }
            void replyStarted(int s) override {
                status = s;
                sentBeforeHead = sent;
            }
            void replyData(const char* data, qsizetype size) override {
                body.append(data, size);
                ++pieces;
                if (failAfter >= 0 && body.size() > failAfter)
                    throw std::runtime_error("enough");
            }
        };
        // A second service with 30000 order lines makes the reply large enough to come in more
        // than one piece; the client is built from that service's settings and not from those of
        // service().
        StandInService big(QString(), {u"--order-lines"_s, u"30000"_s});
        HttpClient client(big.settings().trustedCertificates);
        const QByteArray url = ServiceAddress(big.settings()).allOrders(big.companyId());
        Reader reader;
        const HttpReply reply = jsonDownload(client, url, reader);
        QCOMPARE(reader.status, 200);
        QVERIFY(reader.sentBeforeHead);
        // With a reader the body goes to it and HttpReply::body stays empty; a second download
        // without a reader gives the bytes to compare with.
        QVERIFY(reply.body.isEmpty());
        QVERIFY(reader.pieces > 1);
        QCOMPARE(reader.body, jsonDownload(client, url).body);

        Reader failing;
        // The reader throws at the first piece that takes the body above 100000 bytes. Having
        // fewer bytes than the full reply shows that the download stopped early and did not run to
        // its end.
        failing.failAfter = 100000;
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, jsonDownload(client, url, failing));
        QVERIFY(failing.body.size() < reader.body.size());
    }

    void replyAboveTheSizeLimit_fails() {
        HttpClient client(service().settings().trustedCertificates);
        client.setMaximumReplySize(1000);
        const HttpError error =
            sendExpectingError(client, ServiceAddress(service().settings()).allOrders(u"105"_s));
        QCOMPARE(error.number(), int(HttpErrorReplyTooLarge));
    }

    void cancelByTheUser_endsTheRequestAsAFailure() {
        // With a silent service no reply can arrive before the cancel request is noticed, so the
        // outcome does not depend on timing.
        service().answerNothing(StandInEndpoint::Orders);
        CancellingObserver observer;
        observer.cancel = true;
        HttpClient client(service().settings().trustedCertificates);
        client.setProgressObserver(&observer);
        const HttpError error =
            sendExpectingError(client, ServiceAddress(service().settings()).allOrders(u"105"_s));
        QCOMPARE(error.number(), int(HttpErrorCancelled));
        QVERIFY(error.description().contains(u"cancelled by the user"_s));
        QCOMPARE(observer.started, 1);
        // requestFinished also comes after a cancelled request, so an observer that shows
        // something on the screen can count on it to clear up.
        QCOMPARE(observer.finished, 1);
    }

    void observer_isToldOfStartProgressAndEnd() {
        CancellingObserver observer;
        HttpClient client(service().settings().trustedCertificates);
        client.setProgressObserver(&observer);
        jsonDownload(client, ServiceAddress(service().settings()).allOrders(u"105"_s));
        QCOMPARE(observer.started, 1);
        // How many progress calls come depends on how the data arrives, so just their presence is
        // checked, while start and end must come once.
        QVERIFY(observer.progress > 0);
        QCOMPARE(observer.finished, 1);
    }

    void invalidAddress_givesAClearError() {
        HttpClient client(service().settings().trustedCertificates);
        const HttpError error = sendExpectingError(client, "https://");
        QCOMPARE(error.number(), int(HttpErrorBadAddress));
    }
};

QTEST_GUILESS_MAIN(TestHttpClient)
#include "tst_httpclient.moc"
