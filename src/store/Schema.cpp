/*
 * Defines the local tables in one list, from which the CREATE TABLE statements, the table lookup
 * and the field positions are all derived. A field's place in its definition is also its cell in a
 * RowBatch and its parameter in RowWriter's INSERT, so the three agree as long as they go through
 * this list. Lookups ignore case and throw DbError for an unknown name, so callers need not check
 * a result.
 */
#include "Schema.h"

#include "platform/db/Database.h"

namespace orvane {

namespace {

// The leading space lets the result follow a quoted column name directly. Any adds nothing, which
// leaves the column without a type, so SQLite does not convert what is stored in it.
QString sqlType(FieldType type) {
    switch (type) {
    case FieldType::Any:
        return QString();
    case FieldType::Text:
        return QStringLiteral(" TEXT");
    case FieldType::Number:
        return QStringLiteral(" REAL");
    case FieldType::WholeNumber:
        return QStringLiteral(" INTEGER");
    case FieldType::Date:
        return QStringLiteral(" DATE");
    case FieldType::DateTime:
        return QStringLiteral(" DATETIME");
    }
    return QString();
}

} // namespace

const QList<TableDef>& tableDefs() {
    using F = FieldType;
    // Built on the first call and kept until the program ends, so references to a definition, such
    // as the pointer each RowBatch holds, stay valid. A field added here reaches newly created
    // tables only; createSchema() does not alter existing ones.
    static const QList<TableDef> defs = {
        {QStringLiteral("Users"),
         {{QStringLiteral("userid"), F::Any},
          {QStringLiteral("UserName"), F::Text},
          {QStringLiteral("OT1"), F::Text}}},
        {QStringLiteral("Login"), {{QStringLiteral("LoginTime"), F::DateTime}}},
        {QStringLiteral("Inventory"),
         {{QStringLiteral("Date"), F::Date},          {QStringLiteral("TransactionType"), F::Text},
          {QStringLiteral("VchNo"), F::WholeNumber},  {QStringLiteral("FarmerName"), F::Text},
          {QStringLiteral("Address"), F::Text},       {QStringLiteral("VillageName"), F::Text},
          {QStringLiteral("OT1"), F::Text},           {QStringLiteral("ContactNo1"), F::Text},
          {QStringLiteral("OM1"), F::Text},           {QStringLiteral("ItemId"), F::Number},
          {QStringLiteral("ItemName"), F::Text},      {QStringLiteral("BatchID"), F::Number},
          {QStringLiteral("BatchNo"), F::Text},       {QStringLiteral("ItemGroupId"), F::Number},
          {QStringLiteral("ItemGroupName"), F::Text}, {QStringLiteral("Qty"), F::Number},
          {QStringLiteral("Price"), F::Number},       {QStringLiteral("SalePrice"), F::Number},
          {QStringLiteral("BasicAmount"), F::Number}, {QStringLiteral("MRP"), F::Number},
          {QStringLiteral("SubType"), F::Text}}},
        {QStringLiteral("Batch"),
         {{QStringLiteral("ItemName"), F::Text},
          {QStringLiteral("BatchNo"), F::Text},
          {QStringLiteral("BatchID"), F::Number},
          {QStringLiteral("ItemGroupName"), F::Text},
          {QStringLiteral("SalePrice"), F::Number},
          {QStringLiteral("MRP"), F::Number},
          {QStringLiteral("ON1"), F::Number},
          {QStringLiteral("OT10"), F::Text}}},
        {QStringLiteral("ItemGroup"),
         {{QStringLiteral("ItemGroupId"), F::Number},
          {QStringLiteral("ItemGroupName"), F::Text},
          {QStringLiteral("ON1"), F::Number},
          {QStringLiteral("OT10"), F::Text}}},
        {QStringLiteral("Rack"),
         {{QStringLiteral("RackID"), F::Number},
          {QStringLiteral("RackName"), F::Text},
          {QStringLiteral("OM1"), F::Text},
          {QStringLiteral("OD1"), F::Date}}},
    };
    return defs;
}

// Callers that build SQL use the name in the returned definition, so the spelling in the list is
// the one that reaches the statement.
const TableDef& tableDef(const QString& name) {
    for (const TableDef& def : tableDefs()) {
        if (def.name.compare(name, Qt::CaseInsensitive) == 0)
            return def;
    }
    throw DbError(3078, QStringLiteral("The database has no table '") + name + QStringLiteral("'."));
}

// Positions count from 0, while SQL parameters count from 1: "qty" in Inventory gives 15, and its
// value is bound to ?16.
int fieldPosition(const TableDef& def, const QString& field) {
    for (int i = 0; i < def.fields.size(); ++i) {
        if (def.fields.at(i).name.compare(field, Qt::CaseInsensitive) == 0)
            return i;
    }
    throw DbError(3265, QStringLiteral("Item not found in this collection: ") + field);
}

int fieldPosition(const QString& table, const QString& field) {
    return fieldPosition(tableDef(table), field);
}

// Meant for a file without these tables, as the statements have no IF NOT EXISTS. commit() comes
// last, so an exception on the way leaves before anything is committed.
void createSchema(Database& db) {
    Transaction transaction(db);
    for (const TableDef& def : tableDefs()) {
        QStringList columns;
        for (const FieldDef& field : def.fields)
            columns << QLatin1Char('"') + field.name + QLatin1Char('"') + sqlType(field.type);
        // For Login this makes CREATE TABLE "Login" ("LoginTime" DATETIME).
        db.execute(QStringLiteral("CREATE TABLE \"") + def.name + QStringLiteral("\" (") +
                   columns.join(QStringLiteral(", ")) + QLatin1Char(')'));
    }
    // The sales views select order lines by type and day; top customers look up a number's last visit.
    db.execute(
        QStringLiteral("CREATE INDEX idx_inventory_type_date ON Inventory (TransactionType, \"Date\")"));
    // The number comes first and the day second, so the lines of one contact lie together in day
    // order and the latest is at the end of its stretch.
    db.execute(QStringLiteral("CREATE INDEX idx_inventory_contact ON Inventory (ContactNo1, \"Date\")"));
    db.execute(QStringLiteral("CREATE INDEX idx_rack_date ON Rack (OD1)"));
    transaction.commit();
}

// A table name cannot be a bound parameter, so it is looked up first and taken from the
// definition; an unknown name throws before any SQL runs. The table and its indexes remain.
void emptyTable(Database& db, const QString& table) {
    const TableDef& def = tableDef(table);
    db.execute(QStringLiteral("DELETE FROM \"") + def.name + QLatin1Char('"'));
}

} // namespace orvane
