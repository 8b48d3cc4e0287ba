/*
 * Fills the item sales rows by having sumsByName total Inventory's ItemName groups.
 */
#include "ItemWiseSalesView.h"

#include "SumsByName.h"

namespace orvane {

GridRows ItemWiseSalesView::rows(const QDate& from, const QDate& to) {
    return sumsByName(m_db, QStringLiteral("ItemName"), SumsOrder::ByName, from, to);
}

} // namespace orvane
