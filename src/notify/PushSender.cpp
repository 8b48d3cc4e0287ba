/*
 * Sends a finished body over the legacy interface: the address is tested before the server key
 * goes into a request, and the reply is then judged with that same key, so that it can be kept out
 * of an error text.
 */
#include "PushSender.h"

#include "PushAcceptance.h"
#include "PushEndpoint.h"
#include "platform/net/HttpClient.h"
#include "startup/Settings.h"
#include "web/Requests.h"
#include "web/ServiceAddress.h"

#include <QUrl>

namespace orvane {

void sendPushMessage(HttpClient& client, const Settings& settings, const QByteArray& body) {
    const QByteArray address = ServiceAddress(settings).push();
    if (!keepsPushTrafficPrivate(QUrl::fromEncoded(address)))
        refuseInsecurePushUrl(QStringLiteral("PushEndpoint"));
    const HttpReply reply = pushMessage(client, address, settings.fcmServerKey, body);
    requirePushAccepted(reply, settings.fcmServerKey);
}

} // namespace orvane
