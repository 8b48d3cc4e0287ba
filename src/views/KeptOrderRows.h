#pragma once

#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <utility>

namespace orvane {

class Database;
class RowBatch;

// My Orders' rows kept ready beside Inventory: one row per order with the texts of the grid's cells, in
// the list's order. Grouping a million order lines takes seconds; reading the kept rows takes a fraction of
// that. They are written in the same transaction as the lines they come from (the orders download), so they
// always equal what the list's own statement gives over Inventory. Any other write to Inventory (an
// earlier version of the program, a repair that copies the lines) marks them out of date through triggers
// on Inventory; then they are rebuilt at start-up, and until then the list falls back to its statement.
class KeptOrderRows {
public:
    // True when the kept rows exist and nothing has written Inventory since they were made.
    static bool current(Database& db);
    // Makes the kept rows again from Inventory, with their tables and triggers where the file lacks them.
    // Call it inside a transaction: the rows and the mark that they are current go in together.
    static void rebuild(Database& db);
    // The triggers on Inventory that mark the rows out of date, as (name, CREATE TRIGGER statement): the
    // orders download makes them once, before it commits (TableDownloadPlan::triggers).
    static QList<std::pair<QString, QString>> triggers();
    // Rebuilds in its own transaction when they are not current. False when that failed (a read-only
    // file, say): the list then keeps using its statement.
    static bool ensureCurrent(Database& db);
    // The kept rows in the list's order, cells as MyOrdersView::Column; false (nothing handed over) when
    // they are not current.
    static bool forEachRow(Database& db, const std::function<void(const QStringList&)>& take);
    // The same cells as the engine holds them (UTF-8), valid during the call only: a long list goes
    // into the grid without a round trip through QString.
    static bool forEachRowUtf8(Database& db,
                               const std::function<void(std::span<const QByteArrayView>)>& take);

    // Makes the kept rows while a download writes the lines, from the lines still in memory: lines come
    // from the service in order-number order, so each order's lines arrive together and its rows can be
    // written once the next order starts, with no sort over all the lines. The rows equal what the list's
    // statement gives; wherever that is not certain (order numbers that do not rise, an order without a
    // number, two groups that the statement's comparison would take as one, written differently), finish()
    // makes them from all the lines at once instead. Use it inside the download's transaction; it makes
    // the rows' tables where the file lacks them, never the triggers (triggers()).
    class Builder {
    public:
        Builder();
        ~Builder();
        Builder(const Builder&) = delete;
        Builder& operator=(const Builder&) = delete;

        // One line just written to Inventory: row `row` of `lines`.
        void lineWritten(Database& db, const RowBatch& lines, qsizetype row);
        // The last order and the mark that the rows are current, or every row made again.
        void finish(Database& db);

    private:
        struct Private;
        std::unique_ptr<Private> d;
    };
};

} // namespace orvane
