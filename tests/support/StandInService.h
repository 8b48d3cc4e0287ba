#pragma once

#include "platform/net/HttpClient.h"
#include "startup/Settings.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

namespace orvane::test {

// One request as the stand-in received it, byte for byte.
struct RecordedRequest {
    QByteArray method; // "GET", "POST"
    QByteArray target; // path and query as sent: "/order/testapi/orvane.php?type=..."
    QByteArray path;
    QByteArray query;    // without "?", still percent-encoded
    HttpHeaders headers; // in the order sent, including those the HTTP library adds (Host, Content-Length...)
    QByteArray body;
    bool tls = false; // came over HTTPS

    // The value of the first header with this name (case-insensitive), empty when absent.
    QByteArray header(const QByteArray& name) const;
    // Whether the header names appear in this relative order (other headers may lie between).
    bool headersInOrder(const QList<QByteArray>& names) const;
};

// The web service's endpoints, for faults.
enum class StandInEndpoint {
    SignIn,             // GET  /order/testapi/orvane.php?type=getappidlogin
    Orders,             // GET  /order/testapi/json.php?type=getloadallmyorder
    Items,              // GET  /order/testapi/orvane.php?type=getloaditems
    Groups,             // GET  /order/testapi/orvane.php?type=getloaditemgroup
    SwitchItem,         // POST /order/<id>/delorder.php?...&batchid=
    SwitchGroup,        // POST /order/<id>/delorder.php?...&itemgroupid=
    MinimumOrderAmount, // POST /order/<id>/delorder.php?...&orderamt=
    DeliveryCharges,    // POST /order/<id>/delorder.php?...&charges=
    Push,               // POST /fcm/send
    PushToken,          // POST /token (the current push interface's access tokens)
    PushV1,             // POST /v1/projects/<project>/messages:send
    Any,                // every endpoint above
};

// The stand-in store service (build/bin/orvane-standin) running for one test: a free loopback port,
// HTTPS and plain HTTP on it, its own throw-away certificate authority. Killed by the destructor.
//
//   StandInService service;                       // the generated sample store
//   HttpClient client(service.settings().trustedCertificates);
//   service.replyNull(StandInEndpoint::Orders);    // the next orders downloads answer "null"
//   ... run the code under test ...
//   QCOMPARE(service.lastRequest().header("Accept"), "application/json");
//
// Every fault stays until clearFaults()/reset(), unless `times` limits it to that many requests.
// Faults and the control calls never appear in the request record.
class StandInService {
public:
    // storeDataFile: a JSON store (see tools/standin/README.md); empty: the generated sample store
    // (seed 1, 800 order lines, the newest today). extraArguments go to the program, e.g.
    // {"--order-lines", "100000"} or {"--seed", "7"}.
    explicit StandInService(const QString& storeDataFile = QString(), const QStringList& extraArguments = {});
    ~StandInService();
    StandInService(const StandInService&) = delete;
    StandInService& operator=(const StandInService&) = delete;

    // ServiceHost 127.0.0.1:PORT, TrustedCertificates = the stand-in's CA PEM, PushEndpoint
    // https://127.0.0.1:PORT/fcm/send, FcmServerKey = the key it accepts, DbPassword = testDbPassword().
    Settings settings() const;
    // settings() for the current push interface: PushServiceAccount = serviceAccountFile(), PushTokenEndpoint
    // https://127.0.0.1:PORT/token, PushV1Endpoint https://127.0.0.1:PORT, no FcmServerKey.
    Settings currentPushSettings() const;
    // The test service account's key file the stand-in made (readable by its owner only). Its token_uri is
    // the provider's, so only PushTokenEndpoint leads the client to the stand-in.
    QString serviceAccountFile() const;
    QString appId() const; // signs in with cloudPassword()
    QString cloudPassword() const;
    QString serverKey() const; // the push key it accepts
    QString companyId() const; // the store's "companyid" as text
    QString host() const;      // "127.0.0.1:PORT"
    quint16 port() const;
    QString caPemPath() const;

    // Faults for the endpoint. status: the reply's status (the normal body unless the fault replaces it).
    void failWithStatus(StandInEndpoint endpoint, int status, int times = -1);
    // The same with a Retry-After header of that many seconds.
    void failWithStatusRetryAfter(StandInEndpoint endpoint, int status, int retryAfterSeconds,
                                  int times = -1);
    void replyWithBody(StandInEndpoint endpoint, const QByteArray& body, int status = 200, int times = -1);
    void replyNull(StandInEndpoint endpoint, int status = 200, int times = -1);       // body "null"
    void replyEmptyArray(StandInEndpoint endpoint, int status = 200, int times = -1); // body "[]"
    void replyMalformed(StandInEndpoint endpoint, int status = 200, int times = -1);  // broken JSON text
    void replyObjectInsteadOfArray(StandInEndpoint endpoint, int status = 200,
                                   int times = -1); // first row alone
    // The normal array with member `member` of row `row` (0 first) set to null.
    void replyNullMember(StandInEndpoint endpoint, int row, const QString& member, int times = -1);
    void cutBodyMidway(StandInEndpoint endpoint, int times = -1); // full Content-Length, half sent, closed
    void dropConnectionMidBody(StandInEndpoint endpoint, int times = -1); // half a chunked body, then reset
    void answerNothing(StandInEndpoint endpoint, int times = -1);         // reads the request, never answers
    void trickle(StandInEndpoint endpoint, int bytesPerTick, int intervalMs, int times = -1);
    // The token endpoint answers `status` with {"error": error, "error_description": ...}; with
    // retryAfter >= 0 also a Retry-After header.
    void refuseToken(int status = 400, const QString& error = QStringLiteral("invalid_grant"), int times = -1,
                     int retryAfter = -1);
    // The next tokens given expire after `seconds`.
    void giveShortLivedTokens(int seconds, int times = -1);
    // The v1 send endpoint answers as for an access token that has expired (401 UNAUTHENTICATED).
    void treatTokensAsExpired(int times = -1);
    // The v1 send endpoint answers {"error":{"code":status,"message","status":errorStatus,"details":[FcmError
    // errorCode]}}; with retryAfter >= 0 also a Retry-After header.
    void replyV1Error(int status, const QString& errorStatus, const QString& errorCode = {},
                      const QString& message = {}, int retryAfter = -1, int times = -1);
    void clearFaults();

    // The store as it is now: the data file's form plus "pushes" (see README).
    QJsonObject storeState() const;
    void replaceStore(const QJsonObject& data); // same form as a data file; becomes what reset() returns to
    // Order lines (the data file's form) that come with every orders download from now on.
    void addOrders(const QJsonArray& lines);
    // `count` orders of one line each, numbered from firstNumber up, of the day, from customers "New
    // Customer 1"... with the store's first item twice; added as addOrders() does, and returned.
    QJsonArray addNewOrders(int count, qint64 firstNumber, const QDate& day);
    QJsonValue itemFlag(const QString& batchId) const; // "sFlag" the next items download reports
    QJsonValue groupFlag(const QString& groupId) const;
    QJsonValue minimumOrder() const;    // "minimumorder" the next sign-in returns
    QJsonValue deliveryCharges() const; // "deliverycharges" the next sign-in returns
    // Accepted push messages: legacy {"to","collapse_key","title","body","raw"}, current interface
    // {"topic","collapse_key","title","body","name","raw"}.
    QJsonArray pushes() const;

    // Every request to the service and the push endpoint since the start or the last clear.
    QList<RecordedRequest> requests() const;
    RecordedRequest lastRequest() const; // fails the test when there is none
    void clearRequests();

    // Back to the store it started with; no faults, no recorded requests.
    void reset();

private:
    QByteArray control(const QByteArray& method, const QByteArray& what, const QByteArray& body = {}) const;
    void addFault(const QJsonObject& fault);

    QTemporaryDir m_dir;
    QProcess m_process;
    quint16 m_port = 0;
    QString m_appId;
    QString m_cloudPassword;
    QString m_serverKey;
    QString m_companyId;
};

} // namespace orvane::test
