#pragma once

#include "GridColumn.h"
#include "ViewTexts.h"

namespace orvane {

class Database;
class SalesColumns;

// Top Customers: one row per customer name and contact number among the range's order lines:
// name, contact, orders (distinct order numbers), quantity, amount, last visit ("dd-MM-yyyy") and days since
// it. The last visit is the latest order day of that contact number in the whole local copy, not only the
// range; a contact without any order day leaves both cells empty. Rows come largest amount first. Orders
// of a status the owner does not count as sales (NotSalesStatuses) count nowhere, the last visit included.
class TopCustomersView {
    using Align = GridColumn::Align;
    using Type = GridColumn::Type;

public:
    // With columns, a pass over them in place of reading the file (the same rows).
    explicit TopCustomersView(Database& db, const SalesColumns* columns = nullptr)
        : m_db(db), m_columns(columns) {}

    GridRows rows(const QDate& from, const QDate& to, const QDate& today);
    static constexpr GridColumn columns[] = {{u"Customer Name", 2800},
                                             {u"Mobile", 1800},
                                             {u"Visits", 1000, Align::Center, Type::Figure},
                                             {u"T.Qty", 1000, Align::Center, Type::Number},
                                             {u"Bills Amt", 1500, Align::Center, Type::Amount},
                                             {u"Last Visit", 1500, Align::Center},
                                             {u"Days", 800, Align::Center, Type::Figure}};

private:
    Database& m_db;
    const SalesColumns* m_columns;
};

} // namespace orvane
