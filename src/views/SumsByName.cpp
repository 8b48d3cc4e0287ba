#include "SumsByName.h"

#include "LineGroups.h"
#include "platform/base/ValueText.h"

#include <algorithm>

namespace orvane {

namespace {

// Sum(Qty) DESC: the larger sum first, a sum over nothing last.
bool moreQuantity(const LineGroup& a, const LineGroup& b) {
    if (a.quantity.isNull() || b.quantity.isNull())
        return !a.quantity.isNull() && b.quantity.isNull();
    return a.quantity.number() > b.quantity.number();
}

} // namespace

GridRows sumsByName(Database& db, const QString& field, SumsOrder order, const QDate& from, const QDate& to) {
    // Names group and sort without regard to case, as the stores' earlier engine compared texts.
    return sumsRows(groupOrderLines(db, field, GroupContact::No, from, to), order);
}

GridRows sumsRows(QList<LineGroup> groups, SumsOrder order) {
    if (order == SumsOrder::ByQuantityDescending)
        std::stable_sort(groups.begin(), groups.end(), moreQuantity);
    GridRows rows;
    for (const LineGroup& group : groups) {
        rows.appendRow(
            {nameText(group.name), quantityText(group.quantity.value()), amountText(group.amount.value())},
            {qQNaN(), group.quantity.number(), group.amount.number()});
    }
    return rows;
}

} // namespace orvane
