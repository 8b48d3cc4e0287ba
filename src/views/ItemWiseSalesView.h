#pragma once

#include "ViewTexts.h"

namespace orvane {

class Database;

// Item Wise Sales: item name, summed quantity, summed amount for a date range, names in ascending order.
class ItemWiseSalesView {
public:
    explicit ItemWiseSalesView(Database& db) : m_db(db) {}

    GridRows rows(const QDate& from, const QDate& to);

private:
    Database& m_db;
};

} // namespace orvane
