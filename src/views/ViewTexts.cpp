/*
 * Writes stored values as the grids' cell texts and totals a grid column, preferring each row's
 * exact number to its rounded text.
 */
#include "ViewTexts.h"

#include "platform/base/ValueText.h"
#include "platform/db/Recordset.h"

#include <cmath>

namespace orvane {

double GridRows::columnSum(qsizetype column) const {
    double sum = 0;
    for (qsizetype r = 0; r < size(); ++r) {
        // Rows past the end of exact and columns past the end of a row's list both become NaN,
        // which selects the text.
        const double exactValue = r < exact.size() ? exact.at(r).value(column, qQNaN()) : qQNaN();
        sum += std::isnan(exactValue) ? textToNumber(at(r).value(column)) : exactValue;
    }
    return sum;
}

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
