/*
 * Collects table rows in flat storage: one array of cells, m_fields to a row, and two stores for
 * texts and converted values that cells point into by offset. An offset stays right when a store
 * grows and moves. addNew() opens the row at index m_rows, the setters fill it, and update()
 * counts it; until then the next addNew() drops it. Filled rows leave through bind() or bound(),
 * or go to another batch through append().
 */
#include "RowBatch.h"

#include "FieldConversion.h"
#include "platform/db/Database.h"
#include "platform/db/Statement.h"

#include <limits>

namespace orvane {

// m_def is declared before m_fields, so it is set first and the field count can be read through
// it.
RowBatch::RowBatch(const QString& table) : m_def(&tableDef(table)), m_fields(size_t(m_def->fields.size())) {}

void RowBatch::addNew() {
    // A row that was started and never finished (its conversion failed) is set afresh.
    m_cells.resize(size_t(m_rows) * m_fields);
    // New cells start as Empty, so a field that is not set is bound as null.
    m_cells.resize(m_cells.size() + m_fields);
}

// Needs an open row. In a table of four fields with two finished rows, field 1 of the open row is
// cell 2 * 4 + 1 = 9.
RowBatch::Cell& RowBatch::cell(int fieldIndex) {
    return m_cells[size_t(m_rows) * m_fields + size_t(fieldIndex)];
}

void RowBatch::set(int fieldIndex, const QVariant& value) {
    // Converted before the cell is touched, so a failed conversion leaves the cell as it was.
    QVariant converted = convertForField(field(fieldIndex), value);
    Cell& c = cell(fieldIndex);
    c.kind = Cell::Kind::Value;
    c.offset = m_values.size();
    m_values.push_back(std::move(converted));
}

void RowBatch::setText(int fieldIndex, std::string_view utf8) {
    Cell& c = cell(fieldIndex);
    // A text beyond what 32 bits count is refused by the engine as too big anyway.
    if (utf8.size() > std::numeric_limits<quint32>::max())
        throw DbError(18, QStringLiteral("string or blob too big"));
    c.kind = Cell::Kind::Text;
    // Texts lie end to end without a separator, so a cell needs both offset and size: "abc" added
    // after 10 bytes gets offset 10 and size 3.
    c.offset = m_text.size();
    c.size = quint32(utf8.size());
    m_text.append(utf8);
}

void RowBatch::setNumber(int fieldIndex, double value) {
    Cell& c = cell(fieldIndex);
    c.kind = Cell::Kind::Number;
    c.number = value;
}

void RowBatch::update() {
    ++m_rows;
}

void RowBatch::append(const RowBatch& from, qsizetype row) {
    addNew();
    // Both pointers are taken after addNew(), which may move the cells; nothing in the loop
    // resizes m_cells again.
    const Cell* source = from.m_cells.data() + size_t(row) * m_fields;
    Cell* target = m_cells.data() + size_t(m_rows) * m_fields;
    for (size_t i = 0; i < m_fields; ++i) {
        // A copied offset still refers to the other batch's store and must be replaced: a text at
        // 40 there lands at 100 here if m_text holds 100 bytes. A number travels inside the cell
        // itself.
        Cell c = source[i];
        if (c.kind == Cell::Kind::Text) {
            const size_t at = m_text.size();
            m_text.append(from.m_text, c.offset, c.size);
            c.offset = at;
        } else if (c.kind == Cell::Kind::Value) {
            const size_t at = m_values.size();
            m_values.push_back(from.m_values[c.offset]);
            c.offset = at;
        }
        target[i] = c;
    }
    update();
}

int RowBatch::fieldIndex(const QString& name) const {
    return fieldPosition(*m_def, name);
}

void RowBatch::reserve(qsizetype rows) {
    m_cells.reserve(size_t(rows) * m_fields);
}

void RowBatch::clear() {
    m_rows = 0;
    m_cells.clear();
    m_text.clear();
    m_values.clear();
}

// Each field is bound, an empty one as null, so nothing from an earlier row can remain on a reused
// statement.
void RowBatch::bind(Statement& insert, qsizetype row) const {
    const Cell* cells = m_cells.data() + size_t(row) * m_fields;
    for (size_t i = 0; i < m_fields; ++i) {
        const Cell& c = cells[i];
        const int parameter = int(i) + 1;
        switch (c.kind) {
        case Cell::Kind::Empty:
            insert.bindNull(parameter);
            break;
        case Cell::Kind::Value:
            insert.bind(parameter, m_values[c.offset]);
            break;
        case Cell::Kind::Text:
            insert.bindText(parameter, m_text.data() + c.offset, qsizetype(c.size));
            break;
        case Cell::Kind::Number:
            insert.bindDouble(parameter, c.number);
            break;
        }
    }
}

RowBatch::Bound RowBatch::bound(qsizetype row, int fieldIndex, std::string& scratch) const {
    const Cell& c = m_cells[size_t(row) * m_fields + size_t(fieldIndex)];
    Bound out;
    switch (c.kind) {
    case Cell::Kind::Empty:
        break;
    case Cell::Kind::Text:
        out.type = Bound::Type::Text;
        out.text = std::string_view(m_text.data() + c.offset, c.size);
        break;
    case Cell::Kind::Number:
        out.type = Bound::Type::Real;
        out.real = c.number;
        break;
    case Cell::Kind::Value: {
        // As Statement::bind binds a value.
        const QVariant& value = m_values[c.offset];
        // A null variant typed as QString goes on and comes out as an empty text, not as Null.
        if (value.isNull() && value.typeId() != QMetaType::QString)
            break;
        switch (value.typeId()) {
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::Long:
        case QMetaType::Short:
            out.type = Bound::Type::Integer;
            out.integer = value.toLongLong();
            break;
        // An unsigned 64-bit value can exceed qint64, so it is given as a double; above 2^53 it
        // may be rounded, as 9007199254740993 becomes 9007199254740992.
        case QMetaType::ULongLong:
        case QMetaType::Double:
        case QMetaType::Float:
            out.type = Bound::Type::Real;
            out.real = value.toDouble();
            break;
        case QMetaType::QString:
            // The view in out.text points into scratch, so reusing scratch for another cell
            // invalidates the earlier text.
            scratch = value.toString().toStdString();
            out.type = Bound::Type::Text;
            out.text = scratch;
            break;
        default:
            out.type = Bound::Type::Other;
            break;
        }
        break;
    }
    }
    return out;
}

} // namespace orvane
