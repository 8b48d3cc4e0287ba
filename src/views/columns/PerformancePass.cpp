/*
 * Works out a period's store performance, and that of the period before it, in one walk over the
 * lines from p.previousFrom to the last day. A line of the asked period first feeds its status's
 * sums, whether or not that status counts as sales. A line that does count then feeds the day
 * slots and period totals and, in the asked period, the group and item names. Distinct order
 * numbers are told by mark arrays indexed by order id. startPerformance() has to come before the
 * walk, which needs its day count, and finishPerformance() after it, on the filled sums.
 */
#include "PerformancePass.h"

#include "ColumnPasses.h"
#include "SalesColumns.h"
#include "views/PerformanceParts.h"

#include <QHash>
#include <unordered_set>

namespace orvane {

namespace {

// A name field's plain sums per folded name, the latest line's spelling shown.
class AmountsPerName {
public:
    // One slot per folded name, -1 while it has no sum, so add() finds a sum by index without
    // hashing a name.
    explicit AmountsPerName(const TextIds& texts) : m_texts(texts), m_slot(texts.foldCount, -1) {}

    // Must be called in line order, since the last spelling added is the one kept: 10 under
    // "Seeds", then 5 under "SEEDS", leave one sum of 15 shown as "SEEDS".
    void add(uint32_t id, double amount) {
        const uint32_t fold = m_texts.fold[id];
        if (m_slot[fold] < 0) {
            m_slot[fold] = int32_t(m_sums.size());
            m_sums.push_back({fold, id, 0});
        }
        Sum& sum = m_sums[size_t(m_slot[fold])];
        sum.amount += amount;
        sum.spelling = id;
    }

    std::vector<std::pair<QString, QString>> byAmount() const {
        std::vector<NameAmount> named;
        named.reserve(m_sums.size());
        for (const Sum& sum : m_sums) {
            const QByteArray& spelling = m_texts.spelling[sum.spelling];
            // Id 0 is the null name. It is passed on as a flag because an empty text has an
            // equally empty spelling under an id of its own.
            named.push_back({nameKey(sum.spelling == 0, spelling), spelling, sum.amount});
        }
        return rankedByAmount(named);
    }

private:
    struct Sum {
        uint32_t fold;
        uint32_t spelling;
        double amount;
    };
    const TextIds& m_texts;
    std::vector<int32_t> m_slot;
    std::vector<Sum> m_sums;
};

// The group of each status id as NOCASE holds texts equal: as long, and alike up to a zero byte both
// hold; a line without a status is the empty text.
std::vector<uint32_t> statusGroups(const TextIds& statuses, uint32_t& count) {
    QHash<QByteArray, uint32_t> byKey;
    std::vector<uint32_t> group(statuses.size(), 0);
    for (uint32_t id = 0; id < statuses.size(); ++id) {
        const QByteArray& text = statuses.spelling[id];
        QByteArray key;
        const qint64 size = text.size();
        // The length goes first, so "a\0x" and "A\0y" share a key, both being three bytes long,
        // while "a\0xy" gets another.
        key.append(reinterpret_cast<const char*>(&size), sizeof size);
        for (const char c : text) {
            key.append(c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c);
            if (c == 0)
                break;
        }
        // A known key keeps its number and a new one takes the next: null, "Done", "done", "Open"
        // become 0, 1, 1, 2.
        group[id] = *byKey.insert(key, byKey.value(key, uint32_t(byKey.size())));
    }
    count = uint32_t(byKey.size());
    return group;
}

} // namespace

StorePerformance performanceFromColumns(const SalesColumns& c, const QDate& from, const QDate& to,
                                        const NotSalesStatuses& notSales) {
    StorePerformance p;
    const qint64 dayCount = startPerformance(p, from, to);
    PerformanceSums sums;
    sums.amountPerDay.assign(size_t(2 * dayCount), 0.0);
    sums.billsPerDay.assign(size_t(2 * dayCount), 0);
    if (dayCount == 0) {
        finishPerformance(p, dayCount, sums);
        return p;
    }
    const std::vector<char> counted = countedStatuses(c, notSales);
    uint32_t statusGroupCount = 0;
    const std::vector<uint32_t> statusGroup = statusGroups(c.statuses, statusGroupCount);
    std::vector<StatusSum> statuses(statusGroupCount);
    std::vector<char> statusSeen(c.statuses.size(), 0);
    std::vector<char> groupSeen(statusGroupCount, 0);
    // Distinct order numbers: the day's, the period's, and each status's (marked with the first status
    // an order number shows; under another one it is kept apart).
    std::vector<uint32_t> dayMark(c.orderNoCount, 0);
    std::vector<uint8_t> periodMark(c.orderNoCount, 0);
    std::vector<uint32_t> statusMark(c.orderNoCount, 0);
    std::unordered_set<uint64_t> otherStatus;
    AmountsPerName groups(c.groups);
    AmountsPerName items(c.items);

    const auto [first, last] = c.range(p.previousFrom, to);
    const int32_t start = int32_t(p.previousFrom.toJulianDay());
    const int32_t rangeStart = int32_t(from.toJulianDay());
    for (size_t i = first; i < last; ++i) {
        const uint32_t status = c.status[i];
        const uint32_t order = c.orderNo[i];
        const uint8_t kinds = c.kinds[i];
        const bool hasAmount = SalesColumns::amountKind(kinds) != ValueKind::Missing;
        if (c.day[i] >= rangeStart) {
            const uint32_t g = statusGroup[status];
            statusSeen[status] = 1;
            groupSeen[g] = 1;
            if (hasAmount)
                statuses[g].sales.addNumber(SalesColumns::amountKind(kinds) == ValueKind::Whole, c.amount[i]);
            if (order != 0) {
                // The marks hold g + 1, as 0 means not seen yet. An order with lines in groups 1,
                // 2, 1, 2 marks group 1, enters the set for group 2, and then adds nothing more to
                // either.
                if (statusMark[order] == 0) {
                    statusMark[order] = g + 1;
                    ++statuses[g].orders;
                } else if (statusMark[order] != g + 1 &&
                           otherStatus.insert((uint64_t(g) << 32) | order).second) {
                    ++statuses[g].orders;
                }
            }
        }
        if (!counted[status])
            continue;
        const auto slot = size_t(c.day[i] - start);
        const double qty = SalesColumns::qtyKind(kinds) == ValueKind::Missing ? 0.0 : c.qty[i];
        const double amount = hasAmount ? c.amount[i] : 0.0;
        sums.amountPerDay[slot] += amount;
        const int period = slot < size_t(dayCount) ? 0 : 1;
        sums.amount[period] += amount;
        sums.qty[period] += qty;
        if (order != 0) {
            // Lines come in day order, so remembering the latest day is enough: an order on slots
            // 3, 3, 4 adds one bill to each of the two days.
            if (dayMark[order] != slot + 1) {
                dayMark[order] = uint32_t(slot + 1);
                ++sums.billsPerDay[slot];
            }
            if (periodMark[order] != period + 1) {
                periodMark[order] = uint8_t(period + 1);
                ++sums.bills[period];
            }
        }
        if (period == 1) {
            groups.add(c.group[i], amount);
            items.add(c.item[i], amount);
            sums.hasSales = true;
        }
    }

    // Of several spellings of a status, the first in binary order among the range's lines.
    std::vector<StatusSum> shown;
    // An empty text is a real spelling, so an empty sum.spelling cannot stand for "none yet"; this
    // flag does.
    std::vector<char> spelled(statusGroupCount, 0);
    for (uint32_t id = 0; id < c.statuses.size(); ++id) {
        if (!statusSeen[id])
            continue;
        StatusSum& sum = statuses[statusGroup[id]];
        const QByteArray& spelling = c.statuses.spelling[id];
        if (!spelled[statusGroup[id]] || spelling < sum.spelling) {
            spelled[statusGroup[id]] = 1;
            sum.spelling = spelling;
        }
    }
    for (uint32_t g = 0; g < statusGroupCount; ++g) {
        if (groupSeen[g])
            shown.push_back(statuses[g]);
    }
    sums.statuses = statusRows(shown, notSales);
    sums.groups = groups.byAmount();
    sums.items = items.byAmount();
    finishPerformance(p, dayCount, sums);
    return p;
}

} // namespace orvane
