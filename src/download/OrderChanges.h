#pragma once

#include "views/KeptOrderRows.h"

#include <QtGlobal>
#include <memory>
#include <optional>

namespace orvane {

class Database;
class RowBatch;
class RowWriter;

// What the orders download keeps per order beside the lines (table OrderDigests: a digest of the order's
// lines, where its lines and My Orders' rows lie), so that the next download writes only the orders
// that changed. The service sends every order each time, in order-number order; a Refresh that finds
// the digests of the download before it compares each order of the reply with its digest and leaves an
// unchanged order's lines and rows as they are, writes new and changed ones, and removes vanished ones,
// all in the download's transaction. The digests count as the file's only while nothing else has
// written Inventory since (KeptOrderRows' triggers clear their mark as they clear the rows' own); a
// file without them (a first download, an earlier version's, one written by another program) has its
// lines replaced whole, which records them for the next time.
//
// Made per download; every call runs on the download's writing thread, inside its transaction.
class OrderChanges {
public:
    explicit OrderChanges(bool changesOnly = true);
    ~OrderChanges();
    OrderChanges(const OrderChanges&) = delete;
    OrderChanges& operator=(const OrderChanges&) = delete;

    // At the start of the transaction: true when only the changes are written (take()); false when
    // the lines are replaced whole (lineWritten() after each line).
    bool begin(Database& db);
    // The whole replacement: one line just written to Inventory.
    void lineWritten(Database& db, const RowBatch& lines, qsizetype row);
    // The refresh: one line of the reply, written when its order changed.
    void take(Database& db, const RowBatch& lines, qsizetype row);
    // Before commit: the vanished orders, My Orders' rows, the digests and their mark.
    void finish(Database& db);

    // The orders the refresh wrote as new, once finish() ran; nothing for a whole replacement.
    std::optional<qsizetype> newOrders() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace orvane
