#pragma once

#include "GridColumn.h"
#include "ViewTexts.h"

namespace orvane {

class Database;
class SalesColumns;

// Date Wise Sales: one row per day of the range that has order lines, oldest first: the day
// ("dd-MM-yyyy"), the number of distinct bills (order numbers) of that day, quantity and amount. Lines
// of a status the owner does not count as sales (NotSalesStatuses) are left out.
class DateWiseSalesView {
    using Align = GridColumn::Align;
    using Type = GridColumn::Type;

public:
    // With columns, a pass over them in place of reading the file (the same rows).
    explicit DateWiseSalesView(Database& db, const SalesColumns* columns = nullptr)
        : m_db(db), m_columns(columns) {}

    GridRows rows(const QDate& from, const QDate& to);
    static constexpr GridColumn columns[] = {{u"Date", 2500},
                                             {u"Bills", 700, Align::Center, Type::Number},
                                             {u"Qty", 700, Align::Center, Type::Number},
                                             {u"Sales", 1000, Align::Right, Type::Amount}};

private:
    Database& m_db;
    const SalesColumns* m_columns;
};

} // namespace orvane
