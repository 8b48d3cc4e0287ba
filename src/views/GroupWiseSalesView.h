#pragma once

#include "GridColumn.h"
#include "ViewTexts.h"

namespace orvane {

class Database;

// Group Wise Sales: item group name, summed quantity, summed amount for a date range, names in ascending
// order.
class GroupWiseSalesView {
    using Align = GridColumn::Align;
    using Type = GridColumn::Type;

public:
    explicit GroupWiseSalesView(Database& db) : m_db(db) {}

    GridRows rows(const QDate& from, const QDate& to);
    static constexpr GridColumn columns[] = {{u"Group Name", 2500},
                                             {u"Qty", 700, Align::Center, Type::Number},
                                             {u"Sales", 1000, Align::Right, Type::Amount}};

private:
    Database& m_db;
};

} // namespace orvane
