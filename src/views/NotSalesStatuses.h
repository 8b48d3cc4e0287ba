#pragma once

#include <QStringList>
#include <QVariantList>

namespace orvane {

class Database;
class Statement;

// The order statuses the owner does not count as sales (a cancelled order, a returned one). The service
// sends the status as free text (Inventory.SubType); the choice is kept in the local file, in a table of the
// panel's own that a file written by an earlier version lacks: such a file has none marked. Statuses
// compare without regard to case, as My Orders groups them. Every sales figure leaves the marked statuses'
// lines out; My Orders still lists every order.
class NotSalesStatuses {
public:
    NotSalesStatuses() = default;
    explicit NotSalesStatuses(const QStringList& statuses);

    // The file's marked statuses, by name; none when the file has no table for them.
    static NotSalesStatuses load(Database& db);
    // Replaces the file's marked statuses in one transaction, making the table where the file lacks it.
    static void save(Database& db, const QStringList& statuses);
    // The statuses of the local copy's order lines (blank ones left out), by name; of several spellings
    // of one status, the first in binary order.
    static QStringList present(Database& db);
    // What the owner chooses from: the statuses present, and the marked ones that no order line has any
    // longer (so that they can be unmarked), by name.
    static QStringList choices(Database& db);

    const QStringList& statuses() const { return m_statuses; }
    bool isEmpty() const { return m_statuses.isEmpty(); }
    bool contains(const QString& status) const;

    // The condition that keeps a line out of the sales figures when its status is marked, to follow a
    // WHERE clause: " AND (SubType IS NULL OR SubType COLLATE NOCASE NOT IN (?3, ?4))" with the statuses'
    // parameters numbered from firstParameter; empty when none is marked, so the statement is as before.
    QString condition(int firstParameter) const;
    // The values of condition()'s parameters, in their order.
    const QVariantList& parameters() const { return m_parameters; }
    void bind(Statement& statement, int firstParameter) const;

    // What the date bar says: "Not counted: Cancelled, Returned"; empty when none is marked.
    QString caption() const;
    // The statuses joined for that text: "Cancelled, Returned".
    QString joined() const;

private:
    QStringList m_statuses;
    QVariantList m_parameters;
};

} // namespace orvane
