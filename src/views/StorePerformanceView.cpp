#include "StorePerformanceView.h"

#include "LineGroups.h"
#include "NotSalesStatuses.h"
#include "PerformanceParts.h"
#include "columns/ColumnPasses.h"
#include "columns/PerformancePass.h"
#include "platform/base/ValueText.h"
#include "platform/db/Database.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <string_view>
#include <vector>

namespace orvane {

namespace {

// Order numbers as the engine's Count(DISTINCT) tells them apart: numbers by value (5 and 5.0 are one),
// texts by their bytes and apart from numbers.
class DistinctBills {
public:
    void add(const Statement& row, int column) {
        // An order's lines mostly follow each other: a repeat of the last value adds nothing new.
        switch (row.columnType(column)) {
        case Statement::Type::Integer:
        case Statement::Type::Real: {
            const double number = row.columnDouble(column);
            if (m_numbers.empty() || m_numbers.back() != number)
                m_numbers.push_back(number);
            break;
        }
        case Statement::Type::Text:
        case Statement::Type::Blob: {
            const QByteArrayView text = row.columnUtf8(column);
            if (!m_hasLastText || QByteArrayView(m_lastText) != text) {
                m_lastText = text.toByteArray();
                m_hasLastText = true;
                m_texts.insert(m_lastText);
            }
            break;
        }
        case Statement::Type::Null:
            break;
        }
    }
    qint64 count() {
        std::sort(m_numbers.begin(), m_numbers.end());
        m_numbers.erase(std::unique(m_numbers.begin(), m_numbers.end()), m_numbers.end());
        return qint64(m_numbers.size()) + m_texts.size();
    }
    void clear() {
        m_numbers.clear();
        m_texts.clear();
        m_hasLastText = false;
    }

private:
    std::vector<double> m_numbers;
    QSet<QByteArray> m_texts;
    QByteArray m_lastText;
    bool m_hasLastText = false;
};

// A name field's sums per name, grouped as the engine's NOCASE collation groups: ASCII letters folded,
// every other byte as it is; an empty value (null) is a group of its own, apart from the empty text.
class SumsPerName {
public:
    struct Sum {
        QByteArray key;
        QByteArray spelling;
        double qty = 0;
        double amount = 0;
    };

    void add(const Statement& row, int nameColumn, double qty, double amount) {
        const bool null = row.columnType(nameColumn) == Statement::Type::Null;
        const QByteArrayView name = null ? QByteArrayView() : row.columnUtf8(nameColumn);
        m_key.resize(name.size() + 1);
        m_key[0] = null ? '\0' : '\1';
        for (qsizetype i = 0; i < name.size(); ++i) {
            const char c = name[i];
            m_key[i + 1] = c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
        }
        auto found = m_index.constFind(m_key);
        if (found == m_index.constEnd()) {
            found = m_index.insert(m_key, m_sums.size());
            m_sums.push_back({m_key, name.toByteArray(), 0, 0});
        }
        Sum& sum = m_sums[*found];
        sum.qty += qty;
        sum.amount += amount;
        // The engine's grouped row shows the last line's spelling of the name.
        if (QByteArrayView(sum.spelling) != name)
            sum.spelling = name.toByteArray();
    }

    std::vector<std::pair<QString, QString>> byAmount() const {
        std::vector<NameAmount> named;
        named.reserve(m_sums.size());
        for (const Sum& sum : m_sums)
            named.push_back({sum.key, sum.spelling, sum.amount});
        return rankedByAmount(named);
    }

private:
    QByteArray m_key;
    QHash<QByteArray, qsizetype> m_index;
    std::vector<Sum> m_sums;
};

int compareBytes(QByteArrayView a, QByteArrayView b) {
    const int c =
        std::string_view(a.data(), size_t(a.size())).compare(std::string_view(b.data(), size_t(b.size())));
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// The range's order lines per status, as the engine gives
//   SELECT Min(IfNull(SubType, '')) AS s, Count(DISTINCT VchNo), Sum(BasicAmount) FROM Inventory ...
//   GROUP BY IfNull(SubType, '') COLLATE NOCASE ORDER BY s COLLATE NOCASE
// summed in the walk that makes the other figures, so that the range is read once. Statuses group as My
// Orders groups them, without regard to case; of several spellings the first in binary order is shown
// (NotSalesStatuses::present lists the same one). Lines without a status (none sent, or blank) are one
// row, named so. It also tells, for every line of the walk, whether its status counts as sales, exactly
// as NotSalesStatuses::condition() tells the engine.
class SumsPerStatus {
public:
    explicit SumsPerStatus(const NotSalesStatuses& notSales) {
        for (const QVariant& status : notSales.parameters())
            m_notSales.push_back(status.toString().toUtf8());
    }

    // Reads the line's status; true when the line counts as sales. A line without a status always does:
    // the condition lets null through, and the marked statuses are never empty.
    bool readCounted(const Statement& row, int column) {
        const Statement::Type type = row.columnType(column);
        const QByteArrayView status =
            type == Statement::Type::Null ? QByteArrayView("") : row.columnUtf8(column);
        const bool blob = type == Statement::Type::Blob;
        if (m_hasLast && blob == m_lastBlob && QByteArrayView(m_last) == status)
            return m_lastCounted;
        m_hasLast = true;
        m_last = status.toByteArray();
        m_lastBlob = blob;
        m_lastGroup = -1;
        // A blob never equals a text, so no marked status names it.
        m_lastCounted = type == Statement::Type::Null || blob ||
                        std::none_of(m_notSales.begin(), m_notSales.end(), [&](const QByteArray& marked) {
                            return compareNoCase(status, marked) == 0;
                        });
        return m_lastCounted;
    }

    // Adds the line whose status readCounted() read last.
    void add(const Statement& row, int orderColumn, int amountColumn) {
        if (m_lastGroup < 0)
            m_lastGroup = groupOfLast();
        Group& group = m_groups[size_t(m_lastGroup)];
        group.orders.add(row, orderColumn);
        group.sales.add(row, amountColumn);
    }

    GridRows rows(const NotSalesStatuses& notSales) {
        std::vector<StatusSum> sums;
        sums.reserve(m_groups.size());
        for (Group& group : m_groups)
            sums.push_back({group.blob, group.spelling, group.orders.count(), group.sales});
        return statusRows(sums, notSales);
    }

private:
    struct Group {
        bool blob = false;
        QByteArray spelling; // the first in binary order, as Min() picks it
        DistinctBills orders;
        EngineSum sales;
    };

    // The group of the last status read: texts equal under NOCASE are one (a line without a status is the
    // empty text), a blob is a group of its own bytes.
    qsizetype groupOfLast() {
        m_key.clear();
        if (m_lastBlob) {
            m_key.append('b');
            m_key.append(m_last);
        } else {
            // NOCASE holds two texts equal when they are as long and alike up to a zero byte both hold.
            m_key.append('t');
            const qint64 size = m_last.size();
            m_key.append(reinterpret_cast<const char*>(&size), sizeof size);
            for (const char c : std::as_const(m_last)) {
                m_key.append(c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c);
                if (c == 0)
                    break;
            }
        }
        const auto found = m_index.constFind(m_key);
        if (found != m_index.constEnd()) {
            Group& group = m_groups[size_t(*found)];
            if (compareBytes(m_last, group.spelling) < 0)
                group.spelling = m_last;
            return *found;
        }
        m_groups.push_back({m_lastBlob, m_last, {}, {}});
        return *m_index.insert(m_key, qsizetype(m_groups.size() - 1));
    }

    std::vector<QByteArray> m_notSales;
    std::vector<Group> m_groups;
    QHash<QByteArray, qsizetype> m_index;
    QByteArray m_key;
    bool m_hasLast = false;
    bool m_lastBlob = false;
    bool m_lastCounted = true;
    QByteArray m_last;
    qsizetype m_lastGroup = -1;
};

struct PeriodSums {
    double amount = 0;
    double qty = 0;
    DistinctBills bills;
};

// A number column's value as the engine's Sum() adds it: null adds nothing.
double addend(const Statement& row, int column) {
    return row.columnType(column) == Statement::Type::Null ? 0.0 : row.columnDouble(column);
}

QDate dayOf(QByteArrayView text) {
    return toDate(QVariant(QString::fromUtf8(text)));
}

} // namespace

QString StorePerformanceView::changeText(double current, double previous) {
    if (previous == 0)
        return QStringLiteral("—");
    const double tenths = std::round((current - previous) * 1000.0 / std::abs(previous));
    if (tenths == 0)
        return QStringLiteral("0.0 %");
    const QString number = QString::number(std::abs(tenths) / 10.0, 'f', 1);
    return (tenths > 0 ? QStringLiteral("+") : QStringLiteral("-")) + number + QStringLiteral(" %");
}

StorePerformance StorePerformanceView::compute(const QDate& from, const QDate& to) {
    // The figures, the charts and the sales by status see one state of the file.
    const ReadTransaction reading(m_db);
    const NotSalesStatuses notSales = NotSalesStatuses::load(m_db);
    if (m_columns)
        return performanceFromColumns(*m_columns, from, to, notSales);
    StorePerformance p;
    const qint64 dayCount = startPerformance(p, from, to);

    std::vector<double> amountPerDay(size_t(2 * dayCount), 0.0);
    std::vector<qint64> billsPerDay(size_t(2 * dayCount), 0);
    PeriodSums current;
    PeriodSums previous;
    SumsPerName groups;
    SumsPerName items;

    SumsPerStatus statuses(notSales);

    if (dayCount > 0) {
        // One walk of the (type, day) index over both periods, in day order, instead of one grouped
        // statement per chart: each grouping is summed here in the order the engine would add the lines.
        // The walk reads the lines of every status, for the sales by status; a line whose status is not
        // counted as sales goes into that table alone.
        Statement rows = m_db.prepare(QStringLiteral(
            "SELECT \"Date\", VchNo, ItemName, ItemGroupName, Qty, BasicAmount, SubType FROM Inventory"
            " WHERE \"Date\" BETWEEN ?1 AND ?2 AND TransactionType = 'Order' ORDER BY \"Date\""));
        rows.bindAll({p.previousFrom, to});
        enum { Date, VchNo, Item, Group, Qty, Amount, Status };
        // The sales by status cover the range alone, by the same comparison of the stored text as the
        // walk's BETWEEN, so that a stored value that is no plain day counts where the engine counts it.
        const QByteArray fromText = from.toString(Qt::ISODate).toUtf8();
        QByteArray dayText;
        qint64 slot = -1; // the day's place: previous period's days first, then the range's
        DistinctBills dayBills;
        const auto closeDay = [&] {
            if (slot >= 0)
                billsPerDay[size_t(slot)] = dayBills.count();
            dayBills.clear();
        };
        while (rows.step()) {
            const QByteArrayView text = rows.columnUtf8(Date);
            const bool counted = statuses.readCounted(rows, Status);
            if (compareBytes(text, fromText) >= 0)
                statuses.add(rows, VchNo, Amount);
            if (!counted)
                continue;
            if (slot < 0 || text != dayText) {
                closeDay();
                dayText = text.toByteArray();
                slot = p.previousFrom.daysTo(dayOf(text));
            }
            // A stored value that is no day of the walked range (it still passed the text comparison).
            if (slot < 0 || slot >= 2 * dayCount) {
                slot = -1;
                continue;
            }
            const double qty = addend(rows, Qty);
            const double amount = addend(rows, Amount);
            amountPerDay[size_t(slot)] += amount;
            dayBills.add(rows, VchNo);
            PeriodSums& period = slot < dayCount ? previous : current;
            period.amount += amount;
            period.qty += qty;
            period.bills.add(rows, VchNo);
            if (slot >= dayCount) {
                groups.add(rows, Group, qty, amount);
                items.add(rows, Item, qty, amount);
                p.hasSales = true;
            }
        }
        closeDay();
    }

    PerformanceSums sums;
    sums.amountPerDay = std::move(amountPerDay);
    sums.billsPerDay = std::move(billsPerDay);
    sums.amount[0] = previous.amount;
    sums.amount[1] = current.amount;
    sums.qty[0] = previous.qty;
    sums.qty[1] = current.qty;
    sums.bills[0] = previous.bills.count();
    sums.bills[1] = current.bills.count();
    sums.groups = groups.byAmount();
    sums.items = items.byAmount();
    if (dayCount > 0)
        sums.statuses = statuses.rows(notSales);
    sums.hasSales = p.hasSales;
    finishPerformance(p, dayCount, sums);
    return p;
}

} // namespace orvane
