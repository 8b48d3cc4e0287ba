#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace orvane {

class Database;

// Texts of one field of the order lines, each distinct spelling once. Id 0 is the missing value (null).
// Names also carry the group they fall in when compared without regard to ASCII case, and where that
// group and each spelling rank in the engine's order, so that a view sorts ids instead of texts.
struct TextIds {
    std::vector<QByteArray> spelling; // by id; [0] is empty
    std::vector<uint32_t> fold;       // by id: the case-folded group; group 0 is the missing value
    std::vector<uint32_t> foldRank;   // by group: place in the folded bytes' order, missing first
    std::vector<uint32_t> byteRank;   // by id: place in the bytes' order, missing first
    uint32_t foldCount = 0;
    uint32_t size() const { return uint32_t(spelling.size()); }
};

// A quantity or amount as the engine hands it to Sum(): nothing, a whole number, or another value read
// as the number it spells.
enum class ValueKind : uint8_t { Missing = 0, Whole = 1, Other = 2 };

// The local copy's "Order" lines with a day, in the order the (type, day) index walks them (day, then
// row), as columns of numbers and small ids: what every sales view needs, read once per copy of the
// file. A copy that holds a value the columns cannot stand for exactly is not read (irregular()) and the
// views read the file the plain way.
class SalesColumns {
public:
    // Reads the lines through db, in parts of about a month each so that a writer is never held back
    // long. Null when stop turned true, or with irregular set when the copy holds such a value.
    static std::shared_ptr<const SalesColumns> read(Database& db, const std::atomic<bool>& stop,
                                                    QString* irregular = nullptr);

    size_t lines() const { return day.size(); }
    // Lines of the days from..to (both included): [first, last).
    std::pair<size_t, size_t> range(const QDate& from, const QDate& to) const;
    // Resident bytes of the columns and their texts.
    size_t bytes() const;

    std::vector<int32_t> day; // Julian day
    std::vector<double> qty;
    std::vector<double> amount;
    std::vector<uint8_t> kinds; // ValueKind of qty (bits 0-1) and amount (bits 2-3)
    std::vector<uint32_t> orderNo;
    std::vector<uint32_t> customer;
    std::vector<uint32_t> contact;
    std::vector<uint32_t> item;
    std::vector<uint32_t> group;
    std::vector<uint32_t> status;
    // The customer as the views tell them apart: the folded name's group and the contact number, made
    // one id (buyers[id] = group << 32 | contact) so that a pass needs no lookup per line.
    std::vector<uint32_t> buyer;
    std::vector<uint64_t> buyers;

    TextIds customers;
    TextIds contacts;
    TextIds items;
    TextIds groups;
    TextIds statuses;
    uint32_t orderNoCount = 1; // ids of order numbers, 0 the missing one

    static ValueKind qtyKind(uint8_t k) { return ValueKind(k & 3); }
    static ValueKind amountKind(uint8_t k) { return ValueKind((k >> 2) & 3); }
};

} // namespace orvane
