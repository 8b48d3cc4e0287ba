#pragma once

#include "Exchange.h"
#include "Store.h"
#include "TestServiceAccount.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QUrlQuery>
#include <chrono>
#include <optional>

namespace standin {

// What the store's web service and the push endpoints (legacy send; current interface's token and
// send) answer, plus the control paths under
// "/__standin/" that tests use to set faults, read the request record and inspect the store.
class Service {
public:
    explicit Service(Store store);
    Response handle(const Request& request);
    // The account whose signed requests the token endpoint accepts; without one it answers 404.
    void setServiceAccount(TestServiceAccount account);

private:
    Response control(const Request& request);
    Response serve(const QString& endpoint, const Request& request, const QUrlQuery& query);
    Response push(const Request& request);
    Response token(const Request& request);
    // The normal answer of the current send interface; `accepted` gets the message it would record.
    Response pushV1(const Request& request, QJsonObject& accepted);
    Response issueToken(int expiresInSeconds);
    Response withFault(const QString& endpoint, Response normal, const QJsonArray* rows);
    static QString endpointOf(const Request& request, const QUrlQuery& query);
    void record(const Request& request);

    Store m_initial;
    Store m_store;
    QList<QJsonObject> m_faults;
    QJsonArray m_requests;
    qint64 m_nextMessageId = 6523890123456789000;
    std::optional<TestServiceAccount> m_account;
    QHash<QByteArray, std::chrono::steady_clock::time_point> m_tokens; // issued access tokens, until when
};

} // namespace standin
