#pragma once

#include <QByteArray>

namespace orvane {

class HttpClient;
struct Settings;

// Posts the body to the PushEndpoint setting with the FcmServerKey setting. Throws HttpError when the
// request cannot be completed and PushNotAccepted when the service refuses it.
void sendPushMessage(HttpClient& client, const Settings& settings, const QByteArray& body);

} // namespace orvane
