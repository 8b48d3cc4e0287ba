#pragma once

#include <QList>
#include <QString>

namespace orvane {

class Database;

enum class FieldType {
    Any, // kept as given (Users.userid keeps a text or a number)
    Text,
    Number,      // double
    WholeNumber, // 32-bit whole number
    Date,        // calendar day, stored "yyyy-MM-dd"
    DateTime,    // stored "yyyy-MM-dd HH:mm:ss"
};

struct FieldDef {
    QString name;
    FieldType type;
};

struct TableDef {
    QString name;
    QList<FieldDef> fields;
};

// The six tables of the local file, in the order the creation tool makes them.
const QList<TableDef>& tableDefs();
// Throws DbError for a table the file does not define.
const TableDef& tableDef(const QString& name);

// A field's position in its table's rows; throws DbError for a field the table does not have.
int fieldPosition(const TableDef& def, const QString& field);
int fieldPosition(const QString& table, const QString& field);

// Creates the tables and the indexes the views rely on, in one transaction.
void createSchema(Database& db);

// "Delete * From [table]": removes every row; the table name must be one of ours.
void emptyTable(Database& db, const QString& table);

} // namespace orvane
