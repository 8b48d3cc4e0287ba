/*
 * Loads the order lines into parallel columns, where index i is the same line in each, with texts
 * and order numbers replaced by small ids. read() finds the first and last day, walks the table
 * month by month, and passes each text field through its own Interner and the order numbers
 * through OrderNumbers. Folds, ranks and buyer ids are built after the walk, since they need the
 * whole set of spellings. A value the columns cannot hold exactly throws Irregular, which read()
 * turns into a null result with a reason; a stop or another program's commit gives null without
 * one.
 */
#include "SalesColumns.h"

#include "platform/db/Database.h"

#include <QHash>
#include <algorithm>
#include <cmath>
#include <numeric>
#include <string_view>
#include <unordered_map>

namespace orvane {

namespace {

// Thrown by the helpers from inside the row loop and caught in read(). Errors of another type,
// such as the database's, pass through read() to its caller.
class Irregular : public std::exception {
public:
    explicit Irregular(QString why) : m_why(std::move(why)) {}
    const QString& why() const { return m_why; }

private:
    QString m_why;
};

// Bytes from 0x80 up stay as they are, so names that differ only in the case of an accented letter
// fall in different groups.
QByteArray foldedAscii(QByteArrayView bytes) {
    QByteArray out(bytes.data(), bytes.size());
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    }
    return out;
}

// Compares bytes as unsigned. Where char is signed, 0xC3 would count as -61 and sort before 'A'.
bool bytesLess(const QByteArray& a, const QByteArray& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) { return uchar(x) < uchar(y); });
}

// Interns one text column; the line before usually repeats (an order's lines follow each other).
class Interner {
public:
    explicit Interner(TextIds& ids, const char* field) : m_ids(ids), m_field(field) {
        m_ids.spelling.assign(1, QByteArray());
    }

    // Gives ids from 1 up in order of first appearance, and 0 for null. An empty text is not null
    // and gets an id of its own, which later passes rely on to tell the two apart.
    uint32_t id(const Statement& row, int column) {
        const Statement::Type type = row.columnType(column);
        if (type == Statement::Type::Null)
            return 0;
        if (type == Statement::Type::Blob)
            throw Irregular(QStringLiteral("a binary value in ") + QLatin1String(m_field));
        const QByteArrayView text = row.columnUtf8(column);
        // Without the test for 0, an empty text met before any other would match the empty
        // spelling[0] and be taken for null.
        if (m_last != 0 && QByteArrayView(m_ids.spelling[m_last]) == text)
            return m_last;
        // Looked up by the engine's own bytes in a table of ids open to probing: a copy is made only for a
        // spelling not seen before, and a lookup touches one or two slots.
        const uint32_t hash = hashOf(text);
        // The mask replaces a division, which needs a table size that is a power of two: with 1024
        // slots, hash 5000 starts at slot 904. The probing ends because grow() keeps about half
        // the slots free.
        size_t slot = hash & m_mask;
        for (; m_slots[slot].id != 0; slot = (slot + 1) & m_mask) {
            const Slot& s = m_slots[slot];
            if (s.hash == hash && QByteArrayView(m_ids.spelling[s.id]) == text)
                return m_last = s.id;
        }
        const auto id = uint32_t(m_ids.spelling.size());
        m_ids.spelling.push_back(text.toByteArray());
        m_slots[slot] = {hash, id};
        // The null entry is counted too, so the 512th distinct text makes 513 * 2 > 1024 and
        // doubles the table to 2048.
        if (m_ids.spelling.size() * 2 > m_slots.size())
            grow();
        return m_last = id;
    }

    // The folded groups and the ranks, once every spelling is in.
    void finish() {
        const uint32_t n = m_ids.size();
        std::vector<uint32_t> order(n);
        std::iota(order.begin(), order.end(), 0U);
        // Id 0 is left out of the sort, so the missing value keeps rank 0. The constructor put
        // that entry in, so begin() + 1 is valid even with no rows.
        std::sort(order.begin() + 1, order.end(),
                  [&](uint32_t a, uint32_t b) { return bytesLess(m_ids.spelling[a], m_ids.spelling[b]); });
        // Turns the sorted order around, from place-to-id into id-to-place: for ids 1 "b", 2 "c",
        // 3 "a" the order is 0, 3, 1, 2 and byteRank becomes 0, 2, 3, 1.
        m_ids.byteRank.assign(n, 0);
        for (uint32_t r = 0; r < n; ++r)
            m_ids.byteRank[order[r]] = r;

        QHash<QByteArray, uint32_t> groups;
        // Entry 0 is the missing value's group, so real groups start at 1: "Rice", "rice", "Oil"
        // fold to 1, 1, 2, and foldRank then puts "oil" at 1 and "rice" at 2.
        std::vector<QByteArray> keys(1);
        m_ids.fold.assign(n, 0);
        for (uint32_t id = 1; id < n; ++id) {
            const QByteArray key = foldedAscii(m_ids.spelling[id]);
            auto found = groups.constFind(key);
            if (found == groups.constEnd()) {
                found = groups.insert(key, uint32_t(keys.size()));
                keys.push_back(key);
            }
            m_ids.fold[id] = *found;
        }
        m_ids.foldCount = uint32_t(keys.size());
        std::vector<uint32_t> groupOrder(keys.size());
        std::iota(groupOrder.begin(), groupOrder.end(), 0U);
        std::sort(groupOrder.begin() + 1, groupOrder.end(),
                  [&](uint32_t a, uint32_t b) { return bytesLess(keys[a], keys[b]); });
        m_ids.foldRank.assign(keys.size(), 0);
        for (uint32_t r = 0; r < groupOrder.size(); ++r)
            m_ids.foldRank[groupOrder[r]] = r;
    }

private:
    // The full hash is kept so that most unequal texts are passed over without comparing bytes,
    // and so that grow() can place an entry without reading its text.
    struct Slot {
        uint32_t hash = 0;
        uint32_t id = 0; // 0: free
    };

    // FNV-1a: names are short, and this is cheaper than the library's hash for them.
    static uint32_t hashOf(QByteArrayView text) {
        uint32_t h = 2166136261U;
        for (const char ch : text)
            h = (h ^ uchar(ch)) * 16777619U;
        return h;
    }

    // Each entry is placed anew because the wider mask changes where its probing starts. The ids
    // do not change, so those already stored in the columns stay right.
    void grow() {
        std::vector<Slot> old(m_slots.size() * 2);
        old.swap(m_slots);
        m_mask = m_slots.size() - 1;
        for (const Slot& s : old) {
            if (s.id == 0)
                continue;
            size_t slot = s.hash & m_mask;
            while (m_slots[slot].id != 0)
                slot = (slot + 1) & m_mask;
            m_slots[slot] = s;
        }
    }

    TextIds& m_ids;
    const char* m_field;
    std::vector<Slot> m_slots = std::vector<Slot>(1024);
    size_t m_mask = 1023;
    uint32_t m_last = 0;
};

// Order numbers as Count(DISTINCT) tells them apart: whole numbers by value, texts by their bytes.
class OrderNumbers {
public:
    // Both kinds draw from one counter but are looked up in separate maps, so the number 12 and
    // the text "12" get different ids. Null is 0 and uses up no id.
    uint32_t id(const Statement& row, int column) {
        switch (row.columnType(column)) {
        case Statement::Type::Null:
            return 0;
        case Statement::Type::Integer: {
            const qint64 number = row.columnInt64(column);
            if (m_lastIsNumber && number == m_lastNumber)
                return m_last;
            m_lastIsNumber = true;
            m_lastNumber = number;
            const auto [found, added] = m_numbers.try_emplace(number, m_next);
            if (added)
                ++m_next;
            return m_last = found->second;
        }
        case Statement::Type::Text: {
            // m_last is about to become a text's id, so the shortcut for a repeated number must
            // not return it.
            m_lastIsNumber = false;
            const QByteArrayView text = row.columnUtf8(column);
            const std::string_view key(text.data(), size_t(text.size()));
            const auto found = m_texts.find(key);
            if (found != m_texts.end())
                return m_last = found->second;
            // The map's keys view this copy and not the row, whose bytes go with the next step.
            // When m_kept grows, the arrays move but their bytes stay where they are, so the views
            // hold.
            m_kept.push_back(text.toByteArray());
            m_texts.emplace(std::string_view(m_kept.back().constData(), size_t(m_kept.back().size())),
                            m_next);
            return m_last = m_next++;
        }
        default:
            throw Irregular(QStringLiteral("an order number that is neither whole nor text"));
        }
    }
    // One more than the highest id given, so an array of this size can be indexed by any order id,
    // 0 included.
    uint32_t count() const { return m_next; }

private:
    std::unordered_map<qint64, uint32_t> m_numbers;
    std::vector<QByteArray> m_kept; // the texts' bytes, which m_texts views
    std::unordered_map<std::string_view, uint32_t> m_texts;
    uint32_t m_next = 1;
    uint32_t m_last = 0;
    qint64 m_lastNumber = 0;
    bool m_lastIsNumber = false;
};

// A day stored as "yyyy-MM-dd"; anything else is irregular.
int32_t julianDay(QByteArrayView text) {
    const auto digit = [&](qsizetype i) { return text[i] >= '0' && text[i] <= '9'; };
    // The length is tested first and the checks stop at the first failure, so a short text is not
    // read past its end.
    bool plain = text.size() == 10 && text[4] == '-' && text[7] == '-';
    for (qsizetype i : {0, 1, 2, 3, 5, 6, 8, 9})
        plain = plain && digit(i);
    if (!plain)
        throw Irregular(QStringLiteral("a day that is not written yyyy-MM-dd"));
    const auto number = [&](qsizetype at, qsizetype n) {
        int v = 0;
        for (qsizetype i = at; i < at + n; ++i)
            v = v * 10 + (text[i] - '0');
        return v;
    };
    // The shape alone lets through days such as 2024-02-30; isValid() turns those down.
    const QDate date(number(0, 4), number(5, 2), number(8, 2));
    if (!date.isValid())
        throw Irregular(QStringLiteral("a day that is not written yyyy-MM-dd"));
    return int32_t(date.toJulianDay());
}

// Sets value in each case that returns, 0 for null, so that the number columns stay in step with
// the lines. Only the kind tells a null from a stored 0. Whole numbers up to 2^53 either way are
// taken, the limit included.
uint8_t valueKind(const Statement& row, int column, double& value) {
    switch (row.columnType(column)) {
    case Statement::Type::Null:
        value = 0;
        return uint8_t(ValueKind::Missing);
    case Statement::Type::Integer: {
        const qint64 whole = row.columnInt64(column);
        // Past 2^53 a double no longer holds every whole number.
        if (whole > (qint64(1) << 53) || whole < -(qint64(1) << 53))
            throw Irregular(QStringLiteral("a whole number too large to hold exactly"));
        value = double(whole);
        return uint8_t(ValueKind::Whole);
    }
    case Statement::Type::Blob:
        throw Irregular(QStringLiteral("a binary quantity or amount"));
    default:
        value = row.columnDouble(column);
        return uint8_t(ValueKind::Other);
    }
}

// SQLite changes this number when another connection commits, not for writes made through db
// itself. It has meaning only when compared with an earlier value from the same connection.
qint64 dataVersion(Database& db) {
    Recordset rs = db.openRecordset(QStringLiteral("PRAGMA data_version"));
    return rs.value(0).toLongLong();
}

} // namespace

// Two binary searches, which need day to be ascending. For days 5, 5, 7, 9 the range 5 to 7 gives
// {0, 3}. Days without lines give first == last, and an invalid or reversed range gives {0, 0}.
std::pair<size_t, size_t> SalesColumns::range(const QDate& from, const QDate& to) const {
    if (!from.isValid() || !to.isValid() || from > to)
        return {0, 0};
    const auto first = std::lower_bound(day.begin(), day.end(), int32_t(from.toJulianDay()));
    const auto last = std::upper_bound(first, day.end(), int32_t(to.toJulianDay()));
    return {size_t(first - day.begin()), size_t(last - day.begin())};
}

// Counts capacity and not size, since reserved room takes memory too. The buyers are doubled
// because their entries are 8 bytes and the shared factor is 4.
size_t SalesColumns::bytes() const {
    size_t total = day.capacity() * 4 + (qty.capacity() + amount.capacity()) * 8 + kinds.capacity() +
                   (orderNo.capacity() + customer.capacity() + contact.capacity() + item.capacity() +
                    group.capacity() + status.capacity() + buyer.capacity() + buyers.capacity() * 2) *
                       4;
    for (const TextIds* ids : {&customers, &contacts, &items, &groups, &statuses}) {
        total += ids->spelling.capacity() * sizeof(QByteArray) +
                 (ids->fold.capacity() + ids->foldRank.capacity() + ids->byteRank.capacity()) * 4;
        for (const QByteArray& text : ids->spelling)
            total += size_t(text.capacity()) + 24;
    }
    return total;
}

std::shared_ptr<const SalesColumns> SalesColumns::read(Database& db, const std::atomic<bool>& stop,
                                                       QString* irregular) {
    auto columns = std::make_shared<SalesColumns>();
    SalesColumns& c = *columns;
    Interner customers(c.customers, "FarmerName");
    Interner contacts(c.contacts, "ContactNo1");
    Interner items(c.items, "ItemName");
    Interner groups(c.groups, "ItemGroupName");
    Interner statuses(c.statuses, "SubType");
    OrderNumbers orderNos;
    try {
        const qint64 version = dataVersion(db);
        QByteArray first;
        QByteArray last;
        {
            Statement ends = db.prepare(QStringLiteral("SELECT min(\"Date\"), max(\"Date\"), count(\"Date\") "
                                                       "FROM Inventory WHERE TransactionType = 'Order'"));
            ends.step();
            // Null means that no order line has a day. first then stays empty, the walk is
            // skipped, and the result is a valid set of columns with no lines.
            if (ends.columnType(0) != Statement::Type::Null) {
                // SQLite ranks numbers below texts and binary values above them, so a day of
                // another type shows up at one of the two ends.
                if (ends.columnType(0) != Statement::Type::Text ||
                    ends.columnType(1) != Statement::Type::Text)
                    throw Irregular(QStringLiteral("a day that is not written yyyy-MM-dd"));
                first = ends.columnUtf8(0).toByteArray();
                last = ends.columnUtf8(1).toByteArray();
                // count("Date") leaves out lines without a day, as the day tests of the query
                // below do, so the reserved room fits the lines read.
                const auto lines = size_t(ends.columnInt64(2));
                c.day.reserve(lines);
                c.qty.reserve(lines);
                c.amount.reserve(lines);
                c.kinds.reserve(lines);
                for (auto* ids : {&c.orderNo, &c.customer, &c.contact, &c.item, &c.group, &c.status})
                    ids->reserve(lines);
            }
        }
        if (!first.isEmpty()) {
            // Month by month: each part is a short read of its own, so a download's commit waits briefly.
            const QDate start = QDate::fromJulianDay(julianDay(first));
            const QDate end = QDate::fromJulianDay(julianDay(last));
            Statement part = db.prepare(QStringLiteral(
                "SELECT \"Date\", VchNo, FarmerName, ContactNo1, ItemName, ItemGroupName, Qty, BasicAmount,"
                " SubType FROM Inventory WHERE TransactionType = 'Order' AND \"Date\" >= ?1 AND \"Date\" < ?2"
                " ORDER BY \"Date\", rowid"));
            // These serve as column numbers, so their order must follow the SELECT list.
            enum { Date, VchNo, Customer, Contact, Item, Group, Qty, Amount, Status };
            QByteArray lower = first;
            QDate month(start.year(), start.month(), 1);
            QByteArray lastDayText;
            int32_t lastDay = 0;
            while (!lower.isEmpty()) {
                // month is moved on first, as it is the part's open upper end. For days 2024-01-15
                // to 2024-03-10 the parts end before 02-01, before 03-01, and at the last day's
                // text plus one byte, which sorts just after that day and so keeps it in.
                month = month.addMonths(1);
                // The last part runs to just past the latest day's text.
                const QByteArray upper =
                    month > end ? QByteArray(last + '\x01') : month.toString(Qt::ISODate).toLatin1();
                // SQLite takes new bindings only on a statement that has been reset.
                part.reset();
                part.bindText(1, lower.constData(), lower.size());
                part.bindText(2, upper.constData(), upper.size());
                while (part.step()) {
                    if (part.columnType(Date) != Statement::Type::Text)
                        throw Irregular(QStringLiteral("a day that is not written yyyy-MM-dd"));
                    const QByteArrayView dayText = part.columnUtf8(Date);
                    // Lines of one day follow each other, so the text is checked and converted
                    // once per day and not once per line.
                    if (lastDayText.isEmpty() || QByteArrayView(lastDayText) != dayText) {
                        lastDay = julianDay(dayText);
                        lastDayText = dayText.toByteArray();
                    }
                    // From here each column gets exactly one entry per line. A new column needs
                    // its push here too, or its indexes drift from the others.
                    c.day.push_back(lastDay);
                    c.orderNo.push_back(orderNos.id(part, VchNo));
                    c.customer.push_back(customers.id(part, Customer));
                    c.contact.push_back(contacts.id(part, Contact));
                    c.item.push_back(items.id(part, Item));
                    c.group.push_back(groups.id(part, Group));
                    c.status.push_back(statuses.id(part, Status));
                    double q = 0;
                    double a = 0;
                    const uint8_t qk = valueKind(part, Qty, q);
                    const uint8_t ak = valueKind(part, Amount, a);
                    c.qty.push_back(q);
                    c.amount.push_back(a);
                    // A whole quantity (1) and another kind of amount (2) pack to 1 | 2 << 2 = 9,
                    // which qtyKind() and amountKind() take apart again.
                    c.kinds.push_back(uint8_t(qk | (ak << 2)));
                    // Looks at stop every 4096 lines, so a long month can be broken off without a
                    // test on each line.
                    if ((c.day.size() & 0xfff) == 0 && stop.load())
                        return nullptr;
                }
                if (stop.load())
                    return nullptr;
                // The next part starts exactly where this one ended, so no line is skipped or read
                // twice. An empty lower ends the loop after the last part.
                lower = month > end ? QByteArray() : upper;
            }
        }
        // Another program's commit between the parts: these lines may mix two copies.
        if (dataVersion(db) != version)
            return nullptr;
    } catch (const Irregular& e) {
        if (irregular)
            *irregular = e.why();
        return nullptr;
    }
    // Has to come before the buyers are built, which read customers.fold.
    customers.finish();
    contacts.finish();
    items.finish();
    groups.finish();
    statuses.finish();
    c.orderNoCount = orderNos.count();
    std::unordered_map<uint64_t, uint32_t> buyerIds;
    c.buyer.reserve(c.lines());
    // No real pair of ids reaches all ones, so the first line does not match it and goes through
    // the lookup.
    uint64_t lastKey = ~uint64_t(0);
    uint32_t lastBuyer = 0;
    for (size_t i = 0; i < c.lines(); ++i) {
        // The name counts by its folded group but the contact by its exact spelling: "Ann" and
        // "ANN" with one contact are one buyer. Group 2 and contact 5 give 2 * 2^32 + 5 =
        // 8589934597.
        const uint64_t key = (uint64_t(c.customers.fold[c.customer[i]]) << 32) | c.contact[i];
        if (key != lastKey) {
            // The id offered is the current size of buyers, so a new key is pushed at the very
            // index it was given.
            const auto [found, added] = buyerIds.try_emplace(key, uint32_t(c.buyers.size()));
            if (added)
                c.buyers.push_back(key);
            lastKey = key;
            lastBuyer = found->second;
        }
        c.buyer.push_back(lastBuyer);
    }
    return columns;
}

} // namespace orvane
