#pragma once

#include "GridColumn.h"
#include "ViewTexts.h"

namespace orvane {

class Database;
class SalesColumns;

// Group Wise Sales: item group name, summed quantity, summed amount for a date range, names in ascending
// order.
class GroupWiseSalesView {
    using Align = GridColumn::Align;
    using Type = GridColumn::Type;

public:
    // With columns, a pass over them in place of reading the file (the same rows).
    explicit GroupWiseSalesView(Database& db, const SalesColumns* columns = nullptr)
        : m_db(db), m_columns(columns) {}

    GridRows rows(const QDate& from, const QDate& to);
    static constexpr GridColumn columns[] = {{u"Group Name", 2500},
                                             {u"Qty", 700, Align::Center, Type::Number},
                                             {u"Sales", 1000, Align::Right, Type::Amount}};

private:
    Database& m_db;
    const SalesColumns* m_columns;
};

} // namespace orvane
