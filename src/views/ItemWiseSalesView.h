#pragma once

#include "GridColumn.h"
#include "ViewTexts.h"

namespace orvane {

class Database;

// Item Wise Sales: item name, summed quantity, summed amount for a date range, names in ascending order.
class ItemWiseSalesView {
    using Align = GridColumn::Align;
    using Type = GridColumn::Type;

public:
    explicit ItemWiseSalesView(Database& db) : m_db(db) {}

    GridRows rows(const QDate& from, const QDate& to);
    static constexpr GridColumn columns[] = {{u"Item Name", 2500},
                                             {u"Qty", 700, Align::Center, Type::Number},
                                             {u"Sales", 1000, Align::Right, Type::Amount}};

private:
    Database& m_db;
};

} // namespace orvane
