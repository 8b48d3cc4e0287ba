/*
 * Appends rows through one INSERT prepared in the constructor, with one parameter per field. The
 * row being set lives in a batch of its own, and update() sends it through the same insert() that
 * writes rows of other batches.
 */
#include "RowWriter.h"

#include "platform/db/Database.h"

namespace orvane {

namespace {

// Parameters count from 1 in field order, as RowBatch::bind() numbers them. Login gives INSERT
// INTO "Login" ("LoginTime") VALUES (?1).
QString insertSql(const TableDef& def) {
    QStringList names;
    QStringList marks;
    for (int i = 0; i < def.fields.size(); ++i) {
        names << QLatin1Char('"') + def.fields.at(i).name + QLatin1Char('"');
        marks << QLatin1Char('?') + QString::number(i + 1);
    }
    return QStringLiteral("INSERT INTO \"") + def.name + QStringLiteral("\" (") +
           names.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") +
           marks.join(QStringLiteral(", ")) + QLatin1Char(')');
}

} // namespace

RowWriter::RowWriter(Database& db, const QString& table)
    : m_insert(db.prepare(insertSql(tableDef(table)))), m_row(table) {
    m_row.addNew();
}

void RowWriter::addNew() {
    m_row.clear();
    m_row.addNew();
}

int RowWriter::fieldIndex(const QString& field) const {
    return m_row.fieldIndex(field);
}

void RowWriter::set(const QString& field, const QVariant& value) {
    set(fieldIndex(field), value);
}

void RowWriter::set(int index, const QVariant& value) {
    m_row.set(index, value);
}

void RowWriter::setText(int index, std::string_view utf8) {
    m_row.setText(index, utf8);
}

void RowWriter::setNumber(int index, double value) {
    m_row.setNumber(index, value);
}

// Row 0 is the row still open in m_row, which is never counted there. If the insert throws, its
// cells stay set.
void RowWriter::update() {
    insert(m_row, 0);
    addNew();
}

void RowWriter::insert(const RowBatch& batch, qsizetype row) {
    m_insert.reset();
    batch.bind(m_insert, row);
    m_insert.step();
}

} // namespace orvane
