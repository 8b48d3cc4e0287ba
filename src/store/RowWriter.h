#pragma once

#include "Schema.h"
#include "platform/db/Statement.h"

#include <QVariant>

namespace orvane {

class Database;

// Converts a value to a field's declared type as the engine does on writing: a number into a text
// field stores its text; a text into a number or date field must read wholly as one. Throws DbError
// (3421, data type conversion) for a value that cannot be converted; never stores something else.
QVariant convertForField(const FieldDef& field, const QVariant& value);

// Appends rows to one table through one prepared statement: addNew(), set() each field, update().
// Fields not set stay empty. Call it inside a Transaction when writing many rows.
class RowWriter {
public:
    RowWriter(Database& db, const QString& table);

    void addNew();
    void set(const QString& field, const QVariant& value);
    void set(int fieldIndex, const QVariant& value);
    int fieldIndex(const QString& field) const;
    void update();

private:
    const TableDef& m_def;
    Statement m_insert;
    QVariantList m_values;
};

} // namespace orvane
