#pragma once

#include "Exchange.h"
#include "Store.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QUrlQuery>

namespace standin {

// What the store's web service and the push endpoint answer, plus the control paths under
// "/__standin/" that tests use to set faults, read the request record and inspect the store.
class Service {
public:
    explicit Service(Store store);
    Response handle(const Request& request);

private:
    Response control(const Request& request);
    Response serve(const QString& endpoint, const Request& request, const QUrlQuery& query);
    Response push(const Request& request);
    Response withFault(const QString& endpoint, Response normal, const QJsonArray* rows);
    static QString endpointOf(const Request& request, const QUrlQuery& query);
    void record(const Request& request);

    Store m_initial;
    Store m_store;
    QList<QJsonObject> m_faults;
    QJsonArray m_requests;
    qint64 m_nextMessageId = 6523890123456789000;
};

} // namespace standin
