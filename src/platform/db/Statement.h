#pragma once

#include <QByteArrayView>
#include <QString>
#include <QVariant>

struct sqlite3;
struct sqlite3_stmt;

namespace orvane {

// One prepared statement, owned for its lifetime. Parameters are bound, never pasted into the text.
class Statement {
public:
    // damaged, when given, is set once a step reports the file damaged (SQLITE_CORRUPT, SQLITE_NOTADB).
    Statement(sqlite3* db, const QString& sql, bool* damaged = nullptr);
    ~Statement();
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // index counts from 1. Dates go in as ISO text so that stored dates compare and sort correctly.
    void bind(int index, const QVariant& value);
    void bindAll(const QVariantList& values);
    // Typed binds for hot loops. The text is UTF-8 and must stay as it is until the next step().
    void bindText(int index, const char* utf8, qsizetype size);
    void bindDouble(int index, double value);
    void bindInt64(int index, qint64 value);
    void bindNull(int index);
    // Runs one step; true while it yields a row.
    bool step();
    // Ready to run again with new parameters.
    void reset();

    int columnCount() const;
    QString columnName(int column) const;
    QByteArray declaredType(int column) const;
    QVariant column(int column) const;

    // The current row's value read in place, without a QVariant, for statements that walk many rows.
    enum class Type { Integer, Real, Text, Blob, Null };
    Type columnType(int column) const;
    // The engine's own conversions (a text reads as the number it spells, null as 0).
    double columnDouble(int column) const;
    qint64 columnInt64(int column) const;
    // UTF-8 bytes, valid until the next step.
    QByteArrayView columnUtf8(int column) const;

private:
    [[noreturn]] void fail(int rc) const;

    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_stmt = nullptr;
    bool* m_damaged = nullptr;
};

} // namespace orvane
