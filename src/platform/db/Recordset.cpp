/*
 * Steps a prepared statement row by row and turns stored text back into dates where the column was
 * declared as one. The constructor takes the first step itself, so m_eof is settled before a
 * caller asks for a value; moveNext repeats that step, and close drops the statement and leaves
 * the set at its end. Reads by name go through a lower-case map to the read by number, which hands
 * date columns to toDate and toDateTime.
 */
#include "Recordset.h"

#include "Database.h"

#include <QDateTime>

namespace orvane {

Recordset::Recordset(Statement statement) : m_statement(std::move(statement)) {
    for (int i = 0; i < m_statement->columnCount(); ++i)
        m_declaredTypes.append(m_statement->declaredType(i));
    // Walked backwards so that the first of two equal names wins, as a reader would expect.
    for (int i = m_statement->columnCount() - 1; i >= 0; --i)
        m_columns.insert(m_statement->columnName(i).toLower(), i);
    m_eof = !m_statement->step();
}

void Recordset::moveNext() {
    if (m_eof)
        throw DbError(3021, QStringLiteral("No current record."));
    m_eof = !m_statement->step();
}

void Recordset::close() {
    // Destroying the statement finalizes it, which ends an unfinished SELECT. With m_eof set as
    // well, later reads and moves throw 3021 before they touch the empty optional.
    m_statement.reset();
    m_eof = true;
}

int Recordset::fieldIndex(const QString& name) const {
    const auto it = m_columns.constFind(name.toLower());
    if (it == m_columns.cend())
        throw DbError(3265, QStringLiteral("Item not found in this collection: ") + name);
    return it.value();
}

QVariant Recordset::value(const QString& name) const {
    return value(fieldIndex(name));
}

QVariant Recordset::value(int column) const {
    if (m_eof || !m_statement)
        throw DbError(3021, QStringLiteral("No current record."));
    QVariant raw = m_statement->column(column);
    if (raw.isNull())
        return raw;
    // An expression has no declared type, so MAX(day) comes back as plain text and the caller
    // passes it to toDate.
    const QByteArray& type = m_declaredTypes.at(column);
    if (type == "DATE")
        return toDate(raw);
    if (type == "DATETIME")
        return toDateTime(raw);
    return raw;
}

QDate toDate(const QVariant& value) {
    if (value.typeId() == QMetaType::QDate)
        return value.toDate();
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().date();
    const QString text = value.toString();
    // Stored days are "yyyy-MM-dd": read straight from the digits, as a list reads one per row.
    const auto digit = [&text](qsizetype i) { return text.at(i).isDigit() && text.at(i).unicode() < 128; };
    // Text after the tenth character is ignored: "2024-03-07 14:30:00" gives 2024, 3 and 7.
    // "2024-02-30" passes the digit test but makes an invalid QDate.
    if (text.size() >= 10 && text.at(4) == u'-' && text.at(7) == u'-' && digit(0) && digit(1) && digit(2) &&
        digit(3) && digit(5) && digit(6) && digit(8) && digit(9)) {
        const auto number = [&text](qsizetype from, qsizetype count) {
            int n = 0;
            for (qsizetype i = from; i < from + count; ++i)
                n = n * 10 + (text.at(i).unicode() - u'0');
            return n;
        };
        return QDate(number(0, 4), number(5, 2), number(8, 2));
    }
    return QDate::fromString(text.left(10), Qt::ISODate);
}

QDateTime toDateTime(const QVariant& value) {
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime();
    if (value.typeId() == QMetaType::QDate)
        return value.toDate().startOfDay();
    const QString text = value.toString();
    if (text.size() <= 10)
        return QDate::fromString(text, Qt::ISODate).startOfDay();
    // The pattern is the one Statement::bind writes; text in another shape gives an invalid
    // QDateTime.
    return QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

} // namespace orvane
