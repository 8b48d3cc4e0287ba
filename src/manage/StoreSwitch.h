#pragma once

#include <QString>

namespace orvane {

class HttpClient;
class ServiceAddress;

// Asks the store service to switch one item (or one item group) on or off in the app. The ids are
// whole-number texts (see wholeNumberText). Throws HttpError when the request cannot be completed and
// RequestNotAccepted when the service answers with a status other than 2xx.
void GetItemActiveOrDeactive(HttpClient& client, const ServiceAddress& address, const QString& storeId,
                             const QString& itemId);
void GetItemGroupActiveOrDeactive(HttpClient& client, const ServiceAddress& address, const QString& storeId,
                                  const QString& groupId);

} // namespace orvane
