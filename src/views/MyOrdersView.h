#pragma once

#include "ViewTexts.h"

#include <functional>

namespace orvane {

class Database;

// Every downloaded order, one row per order (lines that share date, number, customer, address, city,
// remarks, contact and status, the texts compared without regard to case), newest order number first. The
// date range plays no part. Columns as the My Orders grid has them: Date, ID (empty), Order No., Name,
// Address, City, Comment, Items (line count), Qty, Value, Mobile, O.Status, Del. (empty).
class MyOrdersView {
public:
    explicit MyOrdersView(Database& db) : m_db(db) {}

    GridRows rows();
    // The same rows handed over one at a time, newest order first, so that a long list is never held
    // whole as texts (a million order lines make hundreds of thousands of orders).
    void forEachRow(const std::function<void(const QStringList&)>& take);

private:
    Database& m_db;
};

} // namespace orvane
