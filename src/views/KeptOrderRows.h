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
    // The first `count` of those rows, newest first: nothing when they are not current, else whether
    // more rows follow them.
    static std::optional<bool>
    forFirstRowsUtf8(Database& db, qsizetype count,
                     const std::function<void(std::span<const QByteArrayView>)>& take);
    // At least as many as the kept rows there are, found without reading them (their places' span);
    // 0 when there are none.
    static qsizetype rowCountBound(Database& db);
    // Removes the kept rows of an order that is gone (Builder::Placed).
    static void removeRows(Database& db, qint64 firstSeq, qint64 rows);

    // Makes the kept rows while a download writes the lines, from the lines still in memory: lines come
    // from the service in order-number order, so each order's lines arrive together and its rows can be
    // written once the next order starts, with no sort over all the lines. The rows equal what the list's
    // statement gives; wherever that is not certain (order numbers that do not rise, an order without a
    // number, two groups that the statement's comparison would take as one, written differently), finish()
    // makes them from all the lines at once instead. Use it inside the download's transaction; it makes
    // the rows' tables where the file lacks them, never the triggers (triggers()).
    //
    // A refresh (Mode::Refresh) keeps the rows of the orders it leaves alone and is given only the lines
    // of the orders it writes: each order's rows take the places of the rows it had (placeNext) or, for a
    // new order, follow the last row; an order that needs more rows than it had, or a new order that
    // does not come last, has every row made again at finish().
    class Builder {
    public:
        enum class Mode { Fresh, Refresh };
        explicit Builder(Mode mode = Mode::Fresh);
        ~Builder();
        Builder(const Builder&) = delete;
        Builder& operator=(const Builder&) = delete;

        // One line just written to Inventory: row `row` of `lines`.
        void lineWritten(Database& db, const RowBatch& lines, qsizetype row);
        // The order whose lines come next replaces its `rows` rows from `firstSeq` on.
        void placeNext(qint64 firstSeq, qint64 rows);
        // The order whose lines were given last is written now rather than at the next order's first line.
        void endOrder();
        // Every row is made from all the lines at finish().
        void giveUp();
        bool givenUp() const;
        // Where the rows of the order written last went; nothing when no order was written since.
        struct Placed {
            qint64 order = 0;
            qint64 firstSeq = 0;
            qint64 rows = 0;
        };
        std::optional<Placed> takePlaced();
        // The last order and the mark that the rows are current, or every row made again.
        void finish(Database& db);

    private:
        struct Private;
        std::unique_ptr<Private> d;
    };
};

} // namespace orvane
