/*
 * Keeps the list of order statuses left out of the sales figures and turns it into SQL. Whatever
 * the source, the list passes through the constructor, which drops blanks and repeated spellings,
 * so the other methods can rely on distinct, non-empty entries. load() and save() move it between
 * memory and its table, while choices() joins it with the statuses found on the order lines. A
 * query uses condition() for its text and then bind() for the values, both with the same first
 * parameter number.
 */
#include "NotSalesStatuses.h"

#include "platform/db/Database.h"

#include <algorithm>

namespace orvane {

namespace {

const QString kTable = QStringLiteral("NotSalesStatus");

// As the engine's NOCASE compares: ASCII letters folded, every other character as it is.
QString foldedAscii(const QString& text) {
    QString out = text;
    for (QChar& c : out) {
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() - u'A' + u'a');
    }
    return out;
}

} // namespace

// The first spelling of a status wins: "Cancelled", "", "cancelled", "Returned" leaves "Cancelled"
// and "Returned". Both members grow together, because condition() numbers its places by m_statuses
// and bind() fills them from m_parameters.
NotSalesStatuses::NotSalesStatuses(const QStringList& statuses) {
    QStringList folded;
    for (const QString& status : statuses) {
        const QString key = foldedAscii(status);
        if (status.isEmpty() || folded.contains(key))
            continue;
        folded.append(key);
        m_statuses.append(status);
        m_parameters.append(status);
    }
}

NotSalesStatuses NotSalesStatuses::load(Database& db) {
    if (!db.tableExists(kTable))
        return {};
    QStringList statuses;
    for (Recordset rs = db.openRecordset(
             QStringLiteral("SELECT Status FROM %1 ORDER BY Status COLLATE NOCASE").arg(kTable));
         !rs.eof(); rs.moveNext())
        statuses.append(rs.value(0).toString());
    return NotSalesStatuses(statuses);
}

void NotSalesStatuses::save(Database& db, const QStringList& statuses) {
    // Going through the constructor removes repeats that differ only in ASCII case, which the
    // table's NOCASE primary key would refuse.
    const NotSalesStatuses chosen(statuses);
    Transaction transaction(db);
    db.execute(
        QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (Status TEXT COLLATE NOCASE PRIMARY KEY)").arg(kTable));
    db.execute(QStringLiteral("DELETE FROM ") + kTable);
    // Prepared after the CREATE, since a statement cannot be compiled against a table that does
    // not exist yet.
    Statement insert = db.prepare(QStringLiteral("INSERT INTO %1 (Status) VALUES (?1)").arg(kTable));
    for (const QString& status : chosen.statuses()) {
        insert.bind(1, status);
        insert.step();
        // A statement that has been stepped must be reset before it takes the next value.
        insert.reset();
    }
    transaction.commit();
}

// The test SubType <> '' drops null as well as blank, because comparing null yields null and not
// true.
QStringList NotSalesStatuses::present(Database& db) {
    QStringList statuses;
    for (Recordset rs = db.openRecordset(
             QStringLiteral("SELECT Min(SubType) AS s FROM Inventory WHERE TransactionType = 'Order'"
                            " AND SubType <> '' GROUP BY SubType COLLATE NOCASE ORDER BY s COLLATE NOCASE"));
         !rs.eof(); rs.moveNext())
        statuses.append(rs.value(0).toString());
    return statuses;
}

// Checking against the statuses present is enough, as the marked ones hold no repeats among
// themselves. With "Pending" and "Returned" present and "returned" and "Cancelled" marked, only
// "Cancelled" is added, and the sort puts it first.
QStringList NotSalesStatuses::choices(Database& db) {
    QStringList statuses = present(db);
    const NotSalesStatuses listed(statuses);
    const NotSalesStatuses marked = load(db);
    for (const QString& status : marked.statuses()) {
        if (!listed.contains(status))
            statuses.append(status);
    }
    std::stable_sort(statuses.begin(), statuses.end(),
                     [](const QString& a, const QString& b) { return foldedAscii(a) < foldedAscii(b); });
    return statuses;
}

bool NotSalesStatuses::contains(const QString& status) const {
    const QString key = foldedAscii(status);
    for (const QString& marked : m_statuses) {
        if (foldedAscii(marked) == key)
            return true;
    }
    return false;
}

// The outer brackets keep the OR together, so that it cannot undo the conditions of the WHERE
// clause it is added to.
QString NotSalesStatuses::condition(int firstParameter) const {
    if (isEmpty())
        return QString();
    QStringList places;
    for (qsizetype i = 0; i < m_statuses.size(); ++i)
        places.append(QLatin1Char('?') + QString::number(firstParameter + i));
    // A line without a status is a sale: NOT IN alone would leave it out, as it is never false for null.
    return QStringLiteral(" AND (SubType IS NULL OR SubType COLLATE NOCASE NOT IN (") +
           places.join(QStringLiteral(", ")) + QStringLiteral("))");
}

void NotSalesStatuses::bind(Statement& statement, int firstParameter) const {
    for (qsizetype i = 0; i < m_parameters.size(); ++i)
        statement.bind(firstParameter + int(i), m_parameters.at(i));
}

QString NotSalesStatuses::joined() const {
    return m_statuses.join(QStringLiteral(", "));
}

QString NotSalesStatuses::caption() const {
    return isEmpty() ? QString() : QStringLiteral("Not counted: ") + joined();
}

} // namespace orvane
