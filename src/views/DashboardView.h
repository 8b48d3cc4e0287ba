#pragma once

#include "GridColumn.h"
#include "ViewTexts.h"

namespace orvane {

class Database;
class SalesColumns;

// The Dashboard's figures for a date range (both end days included), over the order lines counted as
// sales: a status the owner does not count (NotSalesStatuses) counts in none of them.
class DashboardView {
    using Align = GridColumn::Align;
    using Type = GridColumn::Type;

public:
    // With columns, a pass over them in place of reading the file (the same rows).
    explicit DashboardView(Database& db, const SalesColumns* columns = nullptr)
        : m_db(db), m_columns(columns) {}

    // Grid0: one row per customer (name and contact number, as Top Customers): name, summed quantity,
    // summed amount; ranked as Top Customers, largest amount first.
    GridRows topCustomers(const QDate& from, const QDate& to);
    static constexpr GridColumn topCustomersColumns[] = {{u"Customer", 1500},
                                                         {u"Qty", 700, Align::Center, Type::Number},
                                                         {u"Sales", 1200, Align::Center, Type::Amount}};
    // Grid01: item name, quantity, amount; largest quantity first.
    GridRows topItems(const QDate& from, const QDate& to);
    static constexpr GridColumn topItemsColumns[] = {{u"Item", 1500},
                                                     {u"Qty", 700, Align::Center, Type::Number},
                                                     {u"Sales", 1200, Align::Right, Type::Amount}};
    // Grid02: item group name, quantity, amount; largest quantity first.
    GridRows groupSales(const QDate& from, const QDate& to);
    static constexpr GridColumn groupSalesColumns[] = {{u"Group", 1500},
                                                       {u"Qty", 700, Align::Center, Type::Number},
                                                       {u"Sales", 1200, Align::Center, Type::Amount}};
    // "No. of Bills": the number of distinct order numbers among the range's order lines.
    QString billsText(const QDate& from, const QDate& to);

    // "Total Sales": the exact amounts of Grid0 (column 2) added and rounded once to "0.00", like every
    // amount ("0.00" without rows).
    static QString salesText(const GridRows& customerRows);
    // "Total Item Qty": the exact quantities of Grid01 (column 1) added up; "0" without rows.
    static QString stockText(const GridRows& itemRows);

    // The grids' headings: "... of the Day" for a single day, "... of the Range" for longer ranges.
    static QString topCustomersTitle(const QDate& from, const QDate& to);
    static QString topItemsTitle(const QDate& from, const QDate& to);

private:
    Database& m_db;
    const SalesColumns* m_columns;
};

} // namespace orvane
