#include "ViewTexts.h"

#include "platform/base/ValueText.h"
#include "platform/db/Recordset.h"

namespace orvane {

QString nameText(const QVariant& value) {
    return valueAsText(value);
}

QString quantityText(const QVariant& value) {
    if (value.isNull() || !value.isValid())
        return QStringLiteral("0");
    return numberToText(valueAsNumber(value));
}

QString dayText(const QVariant& value) {
    if (value.isNull() || !value.isValid())
        return QString();
    return gridDateText(toDate(value));
}

} // namespace orvane
