#pragma once

#include <QList>
#include <QString>
#include <vector>

namespace orvane {

class Database;

// An order that came into the local copy with a refresh: its number, customer and value.
struct NewOrder {
    QString number;
    QString name;
    double amount = 0;
};

// The order numbers of the local copy, kept as 64-bit fingerprints (8 bytes an order, so a million order
// lines cost a few megabytes), to tell after a refresh which orders were not in the copy before.
class KnownOrders {
public:
    bool taken() const { return m_taken; }
    // Reads the order numbers of the copy as it stands.
    void take(Database& db);
    // Reads the copy again: the orders not in it before, newest number first, and from then on the copy's
    // numbers are the known ones. Without an earlier take() every order is known and none is new.
    QList<NewOrder> takeNew(Database& db);
    // The copy changed in a way not followed here: the next takeNew() only learns the numbers.
    void forget();
    qsizetype size() const { return qsizetype(m_known.size()); }

private:
    std::vector<quint64> m_known; // sorted, each once
    bool m_taken = false;
};

} // namespace orvane
