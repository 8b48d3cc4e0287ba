#pragma once

#include "ViewTexts.h"

namespace orvane {

class Database;

// Group Wise Sales: item group name, summed quantity, summed amount for a date range, names in ascending
// order.
class GroupWiseSalesView {
public:
    explicit GroupWiseSalesView(Database& db) : m_db(db) {}

    GridRows rows(const QDate& from, const QDate& to);

private:
    Database& m_db;
};

} // namespace orvane
