#pragma once

#include "views/GridColumn.h"

#include <QList>
#include <QStringList>
#include <QVariant>

namespace orvane {

class Database;

// "Active" when the service's status flag is 0 or empty, "Inactive" for every other value.
QString activeStateText(const QVariant& on1);

// Names sort without regard to case, as the sales views compare them.
// Grid5 rows from Batch by item name: id, name, batch no., group, sale price, MRP, photo flag, state.
QList<QStringList> loadAllItemRows(Database& db);
// The state column takes the click that switches an item on or off.
inline constexpr int itemStateColumn = 7;
inline constexpr GridColumn itemColumns[] = {
    {u"BatchID", 0, GridColumn::Align::Left, GridColumn::Type::Text, false},
    {u"Item Name", 2500},
    {u"Batch No.", 1500},
    {u"Group", 1500},
    {u"Sale Price", 800, GridColumn::Align::Right},
    {u"MRP", 800, GridColumn::Align::Right},
    {u"Photo", 800, GridColumn::Align::Center},
    {u"Active", 900, GridColumn::Align::Center, GridColumn::Type::Button},
    {u"Delete", 500, GridColumn::Align::Center, GridColumn::Type::Button}};
// Items of the local copy in one group, by the group's name as items carry it (case ignored).
int itemsInGroup(Database& db, const QString& groupName);
// Grid6 rows from ItemGroup by group name: id, group name, photo flag, state.
QList<QStringList> loadAllItemGroupRows(Database& db);
inline constexpr int itemGroupStateColumn = 3;
inline constexpr GridColumn itemGroupColumns[] = {
    {u"ItemGroupID", 0, GridColumn::Align::Left, GridColumn::Type::Text, false},
    {u"Group Name", 2500},
    {u"Photo", 1000, GridColumn::Align::Center},
    {u"Active", 900, GridColumn::Align::Center, GridColumn::Type::Button},
    {u"Delete", 500, GridColumn::Align::Center, GridColumn::Type::Button}};

} // namespace orvane
