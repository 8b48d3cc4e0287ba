#pragma once

#include <QList>
#include <QStringList>
#include <QVariant>

namespace orvane {

class Database;

// "Active" when the service's status flag is 0 or empty, "De-Active" for every other value.
QString activeStateText(const QVariant& on1);

// Names sort without regard to case, as the sales views compare them.
// Grid5 rows from Batch by item name: id, name, batch no., group, sale price, MRP, photo flag, state.
QList<QStringList> loadAllItemRows(Database& db);
// Grid6 rows from ItemGroup by group name: id, group name, photo flag, state.
QList<QStringList> loadAllItemGroupRows(Database& db);

} // namespace orvane
