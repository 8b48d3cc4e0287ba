/*
 * Finds new orders by comparing two readings of the local table. Each reading turns the order
 * numbers into a sorted list of fingerprints, and a number missing from the previous list is new.
 * The first reading after take() or forget() only fills the list and reports nothing.
 */
#include "KnownOrders.h"

#include "platform/db/Database.h"
#include "platform/db/Statement.h"

#include <QHash>
#include <algorithm>

namespace orvane {

namespace {

quint64 fingerprint(QByteArrayView number) {
    // The seed is fixed so that equal numbers give equal fingerprints in each reading.
    return quint64(qHash(number, size_t(0x6f7276616e65ULL)));
}

// Numbers as numbers where they are ("1000" after "999"), else as texts.
bool newerFirst(const NewOrder& a, const NewOrder& b) {
    bool okA = false;
    bool okB = false;
    const double x = a.number.toDouble(&okA);
    const double y = b.number.toDouble(&okB);
    if (okA && okB && x != y)
        return x > y;
    return a.number > b.number;
}

} // namespace

void KnownOrders::take(Database& db) {
    m_known.clear();
    m_taken = false;
    takeNew(db);
}

void KnownOrders::forget() {
    m_known.clear();
    m_known.shrink_to_fit();
    m_taken = false;
}

QList<NewOrder> KnownOrders::takeNew(Database& db) {
    std::vector<quint64> now;
    QHash<quint64, NewOrder> found;
    Statement lines = db.prepare(QStringLiteral("SELECT VchNo, FarmerName, BasicAmount FROM Inventory "
                                                "WHERE TransactionType = 'Order'"));
    while (lines.step()) {
        const QByteArrayView number = lines.columnUtf8(0);
        const quint64 print = fingerprint(number);
        now.push_back(print);
        if (!m_taken || std::binary_search(m_known.begin(), m_known.end(), print))
            continue;
        // An order can span several rows: lines of 100 and 150 under one number become one entry
        // of 250.
        NewOrder& order = found[print];
        if (order.number.isEmpty()) {
            order.number = QString::fromUtf8(number);
            order.name = QString::fromUtf8(lines.columnUtf8(1));
        }
        order.amount += lines.columnDouble(2);
    }
    std::sort(now.begin(), now.end());
    // unique() drops only neighbouring duplicates, so the sort must come first.
    now.erase(std::unique(now.begin(), now.end()), now.end());
    now.shrink_to_fit();
    // Replaced only after the whole table was read, so an exception on the way keeps the earlier
    // list.
    m_known = std::move(now);
    m_taken = true;
    QList<NewOrder> orders = found.values();
    std::sort(orders.begin(), orders.end(), newerFirst);
    return orders;
}

} // namespace orvane
