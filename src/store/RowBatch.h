#pragma once

#include "Schema.h"

#include <QVariant>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

class Statement;

// Rows of one table set as RowWriter sets them (addNew(), set each field, update()), held in memory to be
// written later (RowWriter::insert): a download converts a reply's records on one thread while another
// writes the rows converted before. Texts are copied, so they need not outlive the call that sets them.
class RowBatch {
public:
    explicit RowBatch(const QString& table);

    void addNew();
    // Converts the value for the field as the engine would on writing; throws DbError when it cannot.
    void set(int fieldIndex, const QVariant& value);
    // A text field's value as UTF-8, stored as it is.
    void setText(int fieldIndex, std::string_view utf8);
    // A number field's value, stored as it is.
    void setNumber(int fieldIndex, double value);
    void update();
    // Appends a copy of one row of another batch of the same table.
    void append(const RowBatch& from, qsizetype row);

    int fieldIndex(const QString& field) const;
    const FieldDef& field(int fieldIndex) const { return m_def->fields.at(fieldIndex); }

    qsizetype rows() const { return m_rows; }
    // Room for this many rows, so that filling the batch never moves what it holds.
    void reserve(qsizetype rows);
    // Empty again, keeping the memory it had for the next rows.
    void clear();
    // Binds the cells of one row to an INSERT whose parameters are the table's fields in order.
    void bind(Statement& insert, qsizetype row) const;

    // A cell as it is bound (before the column's own conversion): what is kept beside the table can be
    // made from the rows while they are still in memory. `text` stays valid while the batch and
    // `scratch` do.
    struct Bound {
        enum class Type : unsigned char { Null, Integer, Real, Text, Other } type = Type::Null;
        qint64 integer = 0;
        double real = 0;
        std::string_view text;
    };
    Bound bound(qsizetype row, int fieldIndex, std::string& scratch) const;

private:
    // 16 bytes: a batch of a thousand order lines holds twenty thousand of them.
    struct Cell {
        enum class Kind : unsigned char { Empty, Value, Text, Number } kind = Kind::Empty;
        quint32 size = 0; // Text
        union {
            double number = 0; // Number
            size_t offset;     // Text: into m_text; Value: into m_values
        };
    };
    Cell& cell(int fieldIndex);

    const TableDef* m_def;
    size_t m_fields;
    qsizetype m_rows = 0;
    std::vector<Cell> m_cells;
    std::string m_text;
    std::vector<QVariant> m_values;
};

} // namespace orvane
