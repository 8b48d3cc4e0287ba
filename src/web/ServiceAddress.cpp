#include "ServiceAddress.h"

#include "startup/Settings.h"

#include <QUrl>

namespace orvane {

QByteArray percentEncode(const QString& value) {
    return value.toUtf8().toPercentEncoding();
}

ServiceAddress::ServiceAddress(const Settings& settings)
    : m_host(settings.serviceHost.trimmed().toUtf8()),
      m_push(QUrl(settings.pushEndpoint.isEmpty() ? Settings::defaultPushEndpoint() : settings.pushEndpoint)
                 .toEncoded()) {}

QByteArray ServiceAddress::secure(const QByteArray& pathAndQuery) const {
    return "https://" + m_host + pathAndQuery;
}

QByteArray ServiceAddress::signIn(const QString& appId, const QString& password) const {
    return secure("/order/testapi/orvane.php?type=getappidlogin&companyid=" + percentEncode(appId) +
                  "&cloudpassword=" + percentEncode(password));
}

QByteArray ServiceAddress::allOrders(const QString& idText) const {
    return secure("/order/testapi/json.php?type=getloadallmyorder&companyid=" + percentEncode(idText));
}

QByteArray ServiceAddress::allItems(const QString& idText) const {
    return secure("/order/testapi/orvane.php?type=getloaditems&companyid=" + percentEncode(idText));
}

QByteArray ServiceAddress::allItemGroups(const QString& idText) const {
    return secure("/order/testapi/orvane.php?type=getloaditemgroup&companyid=" + percentEncode(idText));
}

QByteArray ServiceAddress::switchItem(const QString& userId, const QString& itemId) const {
    const QByteArray id = percentEncode(userId);
    return secure("/order/" + id + "/delorder.php?companyid=" + id + "&batchid=" + percentEncode(itemId));
}

QByteArray ServiceAddress::switchGroup(const QString& userId, const QString& groupId) const {
    const QByteArray id = percentEncode(userId);
    return secure("/order/" + id + "/delorder.php?companyid=" + id +
                  "&itemgroupid=" + percentEncode(groupId));
}

QByteArray ServiceAddress::minimumOrderAmount(const QString& companyId, const QString& amount) const {
    const QByteArray id = percentEncode(companyId);
    return secure("/order/" + id + "/delorder.php?companyid=" + id + "&orderamt=" + percentEncode(amount));
}

QByteArray ServiceAddress::deliveryCharges(const QString& companyId, const QString& amount) const {
    const QByteArray id = percentEncode(companyId);
    return secure("/order/" + id + "/delorder.php?companyid=" + id + "&charges=" + percentEncode(amount));
}

QByteArray ServiceAddress::push() const {
    return m_push;
}

} // namespace orvane
