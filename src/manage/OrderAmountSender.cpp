/*
 * Posts an amount to the address of its setting and throws unless the reply is a 2xx.
 */
#include "OrderAmountSender.h"

#include "ServiceAcceptance.h"
#include "platform/base/ValueText.h"
#include "web/Requests.h"
#include "web/ServiceAddress.h"

namespace orvane {

void sendOrderAmount(HttpClient& client, const ServiceAddress& address, OrderAmountSetting setting,
                     const QString& companyId, double amount) {
    const QString text = numberToText(amount);
    // The amount travels in the address, while the body names the setting; both are chosen from
    // the same argument so that they agree.
    const QByteArray url = setting == OrderAmountSetting::MinimumOrderAmount
                               ? address.minimumOrderAmount(companyId, text)
                               : address.deliveryCharges(companyId, text);
    const HttpReply reply = formPost(client, url, orderAmountRequestBody(setting));
    requireAccepted(reply, QStringLiteral("The store service"));
}

} // namespace orvane
