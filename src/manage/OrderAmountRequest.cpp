#include "OrderAmountRequest.h"

#include "SwitchRequest.h"
#include "platform/base/ValueText.h"

namespace orvane {

QByteArray orderAmountRequestBody(OrderAmountSetting setting) {
    const QByteArray field = setting == OrderAmountSetting::MinimumOrderAmount
                                 ? QByteArrayLiteral("setminimumorderamt=")
                                 : QByteArrayLiteral("setdeliverycharges=");
    return field + feesVoucherDescriptor();
}

QString orderAmountText(const QString& boxText) {
    return numberToText(textToNumber(boxText));
}

} // namespace orvane
