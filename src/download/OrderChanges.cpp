#include "OrderChanges.h"

#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/db/Statement.h"
#include "store/RowBatch.h"
#include "store/RowWriter.h"
#include "store/Schema.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace orvane {

namespace {

const QString kDigestTable = QStringLiteral("OrderDigests");
// The digests' mark sits beside the kept rows' marks, in the table that KeptOrderRows' triggers empty on
// any write to Inventory but the download's own. Its name carries the digest's form: a file of another
// form is replaced whole.
const QString kMarkTable = QStringLiteral("KeptRows");
const QString kMark = QStringLiteral("OrderDigests, line digest 1");

// A 64-bit digest of bytes, eight at a time. It only has to tell an order's lines from their earlier
// state; nobody gains by making two orders collide.
class Digest {
public:
    void add(quint64 word) {
        m_h ^= word * 0x87c37b91114253d5ULL;
        m_h = ((m_h << 27) | (m_h >> 37)) * 0x4cf5ad432745937fULL + 0x52dce729ULL;
    }
    void add(const char* data, size_t size) {
        add(quint64(size));
        for (; size >= 8; data += 8, size -= 8) {
            quint64 w = 0;
            std::memcpy(&w, data, 8);
            add(w);
        }
        if (size > 0) {
            quint64 w = 0;
            std::memcpy(&w, data, size);
            add(w);
        }
    }
    quint64 value() const { return mix(m_h); }
    static quint64 mix(quint64 h) {
        h ^= h >> 33;
        h *= 0xff51afd7ed558ccdULL;
        h ^= h >> 33;
        h *= 0xc4ceb9fe1a85ec53ULL;
        h ^= h >> 33;
        return h;
    }

private:
    quint64 m_h = 0x9e3779b97f4a7c15ULL;
};

// One order's digest: its lines' digests in their order.
quint64 withLine(quint64 order, quint64 line) {
    return Digest::mix(order ^ line) + 0x2545f4914f6cdd1dULL;
}

// An order of the download before, as its digest row holds it.
struct Earlier {
    qint64 order = 0;
    qint64 digest = 0;
    qint64 firstLine = 0;
    qint64 lines = 0;
    qint64 firstSeq = 0;
    qint64 rows = 0;
    bool seen = false;
};

} // namespace

struct OrderChanges::Private {
    bool changesOnly = true;
    bool refreshing = false;
    // Whether the digests written in this transaction describe the file once it commits.
    bool usable = true;
    // The refresh met a reply it cannot compare order by order (numbers that do not rise, an order's
    // lines apart, a line without a number): the rest is written whole.
    bool degraded = false;
    int orderField = 0;
    int fields = 0;
    std::string scratch;
    std::unique_ptr<KeptOrderRows::Builder> rows;
    std::unique_ptr<Statement> saveDigest;
    std::unique_ptr<Statement> removeLines;
    std::unique_ptr<RowWriter> writer;

    // The order whose lines are being read.
    std::optional<qint64> order;
    quint64 digest = 0;
    qint64 lines = 0;
    qint64 firstLine = 0;
    std::optional<qint64> lastOrder;

    // The refresh: the earlier orders by number, the next to compare, the lines of the order read.
    std::vector<Earlier> earlier;
    size_t next = 0;
    RowBatch pending{QStringLiteral("Inventory")};
    qsizetype newOrders = 0;

    std::optional<qint64> orderOf(const RowBatch& batch, qsizetype row) {
        const RowBatch::Bound number = batch.bound(row, orderField, scratch);
        if (number.type != RowBatch::Bound::Type::Integer)
            return std::nullopt;
        return number.integer;
    }

    quint64 lineDigest(const RowBatch& batch, qsizetype row) {
        Digest d;
        for (int f = 0; f < fields; ++f) {
            const RowBatch::Bound b = batch.bound(row, f, scratch);
            d.add(quint64(b.type));
            switch (b.type) {
            case RowBatch::Bound::Type::Integer:
                d.add(quint64(b.integer));
                break;
            case RowBatch::Bound::Type::Real: {
                quint64 bits = 0;
                std::memcpy(&bits, &b.real, sizeof bits);
                d.add(bits);
                break;
            }
            case RowBatch::Bound::Type::Text:
                d.add(b.text.data(), b.text.size());
                break;
            case RowBatch::Bound::Type::Null:
            case RowBatch::Bound::Type::Other:
                break;
            }
        }
        return d.value();
    }

    void prepare(Database& db) {
        db.execute(QStringLiteral(
                       "CREATE TABLE IF NOT EXISTS %1 (VchNo INTEGER PRIMARY KEY, Digest INTEGER NOT NULL,"
                       " FirstLine INTEGER NOT NULL, Lines INTEGER NOT NULL, FirstSeq INTEGER NOT NULL,"
                       " Rows INTEGER NOT NULL)")
                       .arg(kDigestTable));
        saveDigest = std::make_unique<Statement>(db.prepare(
            QStringLiteral("INSERT OR REPLACE INTO %1 (VchNo, Digest, FirstLine, Lines, FirstSeq, Rows)"
                           " VALUES (?, ?, ?, ?, ?, ?)")
                .arg(kDigestTable)));
    }

    void save(qint64 number, quint64 orderDigest, qint64 first, qint64 count,
              const std::optional<KeptOrderRows::Builder::Placed>& placed) {
        if (!usable)
            return;
        if (!placed || placed->order != number) {
            usable = false;
            return;
        }
        saveDigest->bindInt64(1, number);
        saveDigest->bindInt64(2, qint64(orderDigest));
        saveDigest->bindInt64(3, first);
        saveDigest->bindInt64(4, count);
        saveDigest->bindInt64(5, placed->firstSeq);
        saveDigest->bindInt64(6, placed->rows);
        saveDigest->step();
        saveDigest->reset();
    }

    bool loadEarlier(Database& db) {
        if (!db.tableExists(kDigestTable) || !db.tableExists(kMarkTable) || !KeptOrderRows::current(db))
            return false;
        if (db.openRecordset(QStringLiteral("SELECT 1 FROM %1 WHERE Name = ?").arg(kMarkTable), {kMark})
                .eof())
            return false;
        earlier.reserve(size_t(
            db.openRecordset(QStringLiteral("SELECT Count(*) FROM ") + kDigestTable).value(0).toLongLong()));
        Statement read = db.prepare(
            QStringLiteral("SELECT VchNo, Digest, FirstLine, Lines, FirstSeq, Rows FROM %1 ORDER BY VchNo")
                .arg(kDigestTable));
        while (read.step())
            earlier.push_back({read.columnInt64(0), read.columnInt64(1), read.columnInt64(2),
                               read.columnInt64(3), read.columnInt64(4), read.columnInt64(5)});
        return true;
    }

    void removeEarlierLines(const Earlier& e) {
        removeLines->bindInt64(1, e.firstLine);
        removeLines->bindInt64(2, e.lines);
        removeLines->step();
        removeLines->reset();
    }

    Earlier* earlierOrder(qint64 number) {
        while (next < earlier.size() && earlier[next].order < number)
            ++next;
        return next < earlier.size() && earlier[next].order == number ? &earlier[next] : nullptr;
    }

    // The order read in full: left as it was when its lines are the same, written otherwise.
    void compareOrder(Database& db) {
        if (!order)
            return;
        const qint64 number = *order;
        order.reset();
        lastOrder = number;
        Earlier* before = earlierOrder(number);
        if (before && quint64(before->digest) == digest && before->lines == pending.rows()) {
            before->seen = true;
            pending.clear();
            return;
        }
        if (before) {
            before->seen = true;
            removeEarlierLines(*before);
            rows->placeNext(before->firstSeq, before->rows);
        } else {
            ++newOrders;
            // A new order's rows go after the last; one that falls between earlier orders cannot.
            if (!earlier.empty() && number < earlier.back().order)
                rows->giveUp();
        }
        qint64 first = 0;
        for (qsizetype i = 0; i < pending.rows(); ++i) {
            writer->insert(pending, i);
            if (i == 0)
                first = db.lastInsertRowId();
            rows->lineWritten(db, pending, i);
        }
        rows->endOrder();
        save(number, digest, first, pending.rows(), rows->takePlaced());
        pending.clear();
    }

    // From here on every line is written: the earlier lines of every order not read yet go, My Orders'
    // rows are made from all the lines, and the next download replaces the lines whole.
    void degrade() {
        degraded = true;
        usable = false;
        rows->giveUp();
        for (Earlier& e : earlier) {
            if (!e.seen) {
                e.seen = true;
                removeEarlierLines(e);
            }
        }
    }

    void removeVanished(Database& db) {
        Statement removeDigest =
            db.prepare(QStringLiteral("DELETE FROM %1 WHERE VchNo = ?").arg(kDigestTable));
        for (const Earlier& e : earlier) {
            if (e.seen)
                continue;
            removeEarlierLines(e);
            KeptOrderRows::removeRows(db, e.firstSeq, e.rows);
            removeDigest.bindInt64(1, e.order);
            removeDigest.step();
            removeDigest.reset();
        }
    }
};

OrderChanges::OrderChanges(bool changesOnly) : d(std::make_unique<Private>()) {
    d->changesOnly = changesOnly;
    d->orderField = fieldPosition(QStringLiteral("Inventory"), QStringLiteral("VchNo"));
    d->fields = int(tableDef(QStringLiteral("Inventory")).fields.size());
}

OrderChanges::~OrderChanges() = default;

bool OrderChanges::begin(Database& db) {
    d->refreshing = d->changesOnly && d->loadEarlier(db);
    if (db.tableExists(kMarkTable))
        db.execute(QStringLiteral("DELETE FROM %1 WHERE Name = ?").arg(kMarkTable), {kMark});
    d->prepare(db);
    if (d->refreshing) {
        d->rows = std::make_unique<KeptOrderRows::Builder>(KeptOrderRows::Builder::Mode::Refresh);
        d->writer = std::make_unique<RowWriter>(db, QStringLiteral("Inventory"));
        d->removeLines = std::make_unique<Statement>(
            db.prepare(QStringLiteral("DELETE FROM Inventory WHERE rowid >= ?1 AND rowid < ?1 + ?2")));
    } else {
        d->earlier.clear();
        db.execute(QStringLiteral("DELETE FROM ") + kDigestTable);
        d->rows = std::make_unique<KeptOrderRows::Builder>();
    }
    return d->refreshing;
}

void OrderChanges::lineWritten(Database& db, const RowBatch& lines, qsizetype row) {
    const qint64 line = db.lastInsertRowId();
    d->rows->lineWritten(db, lines, row);
    if (!d->usable)
        return;
    const std::optional<qint64> number = d->orderOf(lines, row);
    // An order's lines must lie together, in rising order numbers, for its lines to be found again.
    if (!number || (d->order && *number < *d->order)) {
        d->usable = false;
        return;
    }
    if (number != d->order) {
        if (d->order)
            d->save(*d->order, d->digest, d->firstLine, d->lines, d->rows->takePlaced());
        d->order = number;
        d->digest = 0;
        d->lines = 0;
        d->firstLine = line;
    }
    d->digest = withLine(d->digest, d->lineDigest(lines, row));
    ++d->lines;
}

void OrderChanges::take(Database& db, const RowBatch& lines, qsizetype row) {
    const std::optional<qint64> number = d->orderOf(lines, row);
    if (!d->degraded && (!number || number != d->order)) {
        d->compareOrder(db);
        if (!number || (d->lastOrder && *number <= *d->lastOrder))
            d->degrade();
    }
    if (d->degraded) {
        d->writer->insert(lines, row);
        return;
    }
    if (!d->order) {
        d->order = number;
        d->digest = 0;
    }
    d->digest = withLine(d->digest, d->lineDigest(lines, row));
    d->pending.append(lines, row);
}

void OrderChanges::finish(Database& db) {
    if (d->refreshing) {
        if (!d->degraded) {
            d->compareOrder(db);
            d->removeVanished(db);
        }
    } else if (d->usable) {
        // The last order's rows are written by finish(); it says where.
        const bool rowsKept = !d->rows->givenUp();
        d->rows->finish(db);
        if (d->order)
            d->save(*d->order, d->digest, d->firstLine, d->lines, d->rows->takePlaced());
        d->usable = d->usable && rowsKept;
    } else {
        d->rows->finish(db);
    }
    if (d->refreshing) {
        d->usable = d->usable && !d->rows->givenUp();
        d->rows->finish(db);
    }
    d->saveDigest.reset();
    d->removeLines.reset();
    d->writer.reset();
    if (d->usable)
        db.execute(QStringLiteral("INSERT OR REPLACE INTO %1 (Name) VALUES (?)").arg(kMarkTable), {kMark});
    else
        db.execute(QStringLiteral("DELETE FROM ") + kDigestTable);
}

std::optional<qsizetype> OrderChanges::newOrders() const {
    if (!d->refreshing)
        return std::nullopt;
    return d->newOrders;
}

} // namespace orvane
