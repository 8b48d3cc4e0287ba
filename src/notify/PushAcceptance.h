#pragma once

#include "platform/base/AppError.h"

#include <QString>

namespace orvane {

struct HttpReply;

// The push service answered but did not take the notification. The number is the reply's status.
class PushNotAccepted : public AppError {
public:
    using AppError::AppError;
};

// Throws PushNotAccepted unless the status is 2xx and, when the reply is the service's JSON result,
// the result reports no failure. The server key never appears in the description.
void requirePushAccepted(const HttpReply& reply, const QString& serverKey);

} // namespace orvane
