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

QString stamp(const QDateTime& now) {
    return now.toString(QStringLiteral("yyyyMMdd-HHmmss"));
}

QString freshCopyPath(const QString& path, const QDateTime& now) {
    return path + QStringLiteral(".repair-") + stamp(now);
}

void refuseTakenNames(const QString& damagedCopy, const QString& fresh) {
    if (QFileInfo::exists(damagedCopy) || QFileInfo::exists(fresh))
        throw DbError(58, QStringLiteral("The file %1 already exists; try the repair again in a moment.")
                              .arg(QFileInfo::exists(fresh) ? fresh : damagedCopy));
}

// The new file, complete with the rows that could be read, before anything of the user's is renamed. It
// takes the access rights of the file it replaces (a file readable by its owner only stays so). A write
// that fails (a full disk) removes it and names it; the damaged file is untouched.
void writeFreshCopy(const QString& fresh, const QString& password, const QString& replaced,
                    const ReadableRows& rack, const ReadableRows& login) {
    try {
        std::unique_ptr<Database> db = Database::open(fresh, password, Database::OpenMode::CreateNew);
        // The new file is as readable as the one it replaces (owner only, as a first start makes it).
        if (QFileInfo::exists(replaced))
            QFile::setPermissions(fresh, QFile::permissions(replaced));
        // Each commit reaches the disk before it counts as done, whatever the engine's build chose.
        db->execute(QStringLiteral("PRAGMA synchronous = FULL"));
        createSchema(*db);
        Transaction transaction(*db);
        writeRows(*db, QStringLiteral("Rack"), rack);
        writeRows(*db, QStringLiteral("Login"), login);
        transaction.commit();
    } catch (const AppError& error) {
        QFile::remove(fresh);
        QFile::remove(fresh + QStringLiteral("-journal"));
        throw DbError(
            error.number(),
            QStringLiteral("The repaired copy %1 could not be written: %2").arg(fresh, error.description()));
    }
}

// Puts the new file in place of the damaged one, which is kept under its new name. On failure the damaged
// file is back under its name.
void swapInFreshCopy(const QString& path, const QString& damagedCopy, const QString& fresh) {
    if (!renameWithJournal(path, damagedCopy))
        throw DbError(75,
                      QStringLiteral("The damaged file %1 could not be renamed to %2; it is still in use.")
                          .arg(path, damagedCopy));
    if (!QFile::rename(fresh, path)) {
        renameWithJournal(damagedCopy, path);
        throw DbError(75, QStringLiteral("The repaired file %1 could not be moved to %2; the damaged file is "
                                         "still in use.")
                              .arg(fresh, path));
    }
}

// The file's page size, part of its format (Database opens every file with it).
constexpr qint64 kPageSize = 4096;

void removeWithJournal(const QString& path) {
    QFile::remove(path);
    QFile::remove(path + QStringLiteral("-journal"));
}

// A copy of a cut-short file beside it, as long as its first page says: the missing pages read as damaged
// ones, so the engine opens the copy and reading goes on past them.
void writePaddedCopy(const QString& path, const QString& padded, qint64 namedPages) {
    QFile::remove(padded);
    if (!QFile::copy(path, padded) || !QFile(padded).resize(namedPages * kPageSize)) {
        QFile::remove(padded);
        throw DbError(13, QStringLiteral("The copy %1 of the damaged file could not be written (is the disk "
                                         "full?); the damaged file is untouched.")
                              .arg(padded));
    }
}

} // namespace

LocalCopyRepair::LocalCopyRepair(Database& db, QString password)
    : m_db(db), m_password(std::move(password)) {}

QString LocalCopyRepair::damagedCopyPath(const QString& path, const QDateTime& now) {
    return path + QStringLiteral(".damaged-") + stamp(now);
}

RepairResult LocalCopyRepair::run(const QDateTime& now) {
    const QString path = m_db.path();
    RepairResult result;
    result.damagedCopyPath = damagedCopyPath(path, now);
    const QString freshPath = freshCopyPath(path, now);
    refuseTakenNames(result.damagedCopyPath, freshPath);

    const ReadableRows rack = readRows(m_db, QStringLiteral("Rack"));
    const ReadableRows login = readRows(m_db, QStringLiteral("Login"));
    writeFreshCopy(freshPath, m_password, path, rack, login);

    m_db.close();
    try {
        swapInFreshCopy(path, result.damagedCopyPath, freshPath);
    } catch (const DbError&) {
        m_db.reopen(m_password);
        throw;
    }
    m_db.reopen(m_password);

    result.rackRows = int(rack.rows.size());
    result.loginRows = int(login.rows.size());
    result.rowsLost = rack.lost || login.lost;
    return result;
}

RepairResult LocalCopyRepair::replaceUnreadable(const QString& path, const QString& password,
                                                const QDateTime& now) {
    RepairResult result;
    result.damagedCopyPath = damagedCopyPath(path, now);
    const QString freshPath = freshCopyPath(path, now);
    refuseTakenNames(result.damagedCopyPath, freshPath);
    writeFreshCopy(freshPath, password, path, {}, {});
    swapInFreshCopy(path, result.damagedCopyPath, freshPath);
    result.rowsLost = true;
    return result;
}

RepairResult LocalCopyRepair::replaceCutShort(const QString& path, const QString& password, qint64 namedPages,
                                              const QDateTime& now) {
    RepairResult result;
    result.damagedCopyPath = damagedCopyPath(path, now);
    const QString freshPath = freshCopyPath(path, now);
    refuseTakenNames(result.damagedCopyPath, freshPath);

    const QString padded = path + QStringLiteral(".pages-") + stamp(now);
    writePaddedCopy(path, padded, namedPages);
    ReadableRows rack;
    ReadableRows login;
    try {
        std::unique_ptr<Database> db = Database::open(padded, password, Database::OpenMode::Existing);
        rack = readRows(*db, QStringLiteral("Rack"));
        login = readRows(*db, QStringLiteral("Login"));
    } catch (const DbError&) {
        // The missing pages held the list of tables: nothing can be read, as in a file that cannot open.
        rack = ReadableRows{};
        login = ReadableRows{};
        rack.lost = true;
    }
    removeWithJournal(padded);

    writeFreshCopy(freshPath, password, path, rack, login);
    swapInFreshCopy(path, result.damagedCopyPath, freshPath);
    result.rackRows = int(rack.rows.size());
    result.loginRows = int(login.rows.size());
    // Whatever the missing pages held is gone, whether or not reading met them.
    result.rowsLost = true;
    return result;
}

} // namespace orvane
