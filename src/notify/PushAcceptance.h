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

// The push sending is not set up so that it can go out: a key file that is missing or unusable, an
// endpoint that would send a credential in clear, a topic the service does not allow. Nothing was sent.
// The description names the file or setting, never what a key file holds.
class PushSetupError : public AppError {
public:
    using AppError::AppError;
};

// Throws PushNotAccepted unless the status is 2xx and, when the reply is the service's JSON result,
// the result reports no failure. The server key never appears in the description.
void requirePushAccepted(const HttpReply& reply, const QString& serverKey);

} // namespace orvane
