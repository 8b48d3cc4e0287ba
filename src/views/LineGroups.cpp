/*
 * Sums order lines per name, or per name and contact, in a single pass over an unsorted query.
 * Each line finds its group through a hash map from a byte key to a position in a vector, and
 * EngineSum totals its quantity and amount. The finished groups are then sorted by key, and
 * rankByAmount can reorder them by amount afterwards.
 */
#include "LineGroups.h"

#include "NotSalesStatuses.h"
#include "platform/db/Database.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace orvane {

// NULL cells are not counted, so a sum over nothing but NULLs stays empty. The double total runs
// from the first value, so leaving the whole total needs no second pass: 5 and then 2.5 gives 7.5.
void EngineSum::add(const Statement& row, int column) {
    switch (row.columnType(column)) {
    case Statement::Type::Null:
        return;
    case Statement::Type::Integer: {
        const qint64 value = row.columnInt64(column);
        ++m_count;
        m_real += double(value);
        // Once a sum is fractional or too large for 64 bits it stays the double total.
        qint64 whole = 0;
        if (!m_approximate && !m_overflow) {
            // The builtin stores a wrapped result on overflow, so it goes into a local and m_whole
            // keeps its last exact total.
            if (__builtin_add_overflow(m_whole, value, &whole))
                m_overflow = true;
            else
                m_whole = whole;
        }
        return;
    }
    default:
        ++m_count;
        m_real += row.columnDouble(column);
        m_approximate = true;
        return;
    }
}

QVariant EngineSum::value() const {
    if (m_count == 0)
        return {};
    if (m_approximate || m_overflow)
        return m_real;
    return qlonglong(m_whole);
}

// Gives no sign of an empty sum, which is why rankByAmount tests isNull() first.
double EngineSum::number() const {
    return m_approximate || m_overflow ? m_real : double(m_whole);
}

namespace {

// A group's key as the grouping compares it: missing or not, then the bytes compared.
struct KeyPart {
    bool missing = true;
    std::string bytes;

    void set(const Statement& row, int column, bool fold) {
        missing = row.columnType(column) == Statement::Type::Null;
        bytes.clear();
        if (missing)
            return;
        const QByteArrayView text = row.columnUtf8(column);
        bytes.assign(text.data(), size_t(text.size()));
        // Only ASCII letters fold: "ABC" and "abc" share a key, while accented letters in UTF-8
        // stay distinct by case.
        if (fold) {
            for (char& c : bytes) {
                if (c >= 'A' && c <= 'Z')
                    c = char(c - 'A' + 'a');
            }
        }
    }
    // The engine's order: missing first, then the bytes (unsigned), the shorter of two equal starts first.
    friend bool operator<(const KeyPart& a, const KeyPart& b) {
        if (a.missing != b.missing)
            return a.missing;
        return a.bytes < b.bytes;
    }
};

// The tag keeps NULL apart from empty text, and the length keeps neighbouring parts apart: "ab"
// with "c" must not equal "a" with "bc".
void appendKey(std::string& key, const KeyPart& part) {
    key.push_back(part.missing ? 'n' : 't');
    const auto size = uint32_t(part.bytes.size());
    key.append(reinterpret_cast<const char*>(&size), sizeof size);
    key.append(part.bytes);
}

struct Group {
    KeyPart name;
    KeyPart contact;
    QByteArray spelling; // the name as its latest line writes it
    LineGroup sums;
    std::unordered_set<std::string> orderNos;
};

QVariant textOrNull(bool missing, QByteArrayView bytes) {
    if (missing)
        return {};
    return QString::fromUtf8(bytes);
}

} // namespace

QList<LineGroup> groupOrderLines(Database& db, const QString& nameField, GroupContact byContact,
                                 const QDate& from, const QDate& to) {
    // The field name is one of ours, never outside input.
    const bool withContact = byContact == GroupContact::Yes;
    const NotSalesStatuses notSales = NotSalesStatuses::load(db);
    QString sql =
        QStringLiteral("SELECT \"%1\", Qty, BasicAmount, VchNo%2 FROM Inventory"
                       " WHERE \"Date\" BETWEEN ?1 AND ?2 AND TransactionType = 'Order'%3")
            .arg(nameField, withContact ? QStringLiteral(", ContactNo1") : QString(), notSales.condition(3));
    Statement lines = db.prepare(sql);
    lines.bind(1, from);
    lines.bind(2, to);
    // Both calls must start at 3, because 1 and 2 hold the dates.
    notSales.bind(lines, 3);
    // Must follow the SELECT's column order; Contact exists only when withContact is set.
    enum { Name, Quantity, Amount, OrderNo, Contact };

    std::vector<Group> groups;
    std::unordered_map<std::string, size_t> byKey;
    KeyPart name;
    KeyPart contact;
    std::string key;
    while (lines.step()) {
        name.set(lines, Name, true);
        key.clear();
        appendKey(key, name);
        if (withContact) {
            contact.set(lines, Contact, false);
            appendKey(key, contact);
        }
        // The map holds positions rather than pointers because push_back may move the groups.
        auto [found, added] = byKey.try_emplace(key, groups.size());
        if (added) {
            groups.push_back({name, contact, {}, {}, {}});
        }
        Group& group = groups[found->second];
        const QByteArrayView spelling = lines.columnUtf8(Name);
        // Copied only when the spelling changes; "Ram" followed by "RAM" shows "RAM".
        if (group.spelling != spelling)
            group.spelling = spelling.toByteArray();
        group.sums.quantity.add(lines, Quantity);
        group.sums.amount.add(lines, Amount);
        // A line without an order number still adds to both sums but is not counted.
        if (lines.columnType(OrderNo) != Statement::Type::Null) {
            ++group.sums.orderLines;
            // A customer's visits are orders, not the lines an order holds.
            if (withContact) {
                // Three lines of order 17 and one of order 18 make 4 orderLines but 2 orders.
                const QByteArrayView orderNo = lines.columnUtf8(OrderNo);
                group.orderNos.emplace(orderNo.data(), size_t(orderNo.size()));
            }
        }
    }

    std::sort(groups.begin(), groups.end(), [](const Group& a, const Group& b) {
        if (a.name < b.name || b.name < a.name)
            return a.name < b.name;
        return a.contact < b.contact;
    });
    QList<LineGroup> result;
    result.reserve(qsizetype(groups.size()));
    for (Group& group : groups) {
        // Shows the kept spelling, since the key's bytes are folded; the contact's bytes are not,
        // so they can be shown directly.
        group.sums.name = textOrNull(group.name.missing, group.spelling);
        group.sums.orders = qint64(group.orderNos.size());
        if (withContact)
            group.sums.contact = textOrNull(group.contact.missing, group.contact.bytes);
        result.append(std::move(group.sums));
    }
    return result;
}

// Largest amount first, null sums last. The stable sort leaves equal amounts in their incoming
// order.
void rankByAmount(QList<LineGroup>& groups) {
    std::stable_sort(groups.begin(), groups.end(), [](const LineGroup& a, const LineGroup& b) {
        if (a.amount.isNull() || b.amount.isNull())
            return !a.amount.isNull() && b.amount.isNull();
        return a.amount.number() > b.amount.number();
    });
}

} // namespace orvane
