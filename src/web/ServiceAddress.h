#pragma once

#include <QByteArray>
#include <QString>

namespace orvane {

struct Settings;

// RFC 3986: letters, digits and "-._~" stay; every other byte of the UTF-8 form becomes %HH.
QByteArray percentEncode(const QString& value);

// The web service's addresses: scheme, ServiceHost (with its optional port), the fixed path and query
// texts, and every inserted value percent-encoded, so no value can change the address around it.
class ServiceAddress {
public:
    explicit ServiceAddress(const Settings& settings);

    QByteArray signIn(const QString& appId, const QString& password) const;
    QByteArray allOrders(const QString& idText) const;
    QByteArray allItems(const QString& idText) const;
    QByteArray allItemGroups(const QString& idText) const;
    QByteArray switchItem(const QString& userId, const QString& itemId) const;
    QByteArray switchGroup(const QString& userId, const QString& groupId) const;
    // Over HTTPS like the rest: in clear anyone on the path could read or change an amount, or fake its
    // acceptance.
    QByteArray minimumOrderAmount(const QString& companyId, const QString& amount) const;
    QByteArray deliveryCharges(const QString& companyId, const QString& amount) const;
    // The push service's send address (the PushEndpoint setting).
    QByteArray push() const;

private:
    QByteArray secure(const QByteArray& pathAndQuery) const;

    QByteArray m_host;
    QByteArray m_push;
};

} // namespace orvane
