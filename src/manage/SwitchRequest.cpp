#include "SwitchRequest.h"

#include "platform/base/ValueText.h"

#include <cmath>

namespace orvane {

namespace {

bool isSkipped(QChar c) {
    return c == u' ' || c == u'\t' || c == u'\n';
}
bool isDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

} // namespace

QByteArray feesVoucherDescriptor() {
    return QByteArrayLiteral(R"({"type":"table","name":"Fees Voucher","data":})");
}

QByteArray switchRequestBody(SwitchTarget target) {
    const QByteArray field = target == SwitchTarget::Item ? QByteArrayLiteral("getupdateitemflag=")
                                                          : QByteArrayLiteral("getupdateitemgroupflag=");
    return field + feesVoucherDescriptor();
}

QString wholeNumberText(QStringView text) {
    // Ids are whole numbers of any length: read the digits themselves so that none is lost to a double.
    QString compact;
    for (QChar c : text) {
        if (!isSkipped(c))
            compact.append(c);
    }
    qsizetype pos = 0;
    bool negative = false;
    if (pos < compact.size() && (compact[pos] == u'+' || compact[pos] == u'-')) {
        negative = compact[pos] == u'-';
        ++pos;
    }
    const qsizetype digitsStart = pos;
    while (pos < compact.size() && isDigit(compact[pos]))
        ++pos;
    const bool continues =
        pos < compact.size() && (compact[pos] == u'.' || compact[pos] == u'e' || compact[pos] == u'E');
    if (!continues) {
        QString digits = compact.mid(digitsStart, pos - digitsStart);
        while (digits.size() > 1 && digits.startsWith(u'0'))
            digits.remove(0, 1);
        if (digits.isEmpty() || digits == u"0")
            return QStringLiteral("0");
        return negative ? QLatin1Char('-') + digits : digits;
    }
    // A fraction or an exponent: the number path, rounded half to even as the service's ids are whole.
    const double rounded = std::nearbyint(textToNumber(text));
    return numberToText(rounded == 0.0 ? 0.0 : rounded);
}

} // namespace orvane
