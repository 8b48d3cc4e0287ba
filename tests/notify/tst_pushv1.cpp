#include "StandInService.h"
#include "TestDatabase.h"
#include "notify/NotificationHistory.h"
#include "notify/NotificationSender.h"
#include "notify/PushAcceptance.h"
#include "notify/PushChannel.h"
#include "notify/PushEndpoint.h"

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>
#include <QUrlQuery>

#include <fcntl.h>
#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <unistd.h>

using namespace orvane;
using orvane::test::RecordedRequest;
using orvane::test::StandInEndpoint;
using orvane::test::StandInService;
using orvane::test::TestDatabase;

namespace {

// Fixed, so the history row can be compared with the literal date 19-07-2026 whatever day the
// tests run.
const QDate kToday(2026, 7, 19);

// A file that cannot be opened and content that is not a JSON object both give an empty object.
// The failure then surfaces in initTestCase, where the type field does not match.
QJsonObject readJsonFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

// QVERIFY returns from this helper alone: after a failure here the calling test is marked failed
// but still runs on.
void writeFile(const QString& path, const QByteArray& bytes, QFileDevice::Permissions permissions) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    file.close();
    // Set on the finished file, because the mode it gets on creation depends on the process's
    // umask.
    QVERIFY(file.setPermissions(permissions));
}

// The mode for key files in the failure rows. The last test adds group and other read to it to
// provoke the warning.
const QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// Counts recorded notifications: two sends that succeed leave 2 rows, a refused one in a new
// database leaves 0.
int rackCount(Database& db) {
    return db.openRecordset(u"Select Count(*) AS n From Rack"_qs).value(u"n"_qs).toInt();
}

// Missing padding is accepted, but a character outside the URL alphabet aborts the decoding. The
// result is then empty and the caller's comparison fails, where the lenient mode would skip the
// character and hide the mistake.
QByteArray fromBase64Url(const QByteArray& part) {
    const auto decoded = QByteArray::fromBase64Encoding(part, QByteArray::Base64UrlEncoding |
                                                                  QByteArray::AbortOnBase64DecodingErrors);
    return decoded ? *decoded : QByteArray();
}

// Whether signature is a valid RS256 signature of data under the public half of the PEM key.
bool validRs256(const QByteArray& privateKeyPem, const QByteArray& data, const QByteArray& signature) {
    // The BIO reads the caller's bytes in place, without a copy, so privateKeyPem must stay alive
    // until the key has been parsed.
    BIO* bio = BIO_new_mem_buf(privateKeyPem.constData(), int(privateKeyPem.size()));
    EVP_PKEY* key = PEM_read_bio_PrivateKey(bio, nullptr, nullptr, nullptr);
    BIO_free(bio);
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    // Text that is no PEM key leaves key null, and the first operand then yields false before
    // OpenSSL is given it. Both calls are compared with 1 because a wrong signature gives 0 and
    // other errors may be negative, which would count as true. The default RSA padding, PKCS#1
    // v1.5, is the one RS256 prescribes.
    const bool valid =
        key && EVP_DigestVerifyInit(context, nullptr, EVP_sha256(), nullptr, key) == 1 &&
        EVP_DigestVerify(context, reinterpret_cast<const unsigned char*>(signature.constData()),
                         size_t(signature.size()), reinterpret_cast<const unsigned char*>(data.constData()),
                         size_t(data.size())) == 1;
    EVP_MD_CTX_free(context);
    // Accepts null, so the path where the key did not parse needs no branch of its own.
    EVP_PKEY_free(key);
    return valid;
}

// A few lines of a PEM key's body: what must never show anywhere.
QStringList keyFragments(const QString& pem) {
    // Collects the first 40 characters of each long body line. The BEGIN and END lines are
    // skipped, and so is a last line shorter than 40 characters.
    QStringList out;
    for (const QString& line : pem.split(u'\n'))
        if (line.size() >= 40 && !line.startsWith(u"-----"))
            out << line.left(40);
    return out.mid(1, 3) + out.mid(out.size() - 3);
}

// An empty fragment list makes this false for any text, so the key checks would pass without
// checking anything. initTestCase rules that out by requiring six fragments.
bool containsAny(const QByteArray& text, const QStringList& fragments) {
    for (const QString& f : fragments)
        if (text.contains(f.toLatin1()))
            return true;
    return false;
}

} // namespace

// Qt Test calls initTestCase once, init before each test and again before each data row, and
// cleanupTestCase at the end. A slot ending in _data supplies the rows for the slot of the same
// name without that ending.
class TestPushV1 : public QObject {
    Q_OBJECT

    StandInService* m_service = nullptr;
    QJsonObject m_account;      // the stand-in's key file
    QStringList m_keyFragments; // pieces of its private key
    // Shared by all rows. Files are named after the failure they serve, so one row does not
    // overwrite another's, and the folder is removed with the test object.
    QTemporaryDir m_files;

    // Returns a copy, so a test can spoil single settings without affecting the next one.
    Settings settings() const { return m_service->currentPushSettings(); }

    // The store id comes out as the topic of the push, which is why the expected bodies carry
    // "105".
    OutgoingNotification notification(const QString& title, const QString& message,
                                      const QString& storeId = u"105"_qs) const {
        return {storeId, title, message, QString(), kToday};
    }

    // The request, the key file and every text the user sees never hold the private key.
    void requireNoKeyIn(const QByteArray& text) const {
        // The message leaves the searched text out, so a failure does not itself print the key
        // into the test log.
        QVERIFY2(!containsAny(text, m_keyFragments), "the private key appears");
    }
    // Covers target, body and header values of each request recorded since the last reset, so it
    // has to be called after the send.
    void requireNoKeyInRecord() const {
        for (const RecordedRequest& r : m_service->requests()) {
            requireNoKeyIn(r.target + r.body);
            for (const auto& [name, value] : r.headers)
                requireNoKeyIn(value);
        }
    }

private slots:
    void initTestCase() {
        m_service = new StandInService;
        m_account = readJsonFile(m_service->serviceAccountFile());
        QCOMPARE(m_account.value(u"type"_qs).toString(), u"service_account"_qs);
        m_keyFragments = keyFragments(m_account.value(u"private_key"_qs).toString());
        // Three fragments from the start and three from the end. With fewer, the searches for the
        // key would prove little or nothing.
        QCOMPARE(m_keyFragments.size(), 6);
        // Masks the mode down to the group and other read bits and requires both to be clear. A
        // key file others can read would set off the warning that the last test provokes on
        // purpose.
        QCOMPARE(QFile::permissions(m_service->serviceAccountFile()) &
                     (QFileDevice::ReadGroup | QFileDevice::ReadOther),
                 QFileDevice::Permissions());
    }
    void cleanupTestCase() { delete m_service; }
    // Clears the recorded requests, so the request counts and indexes in each row start from zero.
    void init() { m_service->reset(); }

    void send_exactTokenAndSendRequests_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QByteArray>("body");
        // The body is compared byte by byte, so member order, spacing and escaping are all part of
        // the expectation. Each row fills in the title, the separator and the message between head
        // and tail.
        const QByteArray head = "{\"message\":{\"topic\":\"105\",\"notification\":{\"title\":\"";
        const QByteArray tail = "\"},\"android\":{\"collapse_key\":\"type_a\"}}}";
        QTest::newRow("plain") << u"Sale"_qs << u"10% off"_qs << head + "Sale\",\"body\":\"10% off" + tail;
        // Both quotation marks and the backslash must be escaped: the message a "b" \c travels as
        // a \"b\" \\c.
        QTest::newRow("quotation marks") << u"Say \"hi\""_qs << u"a \"b\" \\c"_qs
                                         << head + "Say \\\"hi\\\"\",\"body\":\"a \\\"b\\\" \\\\c" + tail;
        // Line ends travel as they were typed: \n and \r\n stay different and are not normalised.
        QTest::newRow("three lines") << u"Menu"_qs << u"Tea\nCoffee\r\nCake"_qs
                                     << head + "Menu\",\"body\":\"Tea\\nCoffee\\r\\nCake" + tail;
        QTest::newRow("non-ASCII") << u"Café ☕"_qs << u"मिठाई 🎉"_qs
                                   << head + u"Café ☕\",\"body\":\"मिठाई 🎉"_qs.toUtf8() + tail;
        // A null message still produces a body member, holding an empty string.
        QTest::newRow("empty message")
            << u"Title only"_qs << QString() << head + "Title only\",\"body\":\"" + tail;
    }
    void send_exactTokenAndSendRequests() {
        QFETCH(QString, title);
        QFETCH(QString, message);
        QFETCH(QByteArray, body);
        TestDatabase store;
        HttpClient client(settings().trustedCertificates);
        PushChannel channel(settings());
        // Read on both sides of the send, so that the issue time in the claims can be bounded
        // without stopping the clock.
        const qint64 before = QDateTime::currentSecsSinceEpoch();
        sendAndRecordNotification(store.db(), client, channel, notification(title, message));
        const qint64 after = QDateTime::currentSecsSinceEpoch();

        const QList<RecordedRequest> requests = m_service->requests();
        // A new channel holds no token, so one notification costs two requests: the sign-in, then
        // the send.
        QCOMPARE(requests.size(), 2);
        const RecordedRequest& token = requests[0];
        QCOMPARE(token.method, QByteArray("POST"));
        QCOMPARE(token.target, QByteArray("/token"));
        QVERIFY(token.tls);
        QCOMPARE(token.header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
        // The colons of the grant type are percent-encoded as %3A. Everything after this head is
        // taken as the JWT, so assertion has to be the last form field.
        const QByteArray formHead =
            "grant_type=urn%3Aietf%3Aparams%3Aoauth%3Agrant-type%3Ajwt-bearer&assertion=";
        QVERIFY(token.body.startsWith(formHead));
        const QByteArray jwt = token.body.mid(formHead.size());
        const QList<QByteArray> parts = jwt.split('.');
        QCOMPARE(parts.size(), 3);
        // JWT parts use the URL alphabet without padding. Any of these three characters would mean
        // ordinary Base64.
        for (const QByteArray& part : parts)
            QVERIFY2(!part.contains('=') && !part.contains('+') && !part.contains('/'), part.constData());
        const QString kid = m_account.value(u"private_key_id"_qs).toString();
        QCOMPARE(fromBase64Url(parts[0]),
                 "{\"alg\":\"RS256\",\"typ\":\"JWT\",\"kid\":\"" + kid.toLatin1() + "\"}");
        const QByteArray claims = fromBase64Url(parts[1]);
        // The issue time is the one claim not known beforehand. It is read from the claims,
        // checked against the two clock readings and put into the expected text, where exp must
        // follow from it: an iat of 1000 requires an exp of 4600.
        const qint64 iat = QJsonDocument::fromJson(claims).object().value(u"iat"_qs).toInteger();
        QVERIFY(iat >= before && iat <= after);
        QCOMPARE(claims,
                 "{\"iss\":\"" + m_account.value(u"client_email"_qs).toString().toLatin1() +
                     "\",\"scope\":\"https://www.googleapis.com/auth/firebase.messaging\",\"aud\":\"" +
                     m_account.value(u"token_uri"_qs).toString().toLatin1() + "\",\"iat\":" +
                     QByteArray::number(iat) + ",\"exp\":" + QByteArray::number(iat + 3600) + "}");
        // The signature covers the two encoded parts and the dot between them, not the decoded
        // JSON. Checking it with the account's own key shows that the token was signed with that
        // key.
        QVERIFY(validRs256(m_account.value(u"private_key"_qs).toString().toLatin1(),
                           parts[0] + '.' + parts[1], fromBase64Url(parts[2])));

        const RecordedRequest& send = requests[1];
        QCOMPARE(send.method, QByteArray("POST"));
        QCOMPARE(send.target, QByteArray("/v1/projects/orvane-standin/messages:send"));
        QVERIFY(send.tls);
        QVERIFY(send.header("Authorization").startsWith("Bearer ya29.standin-"));
        QCOMPARE(send.header("Content-Type"), QByteArray("application/json; charset=UTF-8"));
        QVERIFY(send.headersInOrder({"Authorization", "Content-Type"}));
        QCOMPARE(send.body, body);
        requireNoKeyInRecord();

        const QJsonArray pushes = m_service->pushes();
        QCOMPARE(pushes.size(), 1);
        QCOMPARE(pushes[0].toObject().value(u"topic"_qs).toString(), u"105"_qs);
        QCOMPARE(pushes[0].toObject().value(u"title"_qs).toString(), title);
        QCOMPARE(pushes[0].toObject().value(u"body"_qs).toString(), message);
        // The history shows the date as day-month-year and keeps title and message unescaped.
        QCOMPARE(loadNotificationHistoryRows(store.db(), kToday, kToday),
                 (QList<QStringList>{{u"0"_qs, u"19-07-2026"_qs, title, message}}));
    }

    void token_isReusedForTheNextSend() {
        TestDatabase store;
        HttpClient client(settings().trustedCertificates);
        PushChannel channel(settings());
        sendAndRecordNotification(store.db(), client, channel, notification(u"one"_qs, u"m"_qs));
        sendAndRecordNotification(store.db(), client, channel, notification(u"two"_qs, u"m"_qs, u"105"_qs));
        const QList<RecordedRequest> requests = m_service->requests();
        // One sign-in and two sends. The same channel has to serve both sends, since the token is
        // not carried from one channel to another.
        QCOMPARE(requests.size(), 3);
        QCOMPARE(requests[0].target, QByteArray("/token"));
        // QVERIFY reports the expression and not its values, so a failure does not print the
        // tokens.
        QVERIFY(requests[1].header("Authorization") == requests[2].header("Authorization"));
        QCOMPARE(rackCount(store.db()), 2);
    }

    void tokenNearItsExpiry_isRenewedBeforeTheSend() {
        m_service->giveShortLivedTokens(30, 1); // less than the minute kept in hand
        TestDatabase store;
        HttpClient client(settings().trustedCertificates);
        PushChannel channel(settings());
        sendAndRecordNotification(store.db(), client, channel, notification(u"one"_qs, u"m"_qs));
        sendAndRecordNotification(store.db(), client, channel, notification(u"two"_qs, u"m"_qs));
        const QList<RecordedRequest> requests = m_service->requests();
        // The order is token, send, token, send. With 30 seconds left the first token is already
        // inside the one-minute margin: the send it was fetched for uses it, and the next send
        // signs in again.
        QCOMPARE(requests.size(), 4);
        QCOMPARE(requests[2].target, QByteArray("/token"));
        QVERIFY(requests[1].header("Authorization") != requests[3].header("Authorization"));
        QCOMPARE(rackCount(store.db()), 2);
    }

    void tokenExpiredBetweenSends_isRenewedOnceSilently() {
        TestDatabase store;
        HttpClient client(settings().trustedCertificates);
        PushChannel channel(settings());
        sendAndRecordNotification(store.db(), client, channel, notification(u"one"_qs, u"m"_qs));
        m_service->treatTokensAsExpired(1);
        sendAndRecordNotification(store.db(), client, channel, notification(u"two"_qs, u"m"_qs));
        QList<QByteArray> targets;
        for (const RecordedRequest& r : m_service->requests())
            targets << r.target;
        const QByteArray send = "/v1/projects/orvane-standin/messages:send";
        // The third request is the refused attempt with the old token; a new sign-in and the
        // repeated send follow. No exception leaves the call.
        QCOMPARE(targets, (QList<QByteArray>{"/token", send, send, "/token", send}));
        QCOMPARE(rackCount(store.db()), 2);
        // Three sends went out but two were accepted, so the refused attempt counts neither as a
        // push nor as a row.
        QCOMPARE(m_service->pushes().size(), 2);
    }

    // The failure column selects the branch that prepares the fault. requestsMade tells how far
    // the send got: 0 when a local check stopped it, 1 when the sign-in failed, 2 when the send
    // itself was refused.
    void failure_showsWhatHappenedAndRecordsNothing_data() {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("requestsMade");
        QTest::newRow("key file missing") << u"missing"_qs << 53 << u"does not exist"_qs << 0;
        QTest::newRow("key file unreadable (a folder)") << u"folder"_qs << 75 << u"is not a file"_qs << 0;
        QTest::newRow("key file not JSON") << u"notjson"_qs << 321 << u"is not a JSON key file"_qs << 0;
        QTest::newRow("not a service account")
            << u"usertype"_qs << 321 << u"is not a service-account"_qs << 0;
        QTest::newRow("key does not load") << u"badkey"_qs << 321 << u"does not load"_qs << 0;
        // This key loads and signs, so the fault shows only when the sign-in is refused, hence one
        // request where the damaged key makes none.
        QTest::newRow("key of another account")
            << u"otherkey"_qs << 400 << u"did not accept the service account"_qs << 1;
        QTest::newRow("token refused 401")
            << u"token401"_qs << 401 << u"did not accept the service account"_qs << 1;
        // Two requests and not four: a 401 for a token fetched for this very send is reported, not
        // answered with another sign-in.
        QTest::newRow("send 401") << u"UNAUTHENTICATED"_qs << 401 << u"(UNAUTHENTICATED)"_qs << 2;
        QTest::newRow("send 403 denied") << u"PERMISSION_DENIED"_qs << 403 << u"(PERMISSION_DENIED)"_qs << 2;
        QTest::newRow("send 403 sender")
            << u"SENDER_ID_MISMATCH"_qs << 403 << u"(SENDER_ID_MISMATCH)"_qs << 2;
        QTest::newRow("project not found")
            << u"404"_qs << 404 << u"does not know the project orvane-standin"_qs << 2;
        QTest::newRow("invalid argument")
            << u"400"_qs << 400 << u"refused the notification: Message too big"_qs << 2;
        QTest::newRow("rate limited")
            << u"429"_qs << 429 << u"Nothing was sent. Try again in 5 seconds."_qs << 2;
        QTest::newRow("token busy")
            << u"token429"_qs << 429
            << u"sign-in is busy or unavailable (HTTP status 429). Try again in 5 minutes."_qs << 1;
        // Status 200 with unusable content is still a failure. The \r separates the heading from
        // the explanation in the text shown.
        QTest::newRow("token reply unusable")
            << u"tokenunusable"_qs << 200
            << u"Push sign-in failed\r The push service's sign-in gave no usable access token"_qs << 1;
        QTest::newRow("send unconfirmed")
            << u"unconfirmed"_qs << 200 << u"Notification not confirmed\r The push service did not confirm"_qs
            << 2;
        QTest::newRow("server error") << u"500"_qs << 500 << u"try again later"_qs << 2;
        // From here on the input or a setting is refused before any connection, so no request is
        // recorded.
        QTest::newRow("topic not allowed") << u"topic"_qs << 5 << u"not a topic name"_qs << 0;
        QTest::newRow("PushV1Endpoint plain http") << u"v1http"_qs << 5 << u"setting PushV1Endpoint"_qs << 0;
        QTest::newRow("PushTokenEndpoint plain http")
            << u"tokenhttp"_qs << 5 << u"setting PushTokenEndpoint"_qs << 0;
        QTest::newRow("legacy PushEndpoint plain http")
            << u"legacyhttp"_qs << 5 << u"setting PushEndpoint"_qs << 0;
    }
    void failure_showsWhatHappenedAndRecordsNothing() {
        QFETCH(QString, failure);
        QFETCH(int, number);
        QFETCH(QString, shown);
        QFETCH(int, requestsMade);
        Settings s = settings();
        QString storeId = u"105"_qs;
        // Just a path at first. The branches that need a file write it, and the "missing" row
        // relies on nothing having done so.
        const QString file = m_files.filePath(failure + u".json"_qs);
        QJsonObject account = m_account;
        if (failure == u"missing") {
            s.pushServiceAccount = file;
        } else if (failure == u"folder") {
            s.pushServiceAccount = m_files.path();
        } else if (failure == u"notjson") {
            // Not JSON, yet it holds the real key, so an error message that quoted the file's
            // content would be caught below.
            writeFile(file, "private_key=" + m_account.value(u"private_key"_qs).toString().toLatin1(),
                      kOwnerOnly);
            s.pushServiceAccount = file;
        } else if (failure == u"usertype" || failure == u"badkey" || failure == u"otherkey") {
            if (failure == u"usertype")
                account.insert(u"type"_qs, u"authorized_user"_qs);
            // Keeps the first 400 characters and closes them with a proper END line: the frame
            // looks right but the key data inside is cut short.
            if (failure == u"badkey")
                account.insert(u"private_key"_qs,
                               QString(m_account.value(u"private_key"_qs).toString().left(400) +
                                       u"\n-----END PRIVATE KEY-----\n"_qs));
            // A new RSA key takes the place of the account's own while the other fields stay, so
            // the signature is well formed but does not belong to this account.
            if (failure == u"otherkey") {
                EVP_PKEY* other = EVP_RSA_gen(2048);
                BIO* bio = BIO_new(BIO_s_mem());
                PEM_write_bio_PrivateKey(bio, other, nullptr, nullptr, 0, nullptr, nullptr);
                char* data = nullptr;
                const long size = BIO_get_mem_data(bio, &data);
                // data points into the BIO's own memory, so the text has to be copied before
                // BIO_free.
                account.insert(u"private_key"_qs, QString::fromLatin1(data, qsizetype(size)));
                BIO_free(bio);
                EVP_PKEY_free(other);
            }
            writeFile(file, QJsonDocument(account).toJson(), kOwnerOnly);
            s.pushServiceAccount = file;
        } else if (failure == u"token401") {
            m_service->refuseToken(401, u"invalid_client"_qs);
        } else if (failure == u"UNAUTHENTICATED" || failure == u"PERMISSION_DENIED") {
            m_service->replyV1Error(failure == u"UNAUTHENTICATED" ? 401 : 403, failure);
        } else if (failure == u"SENDER_ID_MISMATCH") {
            // The reply carries a general status and a finer code. The expected text names the
            // finer one.
            m_service->replyV1Error(403, u"PERMISSION_DENIED"_qs, failure, u"SenderId mismatch"_qs);
        } else if (failure == u"404") {
            // Here the user is told which project is unknown, not the service's own sentence,
            // while the 400 row below expects the service's words to be passed on.
            m_service->replyV1Error(404, u"NOT_FOUND"_qs, u"UNREGISTERED"_qs,
                                    u"Requested entity was not found."_qs);
        } else if (failure == u"400") {
            m_service->replyV1Error(400, u"INVALID_ARGUMENT"_qs, u"INVALID_ARGUMENT"_qs,
                                    u"Message too big"_qs);
        } else if (failure == u"429") {
            // The last argument is the delay in seconds that the message must quote; for the busy
            // sign-in, 300 has to appear as 5 minutes.
            m_service->replyV1Error(429, u"RESOURCE_EXHAUSTED"_qs, u"QUOTA_EXCEEDED"_qs, {}, 5);
        } else if (failure == u"token429") {
            m_service->refuseToken(429, u"rate_limited"_qs, -1, 300);
        } else if (failure == u"tokenunusable") {
            // Well-formed JSON whose token contains a space, which a bearer token in an
            // Authorization header cannot have.
            m_service->replyWithBody(StandInEndpoint::PushToken,
                                     R"({"access_token":"a b","expires_in":3600})");
        } else if (failure == u"unconfirmed") {
            // Valid JSON with a success status, but nothing in it names an accepted message, so
            // the send may not be recorded.
            m_service->replyWithBody(StandInEndpoint::PushV1, "{}");
        } else if (failure == u"500") {
            m_service->replyV1Error(500, u"INTERNAL"_qs);
        } else if (failure == u"topic") {
            // The store id becomes the topic, and a space and a slash are not allowed in a topic
            // name.
            storeId = u"10 5/x"_qs;
        } else if (failure == u"v1http") {
            // The .invalid domain is reserved and does not resolve, so even an attempted request
            // would reach no host.
            s.pushV1Endpoint = u"http://push.invalid"_qs;
        } else if (failure == u"tokenhttp") {
            s.pushTokenEndpoint = u"http://push.invalid/token"_qs;
        } else if (failure == u"legacyhttp") {
            s = m_service->settings();
            s.pushEndpoint = u"http://push.invalid/fcm/send"_qs;
        }

        TestDatabase store;
        HttpClient client(s.trustedCertificates);
        // Built outside the try block: the expected error has to come from the send, since one
        // thrown by this constructor would end the test unhandled.
        PushChannel channel(s);
        try {
            sendAndRecordNotification(store.db(), client, channel,
                                      notification(u"Sale"_qs, u"m"_qs, storeId));
            QFAIL("a refused notification was recorded");
        } catch (const AppError& error) {
            const QString text = errorBoxText(error);
            QCOMPARE(error.number(), number);
            QVERIFY2(text.contains(shown, Qt::CaseInsensitive), qPrintable(text));
            // A reply of status 200 that fails is not headed "Error 200".
            QVERIFY2(!text.startsWith(u"Error 200"_qs), qPrintable(text));
            requireNoKeyIn(text.toUtf8());
            QVERIFY(!text.contains(account.value(u"private_key"_qs).toString().mid(100, 40)));
            QVERIFY(!text.contains(m_service->serverKey()));
        }
        QCOMPARE(m_service->requests().size(), requestsMade);
        requireNoKeyInRecord();
        // A refusal leaves neither a row nor a push. The database is new in each row, so the count
        // is exactly 0.
        QCOMPARE(rackCount(store.db()), 0);
        QVERIFY(m_service->pushes().isEmpty());
    }

    void pushEndpoint_onlyPrivateAddressesPass_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("https outside") << u"https://fcm.googleapis.com/fcm/send"_qs << true;
        QTest::newRow("http loopback") << u"http://127.0.0.1:8443/fcm/send"_qs << true;
        QTest::newRow("http loopback v6") << u"http://[::1]:8443/fcm/send"_qs << true;
        QTest::newRow("http localhost") << u"http://localhost:8443/fcm/send"_qs << true;
        QTest::newRow("http outside") << u"http://fcm.googleapis.com/fcm/send"_qs << false;
        QTest::newRow("http private network") << u"http://192.168.1.5/fcm/send"_qs << false;
        QTest::newRow("other scheme") << u"ftp://127.0.0.1/fcm/send"_qs << false;
        QTest::newRow("no scheme") << u"fcm.googleapis.com/fcm/send"_qs << false;
    }
    void pushEndpoint_onlyPrivateAddressesPass() {
        QFETCH(QString, url);
        QFETCH(bool, accepted);
        try {
            // A refusal arrives as PushSetupError, so the next line is reached when the address
            // passed and the handler when it did not. Each checks that this was the expected
            // outcome.
            securePushUrl(url, u"PushEndpoint"_qs);
            QVERIFY(accepted);
        } catch (const PushSetupError& error) {
            QVERIFY(!accepted);
            QVERIFY(error.description().contains(u"PushEndpoint"_qs));
            // The message has to give the setting under both of its names, so the user can find
            // where the address was set.
            QVERIFY(error.description().contains(u"ORVANE_PUSHENDPOINT"_qs));
        }
    }

    void keyFileReadableByOthers_warnsOnceOnStandardError() {
        const QString file = m_files.filePath(u"shared.json"_qs);
        writeFile(file, QJsonDocument(m_account).toJson(),
                  kOwnerOnly | QFileDevice::ReadGroup | QFileDevice::ReadOther);
        Settings s = settings();
        s.pushServiceAccount = file;
        const QString errPath = m_files.filePath(u"stderr.txt"_qs);
        // Empties the stream's buffer first, so that earlier output does not end up in the
        // captured file.
        std::fflush(stderr);
        // Redirection works on descriptor 2 itself, so it catches whatever writes there by any
        // route. The duplicate keeps the real standard error for restoring it afterwards.
        const int saved = ::dup(2);
        const int redirected =
            ::open(QFile::encodeName(errPath).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(redirected, 2);
        ::close(redirected);
        {
            // The inner block destroys channel, client and database while the redirection still
            // holds, so anything they write on the way out is captured too.
            TestDatabase store;
            HttpClient client(s.trustedCertificates);
            PushChannel channel(s);
            sendAndRecordNotification(store.db(), client, channel, notification(u"one"_qs, u"m"_qs));
            sendAndRecordNotification(store.db(), client, channel, notification(u"two"_qs, u"m"_qs));
            QCOMPARE(rackCount(store.db()), 2);
        }
        // Must come before descriptor 2 is switched back, or buffered text would go to the real
        // standard error and be missing from the file.
        std::fflush(stderr);
        ::dup2(saved, 2);
        ::close(saved);
        QFile err(errPath);
        QVERIFY(err.open(QIODevice::ReadOnly));
        const QByteArray written = err.readAll();
        // Two sends through one channel, one warning.
        QCOMPARE(written.count("other users can read the push service account file"), 1);
        QVERIFY(written.contains(QFile::encodeName(file)));
        requireNoKeyIn(written);
    }
};

// Creates a QCoreApplication, so the tests have an event loop but need no display.
QTEST_GUILESS_MAIN(TestPushV1)
#include "tst_pushv1.moc"
