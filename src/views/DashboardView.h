#pragma once

#include "GridColumn.h"
#include "ViewTexts.h"

namespace orvane {

class Database;

// The Dashboard's figures for a date range (both end days included).
class DashboardView {
    using Align = GridColumn::Align;
    using Type = GridColumn::Type;

public:
    explicit DashboardView(Database& db) : m_db(db) {}

    // Grid0: customer name, summed quantity, summed amount; largest quantity first.
    GridRows topCustomers(const QDate& from, const QDate& to);
    static constexpr GridColumn topCustomersColumns[] = {{u"Mobile", 1500},
                                                         {u"Bills", 700, Align::Center, Type::Number},
                                                         {u"Sales", 1200, Align::Center, Type::Number}};
    // Grid01: item name, quantity, amount; largest quantity first.
    GridRows topItems(const QDate& from, const QDate& to);
    static constexpr GridColumn topItemsColumns[] = {{u"Item", 1500},
                                                     {u"Qty", 700, Align::Center, Type::Number},
                                                     {u"Sales", 1200, Align::Right, Type::Number}};
    // Grid02: item group name, quantity, amount; largest quantity first.
    GridRows groupSales(const QDate& from, const QDate& to);
    static constexpr GridColumn groupSalesColumns[] = {{u"Group", 1500},
                                                       {u"Qty", 700, Align::Center, Type::Number},
                                                       {u"Sales", 1200, Align::Center, Type::Number}};
    // "No. of Bills": the number of distinct order numbers among the range's order lines.
    QString billsText(const QDate& from, const QDate& to);

    // "Total Sales": the amounts of Grid0 as shown (column 2), added up in "0.00"; "0" without rows.
    static QString salesText(const GridRows& customerRows);
    // "Total Item Qty": the quantities of Grid01 as shown (column 1), added up; "0" without rows.
    static QString stockText(const GridRows& itemRows);

private:
    Database& m_db;
};

} // namespace orvane
