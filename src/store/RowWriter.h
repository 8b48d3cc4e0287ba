#pragma once

#include "FieldConversion.h"
#include "RowBatch.h"
#include "Schema.h"
#include "platform/db/Statement.h"

#include <QVariant>
#include <string_view>

namespace orvane {

class Database;

// Appends rows to one table through one prepared statement: addNew(), set() each field, update().
// Fields not set stay empty. Call it inside a Transaction when writing many rows.
class RowWriter {
public:
    RowWriter(Database& db, const QString& table);

    void addNew();
    void set(const QString& field, const QVariant& value);
    void set(int fieldIndex, const QVariant& value);
    // A text field's value as UTF-8, stored as it is.
    void setText(int fieldIndex, std::string_view utf8);
    // A number field's value, stored as it is.
    void setNumber(int fieldIndex, double value);
    int fieldIndex(const QString& field) const;
    const FieldDef& field(int fieldIndex) const { return m_row.field(fieldIndex); }
    void update();
    // Writes one row of a batch for the same table (the cells set here are left as they are).
    void insert(const RowBatch& batch, qsizetype row);

private:
    Statement m_insert;
    RowBatch m_row; // the row being set: a batch of one
};

} // namespace orvane
