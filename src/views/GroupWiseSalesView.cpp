/*
 * Sums sales per item group, through the columns in memory or the database, and asks for name
 * order on both paths; DashboardView::groupSales() differs in ranking by quantity.
 */
#include "GroupWiseSalesView.h"

#include "NotSalesStatuses.h"
#include "SumsByName.h"
#include "columns/ColumnPasses.h"

namespace orvane {

GridRows GroupWiseSalesView::rows(const QDate& from, const QDate& to) {
    if (m_columns)
        return sumsRows(groupColumnLines(*m_columns, NameField::Group, GroupContact::No, from, to,
                                         countedStatuses(*m_columns, NotSalesStatuses::load(m_db))),
                        SumsOrder::ByName);
    return sumsByName(m_db, QStringLiteral("ItemGroupName"), SumsOrder::ByName, from, to);
}

} // namespace orvane
