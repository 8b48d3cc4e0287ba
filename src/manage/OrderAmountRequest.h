#pragma once

#include <QByteArray>
#include <QString>
#include <variant>

namespace orvane {

enum class OrderAmountSetting { MinimumOrderAmount, DeliveryCharges };

// "setminimumorderamt=" or "setdeliverycharges=" and the fixed descriptor, sent as it stands.
QByteArray orderAmountRequestBody(OrderAmountSetting setting);

// The service gives the amounts back with two decimals, as a money column keeps them; its width is not
// published, so the largest amount is one that fits even a narrow one (DECIMAL(8,2)), far above any
// minimum order or delivery charge of a shop.
inline constexpr double maximumOrderAmount = 999999.99;

enum class AmountProblem { Empty, NotAnAmount, TooManyDecimals, TooLarge };

// An amount as the owner types it: ASCII digits with at most one "." and at most two decimals after it,
// blanks around it allowed; no sign, no exponent, no thousands separator; at most maximumOrderAmount.
// "25" -> 25, " 25.5 " -> 25.5, "abc", "1,000", "-5", "1e3" -> NotAnAmount, "12.345" -> TooManyDecimals.
std::variant<double, AmountProblem> readOrderAmount(QStringView boxText);

// The refusal of a box's text, naming the box.
QString orderAmountRefusal(OrderAmountSetting setting, AmountProblem problem);

} // namespace orvane
