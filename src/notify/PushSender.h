#pragma once

#include <QByteArray>

namespace orvane {

class HttpClient;
struct Settings;

// Posts the body to the PushEndpoint setting with the FcmServerKey setting (the legacy interface).
// Throws PushSetupError, sending nothing, when PushEndpoint would carry the key in clear; HttpError
// when the request cannot be completed; PushNotAccepted when the service refuses it.
void sendPushMessage(HttpClient& client, const Settings& settings, const QByteArray& body);

} // namespace orvane
