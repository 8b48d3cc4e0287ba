#include "LocalCopyRepair.h"

#include "Schema.h"
#include "platform/db/Database.h"

#include <QFile>
#include <QFileInfo>
#include <limits>
#include <optional>

namespace orvane {

namespace {

struct ReadableRows {
    QStringList columns; // the table's fields that the new file also has
    QList<QVariantList> rows;
    bool lost = false;
};

constexpr qint64 kLastRowId = std::numeric_limits<qint64>::max();

// Whether rows from rowid `from` on can be read: the seek to `from` and the first row it finds (if any)
// come from readable pages.
bool readableFrom(Database& db, const QString& table, qint64 from) {
    try {
        Statement probe = db.prepare(
            QStringLiteral("SELECT * FROM [%1] WHERE rowid >= ?1 ORDER BY rowid LIMIT 1").arg(table));
        probe.bind(1, from);
        probe.step();
        return true;
    } catch (const DbError& error) {
        if (!isDamagedFileError(error.number()))
            throw;
        return false;
    }
}

// The first rowid after `failed` (where reading broke off) from which rows can be read again, if any.
// Unreadable pages cover a run of rowids, so the first readable start is found by doubling the step until
// a start reads, then halving back to the first one that does.
std::optional<qint64> nextReadableStart(Database& db, const QString& table, qint64 failed) {
    qint64 bad = failed;
    qint64 step = 1;
    std::optional<qint64> good;
    while (!good) {
        const qint64 candidate = bad > kLastRowId - step ? kLastRowId : bad + step;
        if (readableFrom(db, table, candidate))
            good = candidate;
        else if (candidate == kLastRowId)
            return std::nullopt;
        else
            bad = candidate;
        step = step > kLastRowId / 2 ? kLastRowId : step * 2;
    }
    while (*good - bad > 1) {
        const qint64 middle = bad + (*good - bad) / 2;
        if (readableFrom(db, table, middle))
            good = middle;
        else
            bad = middle;
    }
    return good;
}

// Every row of `table` that can still be read, in rowid order, with its rowid first. Reading goes on past
// pages that fail their check.
ReadableRows readRows(Database& db, const QString& table) {
    ReadableRows result;
    const TableDef& def = tableDef(table);
    for (const FieldDef& field : def.fields)
        result.columns.append(field.name);
    QString select = QStringLiteral("SELECT rowid");
    for (const QString& column : result.columns)
        select += QStringLiteral(", [") + column + QLatin1Char(']');
    select += QStringLiteral(" FROM [%1] WHERE rowid >= ?1 ORDER BY rowid").arg(table);

    qint64 from = std::numeric_limits<qint64>::min();
    for (;;) {
        try {
            Statement statement = db.prepare(select);
            statement.bind(1, from);
            while (statement.step()) {
                QVariantList row;
                for (int i = 0; i < statement.columnCount(); ++i)
                    row.append(statement.column(i));
                result.rows.append(row);
                const qint64 rowid = row.first().toLongLong();
                if (rowid == kLastRowId)
                    return result;
                from = rowid + 1;
            }
            return result;
        } catch (const DbError& error) {
            if (!isDamagedFileError(error.number()))
                throw;
            result.lost = true;
            const std::optional<qint64> next = nextReadableStart(db, table, from);
            if (!next)
                return result;
            from = *next;
        }
    }
}

void writeRows(Database& db, const QString& table, const ReadableRows& rows) {
    QString insert = QStringLiteral("INSERT INTO [%1] (rowid").arg(table);
    QString values = QStringLiteral("?1");
    for (int i = 0; i < rows.columns.size(); ++i) {
        insert += QStringLiteral(", [") + rows.columns[i] + QLatin1Char(']');
        values += QStringLiteral(", ?") + QString::number(i + 2);
    }
    insert += QStringLiteral(") VALUES (") + values + QLatin1Char(')');
    Statement statement = db.prepare(insert);
    for (const QVariantList& row : rows.rows) {
        statement.bindAll(row);
        statement.step();
        statement.reset();
    }
}

// Renames `from` and, when present, the engine's journal beside it.
bool renameWithJournal(const QString& from, const QString& to) {
    if (!QFile::rename(from, to))
        return false;
    for (const QString& suffix : {QStringLiteral("-journal"), QStringLiteral("-wal")}) {
        if (QFileInfo::exists(from + suffix))
            QFile::rename(from + suffix, to + suffix);
    }
    return true;
}

} // namespace

LocalCopyRepair::LocalCopyRepair(Database& db, QString password)
    : m_db(db), m_password(std::move(password)) {}

QString LocalCopyRepair::damagedCopyPath(const QString& path, const QDateTime& now) {
    return path + QStringLiteral(".damaged-") + now.toString(QStringLiteral("yyyyMMdd-HHmmss"));
}

RepairResult LocalCopyRepair::run(const QDateTime& now) {
    const QString path = m_db.path();
    RepairResult result;
    result.damagedCopyPath = damagedCopyPath(path, now);
    const QString freshPath =
        path + QStringLiteral(".repair-") + now.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    if (QFileInfo::exists(result.damagedCopyPath) || QFileInfo::exists(freshPath))
        throw DbError(58, QStringLiteral("The file %1 already exists; try the repair again in a moment.")
                              .arg(QFileInfo::exists(freshPath) ? freshPath : result.damagedCopyPath));

    const ReadableRows rack = readRows(m_db, QStringLiteral("Rack"));
    const ReadableRows login = readRows(m_db, QStringLiteral("Login"));

    // The new file is complete before anything is renamed; the damaged file stays in place until then.
    try {
        std::unique_ptr<Database> fresh =
            Database::open(freshPath, m_password, Database::OpenMode::CreateNew);
        createSchema(*fresh);
        Transaction transaction(*fresh);
        writeRows(*fresh, QStringLiteral("Rack"), rack);
        writeRows(*fresh, QStringLiteral("Login"), login);
        transaction.commit();
    } catch (...) {
        // Only the unfinished new file of this repair goes; the damaged file is untouched.
        QFile::remove(freshPath);
        QFile::remove(freshPath + QStringLiteral("-journal"));
        throw;
    }

    m_db.close();
    if (!renameWithJournal(path, result.damagedCopyPath)) {
        m_db.reopen(m_password);
        throw DbError(75,
                      QStringLiteral("The damaged file %1 could not be renamed to %2; it is still in use.")
                          .arg(path, result.damagedCopyPath));
    }
    if (!QFile::rename(freshPath, path)) {
        renameWithJournal(result.damagedCopyPath, path);
        m_db.reopen(m_password);
        throw DbError(75, QStringLiteral("The repaired file %1 could not be moved to %2; the damaged file is "
                                         "still in use.")
                              .arg(freshPath, path));
    }
    m_db.reopen(m_password);

    result.rackRows = int(rack.rows.size());
    result.loginRows = int(login.rows.size());
    result.rowsLost = rack.lost || login.lost;
    return result;
}

} // namespace orvane
