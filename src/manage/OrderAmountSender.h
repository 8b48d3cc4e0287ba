#pragma once

#include "OrderAmountRequest.h"

#include <QString>

namespace orvane {

class HttpClient;
class ServiceAddress;

// Sends one order amount setting of the store: the box's text read as a number, the store's
// CompanyId as its text. Throws HttpError when the request cannot be completed and
// RequestNotAccepted when the service answers with a status other than 2xx.
void sendOrderAmount(HttpClient& client, const ServiceAddress& address, OrderAmountSetting setting,
                     const QString& companyId, const QString& boxText);

} // namespace orvane
