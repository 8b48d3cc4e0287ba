#pragma once

#include "ViewTexts.h"

namespace orvane {

class Database;

// Top Customers: one row per customer name and contact number among the range's order lines:
// name, contact, order lines, quantity, amount, last visit ("dd-MM-yyyy") and days since it.
// The last visit is the latest order day of that contact number in the whole local copy, not only the
// range; a contact without any order day leaves both cells empty.
class TopCustomersView {
public:
    explicit TopCustomersView(Database& db) : m_db(db) {}

    GridRows rows(const QDate& from, const QDate& to, const QDate& today);

private:
    Database& m_db;
};

} // namespace orvane
