#pragma once

#include "platform/base/AppError.h"
#include "platform/net/HttpClient.h"

namespace orvane {

// A reply that came back but says the request was not carried out. The number is the reply's status.
class RequestNotAccepted : public AppError {
public:
    using AppError::AppError;
};

// Throws RequestNotAccepted unless the status is 2xx. `service` names the party for the message,
// e.g. "The store service".
void requireAccepted(const HttpReply& reply, const QString& service);

} // namespace orvane
