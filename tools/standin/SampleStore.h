#pragma once

#include <QByteArray>
#include <QDate>
#include <QJsonArray>
#include <QJsonObject>
#include <random>

namespace standin {

// How a generated store is spread. Sample: a few dozen items in seven groups, orders over the last
// sixty days. Years: a store that has sold for two years, with hundreds of items in dozens of groups
// and a few thousand returning customers (for measuring at store scale).
enum class Spread { Sample, Years };

// The generated sample store: a grocery with a few dozen items in several groups and orders over
// the last sixty days up to today, from customers who come back. The same seed gives the same store.
QJsonObject
sampleCatalogue(quint32 seed,
                Spread spread = Spread::Sample); // "appid", "cloudpassword", "company", "items", "groups"

// Writes the order lines of a generated store as one JSON array text, piece by piece, so that a
// million lines go out without being held in memory. Lines of one order repeat the order's values.
class OrderLineWriter {
public:
    OrderLineWriter(quint32 seed, qint64 lines, const QDate& today, const QJsonArray& items,
                    Spread spread = Spread::Sample);
    // The next piece of the array text, about maxBytes long; empty once the closing "]" is out.
    QByteArray next(qsizetype maxBytes);
    // The whole array text at once.
    QByteArray all();

private:
    void writeLine(QByteArray& out);
    void startOrder();

    struct Item {
        QByteArray itemId, itemName, batchId, batchNo, groupId, groupName, salePrice, mrp;
        bool loose = false;
    };
    std::mt19937 m_random;
    qint64 m_lines;
    qint64 m_written = 0;
    QDate m_today;
    QList<Item> m_items;
    int m_customers;
    int m_days;
    bool m_opened = false;
    bool m_closed = false;

    int m_orderNumber = 1000;
    int m_orderLinesLeft = 0;
    QByteArray m_orderHead; // the members every line of the current order repeats
    QByteArray m_orderTail;
};

} // namespace standin
