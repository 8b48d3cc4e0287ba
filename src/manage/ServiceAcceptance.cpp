/*
 * Turns a reply's HTTP status into either a plain return or an exception: 204 passes, while 302
 * and 404 throw with the number in the message.
 */
#include "ServiceAcceptance.h"

namespace orvane {

void requireAccepted(const HttpReply& reply, const QString& service) {
    if (reply.status >= 200 && reply.status < 300)
        return;
    throw RequestNotAccepted(reply.status, service +
                                               QStringLiteral(" did not accept the request (HTTP status ") +
                                               QString::number(reply.status) + QStringLiteral(")."));
}

} // namespace orvane
