#pragma once

#include "SalesColumns.h"
#include "views/LineGroups.h"
#include "views/ViewTexts.h"

namespace orvane {

class NotSalesStatuses;

// The sales views as passes over the columns, each giving what the same view gives reading the file:
// the same rows, sums added in the same order, names and statuses compared by the same rules.
enum class NameField { Customer, Item, Group };

// By status id: whether its lines count as sales (a line without a status always does).
std::vector<char> countedStatuses(const SalesColumns& c, const NotSalesStatuses& notSales);

// groupOrderLines() over the columns.
QList<LineGroup> groupColumnLines(const SalesColumns& c, NameField field, GroupContact byContact,
                                  const QDate& from, const QDate& to, const std::vector<char>& counted);

// The Dashboard's customers: name, summed quantity and amount, ranked as rankByAmount() ranks them.
GridRows customerSumsColumnRows(const SalesColumns& c, const QDate& from, const QDate& to,
                                const std::vector<char>& counted);

// Count(DISTINCT VchNo) of the range's counted lines.
qint64 countBills(const SalesColumns& c, const QDate& from, const QDate& to,
                  const std::vector<char>& counted);

GridRows dateWiseColumnRows(const SalesColumns& c, const QDate& from, const QDate& to,
                            const std::vector<char>& counted);

GridRows topCustomersColumnRows(const SalesColumns& c, const QDate& from, const QDate& to, const QDate& today,
                                const std::vector<char>& counted);

// The engine's NOCASE comparison of two texts: ASCII letters folded, a zero byte both hold ends it, then
// the shorter first.
int compareNoCase(QByteArrayView a, QByteArrayView b);

} // namespace orvane
