/*
 * Answers sales questions by walking columns held in memory: sums per name or customer, bills in a
 * range, sums per day and last visits. Names, contacts, statuses and order numbers are ids with 0
 * for a missing value, so slots and seen marks are mostly plain vectors indexed by id.
 * countedStatuses() gives the flags by which the passes skip lines. groupsOf() sums a date range
 * into compact groups, and their texts are made only when results are written out. Day grouping
 * and last visits rely on the lines lying in day order.
 */
#include "ColumnPasses.h"

#include "platform/base/ValueText.h"
#include "views/NotSalesStatuses.h"

#include <QHash>
#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace orvane {

namespace {

// The ids returned here index the texts that textsOf() returns for the same field, so the two
// switches must change together.
const std::vector<uint32_t>& idsOf(const SalesColumns& c, NameField field) {
    switch (field) {
    case NameField::Customer:
        return c.customer;
    case NameField::Item:
        return c.item;
    case NameField::Group:
        break;
    }
    return c.group;
}

const TextIds& textsOf(const SalesColumns& c, NameField field) {
    switch (field) {
    case NameField::Customer:
        return c.customers;
    case NameField::Item:
        return c.items;
    case NameField::Group:
        break;
    }
    return c.groups;
}

QVariant textOrNull(const TextIds& texts, uint32_t id) {
    return id == 0 ? QVariant() : QVariant(QString::fromUtf8(texts.spelling[id]));
}

// A group's sums without its texts: a pass over a million lines touches tens of thousands of groups at
// random, and a compact group keeps more of them in the processor's cache.
struct Sums {
    EngineSum quantity;
    EngineSum amount;
    qint64 orderLines = 0;
    qint64 orders = 0;
};

// A missing quantity or amount is not added at all, so a group without any keeps a null sum
// instead of 0. orderLines counts lines that carry an order number, repeats included. As a
// template it fills a LineGroup as well as Sums.
template <typename S> inline void addLine(const SalesColumns& c, size_t i, S& sums) {
    const uint8_t k = c.kinds[i];
    if (SalesColumns::qtyKind(k) != ValueKind::Missing)
        sums.quantity.addNumber(SalesColumns::qtyKind(k) == ValueKind::Whole, c.qty[i]);
    if (SalesColumns::amountKind(k) != ValueKind::Missing)
        sums.amount.addNumber(SalesColumns::amountKind(k) == ValueKind::Whole, c.amount[i]);
    if (c.orderNo[i] != 0)
        ++sums.orderLines;
}

struct Group {
    uint32_t fold = 0;
    uint32_t contact = 0;
    uint32_t spelling = 0; // the latest line's
    Sums sums;
};

} // namespace

// Only A to Z are folded and bytes compare unsigned, so letters outside ASCII keep their case and
// sort after ASCII. When the common part is equal the lengths decide: "Milk" against "milkshake"
// matches four bytes, then 4 < 9 gives -1.
int compareNoCase(QByteArrayView a, QByteArrayView b) {
    const auto fold = [](char ch) { return uchar(ch >= 'A' && ch <= 'Z' ? ch - 'A' + 'a' : ch); };
    const qsizetype common = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < common; ++i) {
        const uchar x = fold(a[i]);
        const uchar y = fold(b[i]);
        if (x != y)
            return x < y ? -1 : 1;
        // A zero byte in both texts at the same place ends the byte comparison; after it only the
        // lengths still count.
        if (x == 0)
            break;
    }
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

// Returns one flag per status id. Id 0, a line without a status, is not tested and stays counted.
// The flags fit only the columns they were made from, since the passes index them by status id
// without a bounds check.
std::vector<char> countedStatuses(const SalesColumns& c, const NotSalesStatuses& notSales) {
    std::vector<QByteArray> marked;
    for (const QVariant& status : notSales.parameters())
        marked.push_back(status.toString().toUtf8());
    std::vector<char> counted(c.statuses.size(), 1);
    for (uint32_t id = 1; id < c.statuses.size(); ++id) {
        const QByteArray& status = c.statuses.spelling[id];
        counted[id] = std::none_of(marked.begin(), marked.end(),
                                   [&](const QByteArray& m) { return compareNoCase(status, m) == 0; });
    }
    return counted;
}

namespace {

// The range's counted lines summed per group, in the engine's GROUP BY order (see groupOrderLines()).
std::vector<Group> groupsOf(const SalesColumns& c, NameField field, GroupContact byContact, const QDate& from,
                            const QDate& to, const std::vector<char>& counted) {
    const auto [first, last] = c.range(from, to);
    const std::vector<uint32_t>& names = idsOf(c, field);
    const TextIds& texts = textsOf(c, field);
    std::vector<Group> groups;
    if (byContact == GroupContact::No) {
        // Maps a name's fold id to its place in groups, -1 until first met, so all spellings of
        // one fold share a group.
        std::vector<int32_t> slot(texts.foldCount, -1);
        for (size_t i = first; i < last; ++i) {
            if (!counted[c.status[i]])
                continue;
            const uint32_t fold = texts.fold[names[i]];
            if (slot[fold] < 0) {
                slot[fold] = int32_t(groups.size());
                groups.push_back({fold, 0, 0, {}});
            }
            Group& group = groups[size_t(slot[fold])];
            group.spelling = names[i];
            addLine(c, i, group.sums);
        }
    } else {
        // A customer is a name and a contact number; the orders are the distinct order numbers. An
        // order number first seen under one customer is marked there; under any other it is kept apart.
        std::vector<int32_t> slot(c.buyers.size(), -1);
        // Holds the group's index plus 1, as 0 means not seen yet. Order 7 under group 0 stores 1
        // and counts; under group 2, 1 differs from 3, so the pair goes into elsewhere and counts
        // there once. Further lines of either customer add nothing.
        std::vector<uint32_t> firstCustomer(c.orderNoCount, 0);
        std::unordered_set<uint64_t> elsewhere;
        for (size_t i = first; i < last; ++i) {
            if (!counted[c.status[i]])
                continue;
            const uint32_t buyer = c.buyer[i];
            if (slot[buyer] < 0) {
                slot[buyer] = int32_t(groups.size());
                // A buyer packs the name's fold id in the high 32 bits and the contact id in the
                // low 32: 0x0000000300000005 is fold 3 with contact 5.
                groups.push_back({uint32_t(c.buyers[buyer] >> 32), uint32_t(c.buyers[buyer]), 0, {}});
            }
            const auto lastGroup = uint32_t(slot[buyer]);
            // Taken only after the push_back above, which may move the groups and leave an earlier
            // reference dangling.
            Group& group = groups[lastGroup];
            group.spelling = names[i];
            addLine(c, i, group.sums);
            const uint32_t order = c.orderNo[i];
            if (order == 0)
                continue;
            if (firstCustomer[order] == 0) {
                firstCustomer[order] = lastGroup + 1;
                ++group.sums.orders;
            } else if (firstCustomer[order] != lastGroup + 1 &&
                       elsewhere.insert((uint64_t(lastGroup) << 32) | order).second) {
                ++group.sums.orders;
            }
        }
    }
    // Until here the groups stand in order of first appearance. The ranks, not the ids, carry the
    // text order; contacts matter only between groups of one name.
    std::sort(groups.begin(), groups.end(), [&](const Group& a, const Group& b) {
        if (a.fold != b.fold)
            return texts.foldRank[a.fold] < texts.foldRank[b.fold];
        return c.contacts.byteRank[a.contact] < c.contacts.byteRank[b.contact];
    });
    return groups;
}

// The customers of the range ranked as rankByAmount() ranks them, kept as ids and sums: twenty thousand
// customers are sorted and written out without a text or a variant each on the way.
std::vector<Group> rankedCustomers(const SalesColumns& c, const QDate& from, const QDate& to,
                                   const std::vector<char>& counted) {
    std::vector<Group> customers = groupsOf(c, NameField::Customer, GroupContact::Yes, from, to, counted);
    // The sort must be stable: customers with equal amounts, or with none, keep the name and
    // contact order of groupsOf().
    std::stable_sort(customers.begin(), customers.end(), [](const Group& a, const Group& b) {
        if (a.sums.amount.isNull() || b.sums.amount.isNull())
            return !a.sums.amount.isNull() && b.sums.amount.isNull();
        return a.sums.amount.number() > b.sums.amount.number();
    });
    return customers;
}

QString spellingText(const TextIds& texts, uint32_t id) {
    return id == 0 ? QString() : QString::fromUtf8(texts.spelling[id]);
}

// quantityText() of a sum, the few small whole numbers that most rows repeat written once each.
class QuantityTexts {
public:
    QString of(const EngineSum& sum) {
        if (sum.isNull())
            return QStringLiteral("0");
        const QVariant value = sum.value();
        if (value.typeId() != QMetaType::LongLong)
            return quantityText(value);
        return ofWhole(value.toLongLong());
    }
    QString ofWhole(qint64 whole) {
        // Only 0 to 4095 have a slot; a negative number cast to size_t would index far outside the
        // vector.
        if (whole < 0 || whole >= qint64(kKept))
            return quantityText(QVariant(qlonglong(whole)));
        QString& text = m_texts[size_t(whole)];
        if (text.isNull())
            text = quantityText(QVariant(qlonglong(whole)));
        return text;
    }

private:
    static constexpr size_t kKept = 4096;
    std::vector<QString> m_texts = std::vector<QString>(kKept);
};

} // namespace

// The orders figure is filled only when grouping by contact; by name alone it stays 0, while
// orderLines is filled either way.
QList<LineGroup> groupColumnLines(const SalesColumns& c, NameField field, GroupContact byContact,
                                  const QDate& from, const QDate& to, const std::vector<char>& counted) {
    std::vector<Group> groups = groupsOf(c, field, byContact, from, to, counted);
    const TextIds& texts = textsOf(c, field);
    QList<LineGroup> result;
    result.reserve(qsizetype(groups.size()));
    for (const Group& group : groups) {
        LineGroup line;
        line.name = textOrNull(texts, group.spelling);
        if (byContact == GroupContact::Yes)
            line.contact = textOrNull(c.contacts, group.contact);
        line.quantity = group.sums.quantity;
        line.amount = group.sums.amount;
        line.orderLines = group.sums.orderLines;
        line.orders = group.sums.orders;
        result.append(std::move(line));
    }
    return result;
}

// Customers are grouped by name and contact though only the name is shown, so one name with two
// contact numbers gives two rows.
GridRows customerSumsColumnRows(const SalesColumns& c, const QDate& from, const QDate& to,
                                const std::vector<char>& counted) {
    const std::vector<Group> customers = rankedCustomers(c, from, to, counted);
    QuantityTexts quantities;
    GridRows rows;
    rows.reserve(qsizetype(customers.size()));
    rows.exact.reserve(qsizetype(customers.size()));
    for (const Group& customer : customers)
        rows.appendRow({spellingText(c.customers, customer.spelling), quantities.of(customer.sums.quantity),
                        amountText(customer.sums.amount.value())},
                       {qQNaN(), customer.sums.quantity.number(), customer.sums.amount.number()});
    return rows;
}

qint64 countBills(const SalesColumns& c, const QDate& from, const QDate& to,
                  const std::vector<char>& counted) {
    const auto [first, last] = c.range(from, to);
    std::vector<char> seen(c.orderNoCount, 0);
    qint64 bills = 0;
    for (size_t i = first; i < last; ++i) {
        const uint32_t order = c.orderNo[i];
        // The status is tested before the order is marked, so a line that does not count leaves
        // the number free for a later counted line. An order number found on two days is one bill
        // here, but one on each day in dateWiseColumnRows().
        if (order != 0 && counted[c.status[i]] && !seen[order]) {
            seen[order] = 1;
            ++bills;
        }
    }
    return bills;
}

GridRows dateWiseColumnRows(const SalesColumns& c, const QDate& from, const QDate& to,
                            const std::vector<char>& counted) {
    const auto [first, last] = c.range(from, to);
    // Holds the number of the last day that counted the order, so nothing is cleared between days;
    // day numbers start at 1, leaving 0 for never. Order 5 twice on day 1 and once on day 2: 0
    // differs from 1, a bill; 1 equals 1, none; 1 differs from 2, a bill again.
    std::vector<uint32_t> seenOn(c.orderNoCount, 0);
    GridRows rows;
    size_t i = first;
    uint32_t dayNumber = 0;
    while (i < last) {
        const int32_t day = c.day[i];
        ++dayNumber;
        LineGroup sums;
        qint64 bills = 0;
        bool any = false;
        // Relies on a day's lines lying together; a day split into two runs would give two rows.
        for (; i < last && c.day[i] == day; ++i) {
            if (!counted[c.status[i]])
                continue;
            any = true;
            addLine(c, i, sums);
            const uint32_t order = c.orderNo[i];
            if (order != 0 && seenOn[order] != dayNumber) {
                seenOn[order] = dayNumber;
                ++bills;
            }
        }
        // A day whose lines all have uncounted statuses gets no row, rather than a row of zeros.
        if (!any)
            continue;
        const QVariant qty = sums.quantity.value();
        const QVariant amount = sums.amount.value();
        rows.appendRow({gridDateText(QDate::fromJulianDay(day)), quantityText(QVariant(qlonglong(bills))),
                        quantityText(qty), amountText(amount)},
                       {qQNaN(), qQNaN(), valueAsNumber(qty), valueAsNumber(amount)});
    }
    return rows;
}

GridRows topCustomersColumnRows(const SalesColumns& c, const QDate& from, const QDate& to, const QDate& today,
                                const std::vector<char>& counted) {
    const std::vector<Group> customers = rankedCustomers(c, from, to, counted);
    // The latest counted order day of each contact number over the whole copy (lines come in day order).
    std::vector<int32_t> lastDay(c.contacts.size(), 0);
    // Kept beside lastDay because 0 is itself a Julian day number and cannot mark a contact
    // without a visit.
    std::vector<char> visited(c.contacts.size(), 0);
    for (size_t i = 0; i < c.lines(); ++i) {
        if (counted[c.status[i]]) {
            lastDay[c.contact[i]] = c.day[i];
            visited[c.contact[i]] = 1;
        }
    }
    // A customer without a contact number is looked up by the empty text.
    uint32_t emptyContact = 0;
    // If no stored contact is the empty text, the id stays 0 and customers without a contact
    // number keep both visit cells empty.
    for (uint32_t id = 1; id < c.contacts.size() && emptyContact == 0; ++id)
        if (c.contacts.spelling[id].isEmpty())
            emptyContact = id;
    std::unordered_map<int32_t, std::pair<QString, QString>> visitTexts;
    QuantityTexts quantities;
    GridRows rows;
    rows.reserve(qsizetype(customers.size()));
    rows.exact.reserve(qsizetype(customers.size()));
    for (const Group& customer : customers) {
        QStringList row{spellingText(c.customers, customer.spelling),
                        spellingText(c.contacts, customer.contact),
                        quantities.ofWhole(customer.sums.orders),
                        quantities.of(customer.sums.quantity),
                        amountText(customer.sums.amount.value()),
                        QString(),
                        QString()};
        const uint32_t contact = customer.contact == 0 ? emptyContact : customer.contact;
        if (contact != 0 && visited[contact]) {
            // Customers share a few hundred last days: each day's two texts are made once.
            auto [texts, added] = visitTexts.try_emplace(lastDay[contact]);
            if (added) {
                const QDate last = QDate::fromJulianDay(lastDay[contact]);
                // The last day may lie outside the range; one later than today gives a negative
                // number of days.
                texts->second = {gridDateText(last), numberToText(double(last.daysTo(today)))};
            }
            row[5] = texts->second.first;
            row[6] = texts->second.second;
        }
        // Five numbers stand beside seven cells: columnSum() reads the two visit cells from their
        // texts.
        rows.appendRow(
            row, {qQNaN(), qQNaN(), qQNaN(), customer.sums.quantity.number(), customer.sums.amount.number()});
    }
    return rows;
}

} // namespace orvane
