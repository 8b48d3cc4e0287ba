#include "GroupWiseSalesView.h"

#include "SumsByName.h"

namespace orvane {

GridRows GroupWiseSalesView::rows(const QDate& from, const QDate& to) {
    return sumsByName(m_db, QStringLiteral("ItemGroupName"), SumsOrder::ByName, from, to);
}

} // namespace orvane
