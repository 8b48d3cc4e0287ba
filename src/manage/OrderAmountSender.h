#pragma once

#include "OrderAmountRequest.h"

#include <QString>

namespace orvane {

class HttpClient;
class ServiceAddress;

// Sends one order amount setting of the store: an amount read by readOrderAmount, the store's CompanyId
// as its text. Throws HttpError when the request cannot be completed and RequestNotAccepted when the
// service answers with a status other than 2xx.
void sendOrderAmount(HttpClient& client, const ServiceAddress& address, OrderAmountSetting setting,
                     const QString& companyId, double amount);

} // namespace orvane
