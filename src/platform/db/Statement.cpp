/*
 * Wraps one SQLite statement from compiling to finalizing and carries values between Qt types and
 * the engine's storage classes. A run goes: bind the parameters, step until it returns false,
 * reading columns after each true, then reset before binding again, as the engine refuses new
 * values in the middle of a run. Error codes from preparing, binding and stepping end in fail,
 * which throws DbError and raises the shared damage flag where the code calls for it.
 */
#include "Statement.h"

#include "Database.h"

#include <QDate>
#include <QDateTime>
#include <sqlcipher/sqlite3.h>

namespace orvane {

Statement::Statement(sqlite3* db, const QString& sql, bool* damaged) : m_db(db), m_damaged(damaged) {
    if (!db)
        throw DbError(SQLITE_MISUSE, QStringLiteral("The database file is closed."));
    const QByteArray text = sql.toUtf8();
    const int rc = sqlite3_prepare_v2(db, text.constData(), int(text.size()), &m_stmt, nullptr);
    if (rc != SQLITE_OK) {
        // The destructor does not run for a constructor that throws, so the handle is released
        // here. Finalizing a null handle does nothing.
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
        fail(rc);
    }
}

Statement::~Statement() {
    sqlite3_finalize(m_stmt);
}

// The source is left with null pointers, so its destructor finalizes nothing and the handle keeps
// one owner.
Statement::Statement(Statement&& other) noexcept
    : m_db(std::exchange(other.m_db, nullptr)), m_stmt(std::exchange(other.m_stmt, nullptr)),
      m_damaged(std::exchange(other.m_damaged, nullptr)) {}

Statement& Statement::operator=(Statement&& other) noexcept {
    if (this != &other) {
        // The statement held so far is released before its pointer is overwritten; the self-check
        // above keeps an object from finalizing the handle it is about to keep.
        sqlite3_finalize(m_stmt);
        m_db = std::exchange(other.m_db, nullptr);
        m_stmt = std::exchange(other.m_stmt, nullptr);
        m_damaged = std::exchange(other.m_damaged, nullptr);
    }
    return *this;
}

// The flag belongs to the caller and must outlive the statement. A failed prepare or bind can set
// it too, not only a step. Without a connection the message comes from the code alone.
void Statement::fail(int rc) const {
    if (m_damaged && isDamagedFileError(rc))
        *m_damaged = true;
    throw DbError(rc, QString::fromUtf8(m_db ? sqlite3_errmsg(m_db) : sqlite3_errstr(rc)));
}

void Statement::bind(int index, const QVariant& value) {
    int rc = SQLITE_OK;
    // An empty QVariant binds NULL, but a null variant of type QString goes on to the default case
    // and is stored as empty text.
    if (value.isNull() && value.typeId() != QMetaType::QString) {
        rc = sqlite3_bind_null(m_stmt, index);
    } else {
        switch (value.typeId()) {
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::Long:
        case QMetaType::Short:
            rc = sqlite3_bind_int64(m_stmt, index, value.toLongLong());
            break;
        case QMetaType::ULongLong:
        case QMetaType::Double:
        case QMetaType::Float:
            rc = sqlite3_bind_double(m_stmt, index, value.toDouble());
            break;
        case QMetaType::QDate:
            // SQLITE_TRANSIENT makes the engine copy the text at once; the temporary byte array is
            // gone when this expression ends.
            rc = sqlite3_bind_text(m_stmt, index, value.toDate().toString(Qt::ISODate).toUtf8().constData(),
                                   -1, SQLITE_TRANSIENT);
            break;
        case QMetaType::QDateTime:
            rc = sqlite3_bind_text(
                m_stmt, index,
                value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8().constData(), -1,
                SQLITE_TRANSIENT);
            break;
        case QMetaType::QByteArray: {
            const QByteArray bytes = value.toByteArray();
            rc = sqlite3_bind_blob64(m_stmt, index, bytes.constData(), sqlite3_uint64(bytes.size()),
                                     SQLITE_TRANSIENT);
            break;
        }
        default: {
            const QByteArray text = value.toString().toUtf8();
            rc = sqlite3_bind_text64(m_stmt, index, text.constData(), sqlite3_uint64(text.size()),
                                     SQLITE_TRANSIENT, SQLITE_UTF8);
            break;
        }
        }
    }
    if (rc != SQLITE_OK)
        fail(rc);
}

void Statement::bindAll(const QVariantList& values) {
    // List positions count from 0 and parameters from 1: three values fill parameters 1, 2 and 3.
    // Parameters beyond the list keep what they had.
    for (int i = 0; i < values.size(); ++i)
        bind(i + 1, values.at(i));
}

// SQLITE_STATIC makes the engine keep the pointer instead of copying, so the caller's buffer has
// to outlive the run that reads it.
void Statement::bindText(int index, const char* utf8, qsizetype size) {
    // An empty text is a text, never NULL, so it needs an address.
    const int rc = sqlite3_bind_text64(m_stmt, index, size > 0 ? utf8 : "", sqlite3_uint64(size),
                                       SQLITE_STATIC, SQLITE_UTF8);
    if (rc != SQLITE_OK)
        fail(rc);
}

void Statement::bindDouble(int index, double value) {
    const int rc = sqlite3_bind_double(m_stmt, index, value);
    if (rc != SQLITE_OK)
        fail(rc);
}

void Statement::bindInt64(int index, qint64 value) {
    const int rc = sqlite3_bind_int64(m_stmt, index, value);
    if (rc != SQLITE_OK)
        fail(rc);
}

void Statement::bindNull(int index) {
    const int rc = sqlite3_bind_null(m_stmt, index);
    if (rc != SQLITE_OK)
        fail(rc);
}

bool Statement::step() {
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // The reset ends the failed run and reports its error again, so fail still finds the message
    // on the connection.
    sqlite3_reset(m_stmt);
    fail(rc);
}

void Statement::reset() {
    sqlite3_reset(m_stmt);
    // sqlite3_reset keeps the old parameter values; clearing them makes a parameter left unbound
    // in the next run read as NULL, not as the previous row's value.
    sqlite3_clear_bindings(m_stmt);
}

int Statement::columnCount() const {
    return sqlite3_column_count(m_stmt);
}

QString Statement::columnName(int column) const {
    return QString::fromUtf8(sqlite3_column_name(m_stmt, column));
}

QByteArray Statement::declaredType(int column) const {
    const char* type = sqlite3_column_decltype(m_stmt, column);
    // The engine gives null for a column that is an expression. Upper case lets callers compare
    // with "DATE" however the schema spells it.
    return type ? QByteArray(type).toUpper() : QByteArray();
}

QVariant Statement::column(int column) const {
    switch (sqlite3_column_type(m_stmt, column)) {
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_column_int64(m_stmt, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(m_stmt, column));
    case SQLITE_TEXT: {
        // The text is fetched before its length, because fetching may convert the value and the
        // length must be that of the converted bytes.
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
        return QVariant(QString::fromUtf8(text, sqlite3_column_bytes(m_stmt, column)));
    }
    case SQLITE_BLOB: {
        const auto* data = static_cast<const char*>(sqlite3_column_blob(m_stmt, column));
        return QVariant(QByteArray(data, sqlite3_column_bytes(m_stmt, column)));
    }
    default:
        return QVariant();
    }
}

Statement::Type Statement::columnType(int column) const {
    switch (sqlite3_column_type(m_stmt, column)) {
    case SQLITE_INTEGER:
        return Type::Integer;
    case SQLITE_FLOAT:
        return Type::Real;
    case SQLITE_TEXT:
        return Type::Text;
    case SQLITE_BLOB:
        return Type::Blob;
    default:
        return Type::Null;
    }
}

double Statement::columnDouble(int column) const {
    return sqlite3_column_double(m_stmt, column);
}

qint64 Statement::columnInt64(int column) const {
    return sqlite3_column_int64(m_stmt, column);
}

// A number is converted to text in place, after which its type is no longer defined: ask
// columnType first. NULL gives an empty view.
QByteArrayView Statement::columnUtf8(int column) const {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
    return QByteArrayView(text, sqlite3_column_bytes(m_stmt, column));
}

} // namespace orvane
