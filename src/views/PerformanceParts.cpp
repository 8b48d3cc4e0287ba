/*
 * Turns summed order lines into the texts and numbers of the performance panel. startPerformance()
 * comes first: it sets the range and the equally long period before it, and returns the day count
 * by which the caller sizes the per-day sums. The caller fills a PerformanceSums, using
 * rankedByAmount() and statusRows() for its lists, and finishPerformance() makes the points and
 * figures from it. Most numbers are read back from their formatted text, so that charts, ranking
 * and changes agree with what is displayed.
 */
#include "PerformanceParts.h"

#include "NotSalesStatuses.h"
#include "columns/ColumnPasses.h"
#include "platform/base/ValueText.h"

#include <algorithm>
#include <string_view>

namespace orvane {

namespace {

PerformancePoint point(const QString& label, const QString& text) {
    return {label, text, textToNumber(text)};
}

PerformanceFigure figure(const QString& text, const QString& previousText) {
    PerformanceFigure f{text, textToNumber(text), previousText, textToNumber(previousText), QString()};
    // The change is worked out from the displayed amounts: 250.00 after 200.00 gives "+25.0 %".
    f.changeText = StorePerformanceView::changeText(f.value, f.previous);
    return f;
}

int compareBytes(QByteArrayView a, QByteArrayView b) {
    const int c =
        std::string_view(a.data(), size_t(a.size())).compare(std::string_view(b.data(), size_t(b.size())));
    // string_view compares chars as unsigned bytes, and a text that is the beginning of another
    // comes first.
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

} // namespace

// The leading byte keeps a missing name ("\0") apart from an empty one ("\1") and sorts it first;
// "Rice" becomes "\1rice". Only ASCII letters fold, so the bytes of other UTF-8 characters stay
// intact.
QByteArray nameKey(bool missing, QByteArrayView name) {
    QByteArray key(name.size() + 1, '\0');
    key[0] = missing ? '\0' : '\1';
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char c = name[i];
        key[i + 1] = c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
    }
    return key;
}

// Ranks by the amount as shown: 10.001 and 10.004 both read 10.00, so they tie and the key
// decides. Distinct keys leave no ties, which is why an unstable sort will do. The entries of
// shown point into named, which must not change size meanwhile.
std::vector<std::pair<QString, QString>> rankedByAmount(std::vector<NameAmount>& named) {
    struct Shown {
        const NameAmount* name;
        QString text;
        double value;
    };
    std::vector<Shown> shown;
    shown.reserve(named.size());
    for (const NameAmount& n : named) {
        const QString text = amountText(n.amount);
        shown.push_back({&n, text, textToNumber(text)});
    }
    std::sort(shown.begin(), shown.end(), [](const Shown& a, const Shown& b) {
        if (a.value != b.value)
            return a.value > b.value;
        return a.name->key < b.name->key;
    });
    std::vector<std::pair<QString, QString>> out;
    out.reserve(shown.size());
    for (const Shown& s : shown)
        out.emplace_back(QString::fromUtf8(s.name->spelling), s.text);
    return out;
}

GridRows statusRows(std::vector<StatusSum>& statuses, const NotSalesStatuses& notSales) {
    std::vector<StatusSum*> sorted;
    sorted.reserve(statuses.size());
    for (StatusSum& status : statuses)
        sorted.push_back(&status);
    // Texts first, without regard to case; the engine orders blobs after texts, by their bytes.
    std::sort(sorted.begin(), sorted.end(), [](const StatusSum* a, const StatusSum* b) {
        // When just one of the two is a blob, a goes first exactly if b is the blob.
        if (a->blob != b->blob)
            return b->blob;
        return (a->blob ? compareBytes(a->spelling, b->spelling) : compareNoCase(a->spelling, b->spelling)) <
               0;
    });
    GridRows out;
    for (const StatusSum* group : sorted) {
        QString status = QString::fromUtf8(group->spelling);
        // Tested before the marked statuses, so a line without a status gets its own label and not
        // the suffix.
        if (status.isEmpty())
            status = QString::fromUtf16(StorePerformanceView::noStatusText);
        else if (notSales.contains(status))
            status += QString::fromUtf16(StorePerformanceView::notCountedSuffix);
        const QVariant sales = group->sales.value();
        out.appendRow({status, quantityText(QVariant(qlonglong(group->orders))), amountText(sales)},
                      {qQNaN(), qQNaN(), valueAsNumber(sales)});
    }
    return out;
}

qint64 startPerformance(StorePerformance& p, const QDate& from, const QDate& to) {
    p.from = from;
    p.to = to;
    // Both ends count: from the 11th to the 20th is 10 days, and the period before runs from the
    // 1st to the 10th. An invalid or reversed range gives 0, which leaves previousTo before
    // previousFrom.
    const qint64 dayCount = from.isValid() && to.isValid() && from <= to ? from.daysTo(to) + 1 : 0;
    p.previousTo = from.addDays(-1);
    p.previousFrom = from.addDays(-dayCount);
    return dayCount;
}

// Expects p as startPerformance() left it, the day count it returned, and 2 * dayCount entries in
// both per-day lists. With 10 days, entry 0 is the first day of the previous period and entry 10
// the first of the range.
void finishPerformance(StorePerformance& p, qint64 dayCount, const PerformanceSums& sums) {
    using View = StorePerformanceView;
    const QDate& from = p.from;
    const std::vector<double>& amountPerDay = sums.amountPerDay;
    const std::vector<qint64>& billsPerDay = sums.billsPerDay;
    static const char* const weekdays[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    qint64 billsPerWeekday[7] = {};
    for (qint64 i = 0; i < dayCount; ++i) {
        const QDate day = from.addDays(i);
        p.days.append(day);
        p.salesPerDay.append(point(gridDateText(day), amountText(amountPerDay[size_t(dayCount + i)])));
        p.previousSalesPerDay.append(
            point(gridDateText(p.previousFrom.addDays(i)), amountText(amountPerDay[size_t(i)])));
        // dayOfWeek() runs from 1 for Monday to 7. These are sums of daily counts, so a bill with
        // lines on two days adds to both, unlike the period's own count in sums.bills.
        billsPerWeekday[day.dayOfWeek() - 1] += billsPerDay[size_t(dayCount + i)];
    }
    if (dayCount > 0) {
        for (int d = 0; d < 7; ++d)
            p.billsPerWeekday.append(
                point(QString::fromLatin1(weekdays[d]), numberToText(double(billsPerWeekday[d]))));
    }

    // Relies on the groups arriving ranked. Those past shownGroups are added up from their shown
    // amounts into one "Others" point, which is left out when nothing remains for it.
    const auto& groupRows = sums.groups;
    double others = 0;
    for (size_t i = 0; i < groupRows.size(); ++i) {
        if (i < size_t(View::shownGroups))
            p.salesByGroup.append(point(groupRows[i].first, groupRows[i].second));
        else
            others += textToNumber(groupRows[i].second);
    }
    if (groupRows.size() > size_t(View::shownGroups))
        p.salesByGroup.append(point(QStringLiteral("Others"), amountText(others)));
    const auto& itemRows = sums.items;
    for (size_t i = 0; i < itemRows.size() && i < size_t(View::shownItems); ++i)
        p.topItems.append(point(itemRows[i].first, itemRows[i].second));

    const qint64 bills = sums.bills[1];
    const qint64 previousBills = sums.bills[0];
    p.totalSales = figure(amountText(sums.amount[1]), amountText(sums.amount[0]));
    p.bills = figure(numberToText(double(bills)), numberToText(double(previousBills)));
    // A period without bills shows 0.00 instead of dividing by zero. The average divides the
    // displayed total, so totalSales has to be set before it: 100.00 over 3 bills gives 33.33.
    const auto average = [](double sales, qint64 count) {
        return count > 0 ? amountText(sales / double(count)) : QStringLiteral("0.00");
    };
    p.averageBill = figure(average(p.totalSales.value, bills), average(p.totalSales.previous, previousBills));
    p.itemsSold = figure(numberToText(sums.qty[1]), numberToText(sums.qty[0]));
    p.salesByStatus = sums.statuses;
    p.hasSales = sums.hasSales;
}

} // namespace orvane
