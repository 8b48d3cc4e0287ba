#include "PushSender.h"

#include "PushAcceptance.h"
#include "platform/net/HttpClient.h"
#include "startup/Settings.h"
#include "web/Requests.h"
#include "web/ServiceAddress.h"

namespace orvane {

void sendPushMessage(HttpClient& client, const Settings& settings, const QByteArray& body) {
    const HttpReply reply = pushMessage(client, ServiceAddress(settings).push(), settings.fcmServerKey, body);
    requirePushAccepted(reply, settings.fcmServerKey);
}

} // namespace orvane
