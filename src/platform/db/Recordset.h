#pragma once

#include "Statement.h"

#include <QDate>
#include <QHash>
#include <optional>

namespace orvane {

// Rows of a SELECT in the statement's order, positioned on the first row once opened.
// Fields and aliases are found by name without regard to case.
class Recordset {
public:
    explicit Recordset(Statement statement);

    bool eof() const { return m_eof; }
    void moveNext();
    void close();

    // The current row's value; a null QVariant when the field holds nothing. Columns declared DATE or
    // DATETIME read as QDate / QDateTime. Throws DbError for an unknown name or when at EOF.
    QVariant value(const QString& name) const;
    QVariant value(int column) const;
    int fieldIndex(const QString& name) const;
    int fieldCount() const { return m_statement ? m_statement->columnCount() : 0; }

private:
    std::optional<Statement> m_statement;
    QHash<QString, int> m_columns;
    QList<QByteArray> m_declaredTypes;
    bool m_eof = true;
};

// A stored date value, as QDate, from what a date column or a date aggregate returns (ISO text).
QDate toDate(const QVariant& value);
QDateTime toDateTime(const QVariant& value);

} // namespace orvane
