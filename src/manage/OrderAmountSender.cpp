#include "OrderAmountSender.h"

#include "ServiceAcceptance.h"
#include "web/Requests.h"
#include "web/ServiceAddress.h"

namespace orvane {

void sendOrderAmount(HttpClient& client, const ServiceAddress& address, OrderAmountSetting setting,
                     const QString& companyId, const QString& boxText) {
    const QString amount = orderAmountText(boxText);
    const QByteArray url = setting == OrderAmountSetting::MinimumOrderAmount
                               ? address.minimumOrderAmount(companyId, amount)
                               : address.deliveryCharges(companyId, amount);
    const HttpReply reply = formPost(client, url, orderAmountRequestBody(setting));
    requireAccepted(reply, QStringLiteral("The store service"));
}

} // namespace orvane
