#pragma once

#include "ViewTexts.h"

namespace orvane {

class Database;

// Quantity and amount of the range's order lines summed per value of one name field (ItemName,
// ItemGroupName or FarmerName): rows of name, quantity text, amount text. Only lines counted as sales
// (groupOrderLines) are summed.
enum class SumsOrder {
    ByName,              // ascending name
    ByQuantityDescending // largest summed quantity first, equal sums by name
};

GridRows sumsByName(Database& db, const QString& field, SumsOrder order, const QDate& from, const QDate& to);

struct LineGroup;
// The rows of groups made by either reading, in the order asked for.
GridRows sumsRows(QList<LineGroup> groups, SumsOrder order);

} // namespace orvane
