#pragma once

#include "Recordset.h"
#include "Statement.h"
#include "platform/base/AppError.h"

#include <QString>
#include <QVariant>
#include <memory>

struct sqlite3;

namespace orvane {

// An error of the database engine: the engine's code and its own message.
class DbError : public AppError {
public:
    using AppError::AppError;
};

// The one open handle on the local encrypted database file.
class Database {
public:
    enum class OpenMode {
        Existing,  // shared and writable; a missing file is an error and is never created
        CreateNew, // a new file; an existing file is an error and is never overwritten
    };

    static std::unique_ptr<Database> open(const QString& path, const QString& password,
                                          OpenMode mode = OpenMode::Existing);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    void execute(const QString& sql, const QVariantList& params = {});
    Recordset openRecordset(const QString& sql, const QVariantList& params = {});
    Statement prepare(const QString& sql);
    bool tableExists(const QString& table);

    void begin();
    void commit();
    void rollback();

    const QString& path() const { return m_path; }
    sqlite3* handle() const { return m_db; }

private:
    Database(sqlite3* db, QString path) : m_db(db), m_path(std::move(path)) {}

    sqlite3* m_db;
    QString m_path;
};

// Begins a transaction; rolls it back unless commit() was called, so an exception leaves the file as it was.
class Transaction {
public:
    explicit Transaction(Database& db) : m_db(db) { m_db.begin(); }
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit();

private:
    Database& m_db;
    bool m_done = false;
};

} // namespace orvane
