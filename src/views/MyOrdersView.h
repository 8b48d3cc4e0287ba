#pragma once

#include "ViewTexts.h"

namespace orvane {

class Database;

// Every downloaded order, one row per order (lines that share date, number, customer, address, city,
// remarks, contact and status), newest order number first. The date range plays no part.
// Columns as the My Orders grid has them: Date, ID (empty), Order No., Name, Address, City, Comment,
// Items (line count), Qty, Value, Mobile, O.Status, Del. (empty).
class MyOrdersView {
public:
    explicit MyOrdersView(Database& db) : m_db(db) {}

    GridRows rows();

private:
    Database& m_db;
};

} // namespace orvane
