#pragma once

#include "Recordset.h"
#include "Statement.h"
#include "platform/base/AppError.h"

#include <QString>
#include <QVariant>
#include <atomic>
#include <memory>
#include <thread>

struct sqlite3;

namespace orvane {

// An error of the database engine: the engine's code and its own message.
class DbError : public AppError {
public:
    using AppError::AppError;
};

// A file that the password opens but whose first page or list of tables cannot be read: only a repair
// (a new file in its place) makes it usable again.
class DamagedDatabaseError : public DbError {
public:
    using DbError::DbError;
};

// A file shorter than its first page says (a copy that stopped part way, a full disk): the pages it
// still has can be read once the missing ones are stood in for.
class CutShortDatabaseError : public DamagedDatabaseError {
public:
    CutShortDatabaseError(int number, const QString& description, qint64 pages, qint64 namedPages)
        : DamagedDatabaseError(number, description), m_pages(pages), m_namedPages(namedPages) {}
    qint64 pages() const { return m_pages; }
    qint64 namedPages() const { return m_namedPages; }

private:
    qint64 m_pages;
    qint64 m_namedPages;
};

// True for the engine's codes that say the file's pages cannot be read as written: SQLITE_CORRUPT, and
// SQLITE_NOTADB once the file has been opened with its key (a page that fails its check).
bool isDamagedFileError(int code);

// The one open handle on the local encrypted database file.
class Database {
public:
    enum class OpenMode {
        Existing,  // shared and writable; a missing file is an error and is never created
        CreateNew, // a new file; an existing file is an error and is never overwritten
    };

    // An existing file that cannot be read throws DbError, saying whether the password does not open it
    // (or it is not a database of this program) or it is damaged (DamagedDatabaseError; cut short:
    // CutShortDatabaseError), or that the two cannot be told apart. keySource names where the password
    // came from in those messages ("the DbPassword in /home/a/settings.ini"), never the password itself.
    static std::unique_ptr<Database> open(const QString& path, const QString& password,
                                          OpenMode mode = OpenMode::Existing,
                                          const QString& keySource = QStringLiteral("the password"));
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    void execute(const QString& sql, const QVariantList& params = {});
    Recordset openRecordset(const QString& sql, const QVariantList& params = {});
    Statement prepare(const QString& sql);
    bool tableExists(const QString& table);
    // The row id of the last row this connection inserted.
    qint64 lastInsertRowId() const;

    void begin();
    void commit();
    void rollback();

    const QString& path() const { return m_path; }
    sqlite3* handle() const { return m_db; }

    // Ends the statement running on the handle now, from any thread, with an "interrupted" error; inside
    // a transaction the engine then rolls the whole transaction back. A call while no statement runs is
    // forgotten by the next statement, so a thread that must stop another's work calls it until that
    // work has ended.
    void interrupt();

    // While one thread owns the handle for a long piece of work (a download's writing thread), every use
    // from another thread is refused with a DbError instead of reading the work's half-written state.
    // std::thread::id() ends the loan.
    void lendTo(std::thread::id borrower) { m_borrower.store(borrower); }

    // Whether a statement since the open reported the file damaged.
    bool isDamaged() const { return m_damaged; }
    // Releases the file (statements still open end with their own lifetime); every later use fails
    // until reopen().
    void close();
    // Opens the file at path() again, as an existing file, in place of the handle held so far.
    void reopen(const QString& password);

private:
    Database(sqlite3* db, QString path) : m_db(db), m_path(std::move(path)) {}

    void refuseIfLent() const;

    sqlite3* m_db;
    QString m_path;
    bool m_damaged = false;
    std::atomic<std::thread::id> m_borrower{};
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

// Reads made as one, for a view that runs many small statements: they see one state of the file, and
// none of them takes the file's lock and checks its first page on its own. Inside a transaction that
// is already open it does nothing.
class ReadTransaction {
public:
    explicit ReadTransaction(Database& db);
    ~ReadTransaction();
    ReadTransaction(const ReadTransaction&) = delete;
    ReadTransaction& operator=(const ReadTransaction&) = delete;

private:
    Database* m_db = nullptr;
};

} // namespace orvane
