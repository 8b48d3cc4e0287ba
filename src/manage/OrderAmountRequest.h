#pragma once

#include <QByteArray>
#include <QString>

namespace orvane {

enum class OrderAmountSetting { MinimumOrderAmount, DeliveryCharges };

// "setminimumorderamt=" or "setdeliverycharges=" and the fixed descriptor, sent as it stands.
QByteArray orderAmountRequestBody(OrderAmountSetting setting);

// The amount as the service receives it: the box's text read as a number and written back plainly
// ("12abc" -> "12", "abc" -> "0", "1,000" -> "1", "1 000" -> "1000", "7.50" -> "7.5").
QString orderAmountText(const QString& boxText);

} // namespace orvane
