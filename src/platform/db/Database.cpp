#include "Database.h"

#include "KeyCheck.h"
#include "TempFileCipher.h"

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

// The first page failed its check: a file shorter than its first page says is told apart first; then the
// pages after it tell a damaged first page from a wrong key.
[[noreturn]] void firstPageFailed(sqlite3* db, const QString& path, const QByteArray& key,
                                  const DbError& error, const QString& keySource) {
    if (const std::optional<FileLength> length = fileLengthInPages(db, path, key);
        length && length->pages < length->namedPages)
        throw CutShortDatabaseError(
            error.number(),
            QStringLiteral("The database file %1 is damaged: the file is cut short: %2 "
                           "of %3 pages. The pages it has open with %4.")
                .arg(path, QString::number(length->pages), QString::number(length->namedPages), keySource),
            length->pages, length->namedPages);
    switch (checkKeyOnLaterPages(db, path, key)) {
    case KeyFit::OpensLaterPages:
        throw DamagedDatabaseError(
            error.number(), QStringLiteral("The database file %1 is damaged: its first page cannot be read, "
                                           "though %2 opens its other pages. %3")
                                .arg(path, keySource, error.description()));
    case KeyFit::OpensNoPage:
        throw DbError(
            error.number(),
            QStringLiteral("The database file %1 could not be opened: %2 does not open it (or it is not "
                           "a database of this program); no page of it opens with that key. Damage to "
                           "the very start of the file, where the key's salt lies, would look the "
                           "same. %3")
                .arg(path, keySource, error.description()));
    case KeyFit::CannotTell:
        break;
    }
    throw DbError(
        error.number(),
        QStringLiteral("The database file %1 could not be opened: %2 does not open it (or it is not a "
                       "database of this program), or its first page is damaged; in this file the two "
                       "cannot be told apart. %3")
            .arg(path, keySource, error.description()));
}

} // namespace

bool isDamagedFileError(int code) {
    const int primary = code & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

std::unique_ptr<Database> Database::open(const QString& path, const QString& password, OpenMode mode,
                                         const QString& keySource) {
    const bool exists = QFileInfo::exists(path);
    if (mode == OpenMode::CreateNew && exists)
        throw DbError(SQLITE_CANTOPEN, QStringLiteral("The database file already exists: ") + path);
    if (mode == OpenMode::Existing && !exists)
        throw DbError(SQLITE_CANTOPEN, QStringLiteral("Could not find the database file ") + path);

    // The handle is only ever used from the thread that opened it (the window's), so the engine takes no
    // lock per call: with one, every column read of a long list paid for a lock and an unlock.
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;
    if (mode == OpenMode::CreateNew)
        flags |= SQLITE_OPEN_CREATE;
    sqlite3* db = nullptr;
    const QByteArray file = path.toUtf8();
    int rc = sqlite3_open_v2(file.constData(), &db, flags, TempFileCipher::vfsName());
    auto guard = std::unique_ptr<sqlite3, int (*)(sqlite3*)>(db, sqlite3_close);
    if (rc != SQLITE_OK)
        throw DbError(rc, QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)) +
                              QStringLiteral(": ") + path);
    // Before the first read: a file that another program holds for a moment is waited for, not refused.
    sqlite3_busy_timeout(db, 5000);

    const QByteArray key = password.toUtf8();
    rc = sqlite3_key(db, key.constData(), int(key.size()));
    if (rc != SQLITE_OK)
        throw DbError(rc, QString::fromUtf8(sqlite3_errmsg(db)));

    // Part of the file format: every file of this program is written and read with these pages.
    applyPragma(db, "PRAGMA cipher_page_size = 4096");
    if (mode == OpenMode::Existing) {
        // The first page is the first read that needs the key: a wrong password, a file that is not a
        // database of ours and a damaged first page fail here alike. Reading a header value does not read
        // the rest of the schema.
        try {
            applyPragma(db, "PRAGMA schema_version");
        } catch (const DbError& error) {
            if (!isDamagedFileError(error.number()))
                throw DbError(error.number(), QStringLiteral("The database file %1 could not be read. %2")
                                                  .arg(path, error.description()));
            firstPageFailed(db, path, key, error, keySource);
        }
        // The first page opened with the key; a page that fails from here on is a damaged file.
        try {
            applyPragma(db, "SELECT count(*) FROM sqlite_master");
        } catch (const DbError& error) {
            if (isDamagedFileError(error.number()))
                throw DamagedDatabaseError(error.number(),
                                           QStringLiteral("The database file %1 is damaged: its list of "
                                                          "tables cannot be read. %2")
                                               .arg(path, error.description()));
            throw DbError(
                error.number(),
                QStringLiteral("The database file %1 could not be read. %2").arg(path, error.description()));
        }
    } else {
        applyPragma(db, "SELECT count(*) FROM sqlite_master");
    }
    applyPragma(db, "PRAGMA cache_size = -32768");
    applyPragma(db, "PRAGMA temp_store = MEMORY");

    return std::unique_ptr<Database>(new Database(guard.release(), path));
}

Database::~Database() {
    sqlite3_close_v2(m_db);
}

void Database::interrupt() {
    if (m_db)
        sqlite3_interrupt(m_db);
}

void Database::close() {
    sqlite3_close_v2(m_db);
    m_db = nullptr;
}

void Database::reopen(const QString& password) {
    std::unique_ptr<Database> fresh = open(m_path, password, OpenMode::Existing);
    sqlite3_close_v2(m_db);
    m_db = std::exchange(fresh->m_db, nullptr);
    m_damaged = false;
}

void Database::refuseIfLent() const {
    const std::thread::id borrower = m_borrower.load();
    if (borrower != std::thread::id() && borrower != std::this_thread::get_id())
        throw DbError(SQLITE_BUSY,
                      QStringLiteral("The local copy is being written by a download; it can be read again "
                                     "once the download has ended."));
}

void Database::execute(const QString& sql, const QVariantList& params) {
    refuseIfLent();
    Statement statement(m_db, sql, &m_damaged);
    statement.bindAll(params);
    while (statement.step()) {
    }
}

Recordset Database::openRecordset(const QString& sql, const QVariantList& params) {
    refuseIfLent();
    Statement statement(m_db, sql, &m_damaged);
    statement.bindAll(params);
    return Recordset(std::move(statement));
}

Statement Database::prepare(const QString& sql) {
    refuseIfLent();
    return Statement(m_db, sql, &m_damaged);
}

qint64 Database::lastInsertRowId() const {
    return sqlite3_last_insert_rowid(m_db);
}

bool Database::tableExists(const QString& table) {
    Recordset rs =
        openRecordset(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1 "
                                     "COLLATE NOCASE"),
                      {table});
    return !rs.eof();
}

void Database::begin() {
    execute(QStringLiteral("BEGIN IMMEDIATE"));
}

void Database::commit() {
    execute(QStringLiteral("COMMIT"));
}
void Database::rollback() {
    execute(QStringLiteral("ROLLBACK"));
}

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

ReadTransaction::ReadTransaction(Database& db) {
    if (sqlite3_get_autocommit(db.handle()) == 0)
        return;
    db.execute(QStringLiteral("BEGIN"));
    m_db = &db;
}

ReadTransaction::~ReadTransaction() {
    if (!m_db)
        return;
    // Ending a transaction that only read cannot lose anything; a failure leaves it to the next statement.
    try {
        m_db->execute(QStringLiteral("COMMIT"));
    } catch (const DbError&) {
    }
}

} // namespace orvane
