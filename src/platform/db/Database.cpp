#include "Database.h"

#include <QFileInfo>
#include <sqlcipher/sqlite3.h>

namespace orvane {

namespace {

void applyPragma(sqlite3* db, const char* sql) {
    char* message = nullptr;
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        const QString text = QString::fromUtf8(message ? message : sqlite3_errstr(rc));
        sqlite3_free(message);
        throw DbError(rc, text);
    }
}

} // namespace

std::unique_ptr<Database> Database::open(const QString& path, const QString& password, OpenMode mode) {
    const bool exists = QFileInfo::exists(path);
    if (mode == OpenMode::CreateNew && exists)
        throw DbError(SQLITE_CANTOPEN, QStringLiteral("The database file already exists: ") + path);
    if (mode == OpenMode::Existing && !exists)
        throw DbError(SQLITE_CANTOPEN, QStringLiteral("Could not find the database file ") + path);

    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX;
    if (mode == OpenMode::CreateNew)
        flags |= SQLITE_OPEN_CREATE;
    sqlite3* db = nullptr;
    const QByteArray file = path.toUtf8();
    int rc = sqlite3_open_v2(file.constData(), &db, flags, nullptr);
    auto guard = std::unique_ptr<sqlite3, int (*)(sqlite3*)>(db, sqlite3_close);
    if (rc != SQLITE_OK)
        throw DbError(rc, QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)) + QStringLiteral(": ") + path);

    const QByteArray key = password.toUtf8();
    rc = sqlite3_key(db, key.constData(), int(key.size()));
    if (rc != SQLITE_OK)
        throw DbError(rc, QString::fromUtf8(sqlite3_errmsg(db)));

    // Part of the file format: every file of this program is written and read with these pages.
    applyPragma(db, "PRAGMA cipher_page_size = 4096");
    // Reading the schema is the first access that needs the key: a wrong password or a file that is
    // not a database fails here, before anything is written.
    applyPragma(db, "SELECT count(*) FROM sqlite_master");
    applyPragma(db, "PRAGMA cache_size = -32768");
    applyPragma(db, "PRAGMA temp_store = MEMORY");
    sqlite3_busy_timeout(db, 5000);

    return std::unique_ptr<Database>(new Database(guard.release(), path));
}

Database::~Database() { sqlite3_close(m_db); }

void Database::execute(const QString& sql, const QVariantList& params) {
    Statement statement(m_db, sql);
    statement.bindAll(params);
    while (statement.step()) {
    }
}

Recordset Database::openRecordset(const QString& sql, const QVariantList& params) {
    Statement statement(m_db, sql);
    statement.bindAll(params);
    return Recordset(std::move(statement));
}

Statement Database::prepare(const QString& sql) { return Statement(m_db, sql); }

bool Database::tableExists(const QString& table) {
    Recordset rs = openRecordset(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1 "
                                                "COLLATE NOCASE"),
                                 {table});
    return !rs.eof();
}

void Database::begin() { execute(QStringLiteral("BEGIN IMMEDIATE")); }
void Database::commit() { execute(QStringLiteral("COMMIT")); }
void Database::rollback() { execute(QStringLiteral("ROLLBACK")); }

Transaction::~Transaction() {
    if (!m_done) {
        try {
            m_db.rollback();
        } catch (const DbError&) {
            // The engine already rolled back (for example after a full disk); nothing is left to undo.
        }
    }
}

void Transaction::commit() {
    m_db.commit();
    m_done = true;
}

} // namespace orvane
