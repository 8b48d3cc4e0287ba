/*
 * Posts a switch request for an item or an item group and throws unless the reply is a 2xx. The
 * ids go into the address and the body names the kind of target; no wanted state is passed, so a
 * caller cannot ask for on or off.
 */
#include "StoreSwitch.h"

#include "ServiceAcceptance.h"
#include "SwitchRequest.h"
#include "web/Requests.h"
#include "web/ServiceAddress.h"

namespace orvane {

void GetItemActiveOrDeactive(HttpClient& client, const ServiceAddress& address, const QString& storeId,
                             const QString& itemId) {
    const HttpReply reply =
        formPost(client, address.switchItem(storeId, itemId), switchRequestBody(SwitchTarget::Item));
    requireAccepted(reply, QStringLiteral("The store service"));
}

void GetItemGroupActiveOrDeactive(HttpClient& client, const ServiceAddress& address, const QString& storeId,
                                  const QString& groupId) {
    const HttpReply reply =
        formPost(client, address.switchGroup(storeId, groupId), switchRequestBody(SwitchTarget::ItemGroup));
    requireAccepted(reply, QStringLiteral("The store service"));
}

} // namespace orvane
