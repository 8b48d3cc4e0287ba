#pragma once

#include "ViewTexts.h"

namespace orvane {

class Database;

// Date Wise Sales: one row per day of the range that has order lines, oldest first: the day
// ("dd-MM-yyyy"), the number of distinct bills (order numbers) of that day, quantity and amount.
class DateWiseSalesView {
public:
    explicit DateWiseSalesView(Database& db) : m_db(db) {}

    GridRows rows(const QDate& from, const QDate& to);

private:
    Database& m_db;
};

} // namespace orvane
