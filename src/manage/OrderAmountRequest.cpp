/*
 * Checks an order amount typed by the user and words the refusal when it does not pass, and builds
 * the form body for the setting. readOrderAmount returns either the number or the first problem it
 * meets; orderAmountRefusal turns that problem into a message.
 */
#include "OrderAmountRequest.h"

#include "SwitchRequest.h"
#include "platform/base/ValueText.h"

#include <QRegularExpression>

namespace orvane {

QByteArray orderAmountRequestBody(OrderAmountSetting setting) {
    const QByteArray field = setting == OrderAmountSetting::MinimumOrderAmount
                                 ? QByteArrayLiteral("setminimumorderamt=")
                                 : QByteArrayLiteral("setdeliverycharges=");
    return field + feesVoucherDescriptor();
}

std::variant<double, AmountProblem> readOrderAmount(QStringView boxText) {
    const QString text = boxText.trimmed().toString();
    if (text.isEmpty())
        return AmountProblem::Empty;
    // ASCII digits only: \d would also take the digits of other scripts, which the service cannot read.
    static const QRegularExpression amount(QStringLiteral("^(?:[0-9]+(?:\\.[0-9]*)?|\\.[0-9]+)$"));
    if (!amount.match(text).hasMatch())
        return AmountProblem::NotAnAmount;
    // For "12.345" the point is at 2 and the size is 6, so 6 - 2 - 1 = 3 decimals are refused;
    // "12." has 0 and passes.
    const qsizetype point = text.indexOf(u'.');
    if (point >= 0 && text.size() - point - 1 > 2)
        return AmountProblem::TooManyDecimals;
    // The pattern has already ruled out signs, exponents and separators, so the conversion sees
    // digits and at most one point.
    const double value = textToNumber(text);
    // The limit itself is allowed: 999999.99 passes, 1000000 does not.
    if (value > maximumOrderAmount)
        return AmountProblem::TooLarge;
    return value;
}

QString orderAmountRefusal(OrderAmountSetting setting, AmountProblem problem) {
    const QString box = setting == OrderAmountSetting::MinimumOrderAmount
                            ? QStringLiteral("Minimum Order Amount")
                            : QStringLiteral("Delivery Charges");
    QString why;
    switch (problem) {
    case AmountProblem::Empty:
        why = QStringLiteral("type an amount, such as 150 or 99.50");
        break;
    case AmountProblem::NotAnAmount:
        why = QStringLiteral("type the amount in digits with at most two decimals after a point, such as 150 "
                             "or 99.50, without a sign, letters or thousands separators");
        break;
    case AmountProblem::TooManyDecimals:
        why = QStringLiteral("an amount has at most two decimals, such as 99.50");
        break;
    case AmountProblem::TooLarge:
        // Taken from the constant that readOrderAmount compares with, so the message follows a
        // changed limit.
        why = QStringLiteral("the store service takes at most %1").arg(amountText(maximumOrderAmount));
        break;
    }
    // The reasons above carry no capital or full stop because they stand in mid-sentence here,
    // after the box's name.
    return box + QStringLiteral(": ") + why + QStringLiteral(". Nothing was sent.");
}

} // namespace orvane
