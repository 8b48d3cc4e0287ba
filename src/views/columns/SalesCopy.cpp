#include "SalesCopy.h"

#include "platform/db/Database.h"

#include <QMetaObject>
#include <sqlcipher/sqlite3.h>

namespace orvane {

SalesCopy::SalesCopy(Database& db, QString password, QObject* parent)
    : QObject(parent), m_db(db), m_password(std::move(password)) {}

SalesCopy::~SalesCopy() {
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
}

bool SalesCopy::readKey(Key& key) {
    if (!m_db.handle())
        return false;
    try {
        Recordset rs = m_db.openRecordset(QStringLiteral("PRAGMA data_version"));
        key.dataVersion = rs.value(0).toLongLong();
    } catch (const DbError&) {
        // The handle is lent to a download or closed: nothing the columns could be checked against.
        return false;
    }
    key.ownChanges = sqlite3_total_changes(m_db.handle());
    return true;
}

std::shared_ptr<const SalesColumns> SalesCopy::current() {
    Key now;
    if (!readKey(now))
        return nullptr;
    if (m_columns && now == m_key)
        return m_columns;
    // Columns of an earlier copy are of no more use; let go of them before reading the next.
    m_columns.reset();
    if (now == m_unusableKey || reading())
        return nullptr;
    startReading(now);
    return nullptr;
}

bool SalesCopy::viewsWait() {
    if (current() || !reading())
        return false;
    Key now;
    return readKey(now) && !fewLines(now);
}

bool SalesCopy::fewLines(const Key& key) {
    if (key == m_countedKey)
        return m_few;
    try {
        // Counted only up to the limit: a walk of a few thousand index entries, however large the copy.
        Statement count = m_db.prepare(
            QStringLiteral("SELECT count(*) FROM (SELECT 1 FROM Inventory WHERE TransactionType = 'Order'"
                           " LIMIT ?1)"));
        count.bindInt64(1, plainLinesLimit + 1);
        count.step();
        m_few = count.columnInt64(0) <= plainLinesLimit;
    } catch (const DbError&) {
        // The statements meet the same fault and say so; waiting would hide it.
        m_few = true;
    }
    m_countedKey = key;
    return m_few;
}

void SalesCopy::copyChanged() {
    m_columns.reset();
    Key now;
    if (readKey(now) && !reading() && !(now == m_unusableKey))
        startReading(now);
}

void SalesCopy::waitForReading() {
    if (m_thread.joinable())
        m_thread.join();
}

void SalesCopy::startReading(const Key& key) {
    if (m_thread.joinable())
        m_thread.join();
    m_stop = false;
    m_done = false;
    m_underway = true;
    m_thread = std::thread([this, key, path = m_db.path(), password = m_password] {
        std::shared_ptr<const SalesColumns> columns;
        QString irregular;
        try {
            std::unique_ptr<Database> db = Database::open(path, password);
            columns = SalesColumns::read(*db, m_stop, &irregular);
        } catch (const AppError& e) {
            irregular = e.description();
        }
        m_done = true;
        QMetaObject::invokeMethod(
            this, [this, columns, irregular, key] { readingEnded(columns, irregular, key); },
            Qt::QueuedConnection);
    });
}

void SalesCopy::readingEnded(std::shared_ptr<const SalesColumns> columns, const QString& irregular, Key key) {
    if (m_thread.joinable() && m_done)
        m_thread.join();
    m_underway = false;
    Key now;
    if (!readKey(now))
        return;
    // Nothing was written since the reading began, so the columns are the file's lines as they are now.
    if (now == key && columns) {
        m_columns = std::move(columns);
        m_key = key;
        m_irregular.clear();
        emit ready();
        return;
    }
    if (now == key && !irregular.isEmpty()) {
        m_unusableKey = key;
        m_irregular = irregular;
        emit unusable();
        return;
    }
    if (!m_stop && !(now == m_unusableKey))
        startReading(now);
}

} // namespace orvane
