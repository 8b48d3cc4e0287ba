/*
 * Turns daily sales into at most 62 points where day, week or month allows it, with years as the
 * last resort. A period is a run of neighbouring days with the same key, so the days must come in
 * date order. The previous series is cut at the same indexes as the current one, not at its own
 * calendar borders.
 */
#include "SalesPeriods.h"

#include "platform/base/ValueText.h"

#include <cmath>

namespace orvane {

namespace {

// Days of one period share a key; the next period starts where the key changes.
qint64 periodKey(const QDate& day, SalesPeriods::Unit unit) {
    switch (unit) {
    case SalesPeriods::Unit::Day:
        return day.toJulianDay();
    case SalesPeriods::Unit::Week:
        // Goes back to the week's Monday: a Wednesday is day 3, so 1 - 3 moves two days back.
        return day.addDays(1 - day.dayOfWeek()).toJulianDay();
    case SalesPeriods::Unit::Month:
        // Months count on across years: December 2023 gives 24287 and January 2024 gives 24288.
        return qint64(day.year()) * 12 + day.month() - 1;
    case SalesPeriods::Unit::Year:
        return day.year();
    }
    return 0;
}

qsizetype countPeriods(const QList<QDate>& days, SalesPeriods::Unit unit) {
    if (days.isEmpty())
        return 0;
    qsizetype count = 1;
    for (qsizetype i = 1; i < days.size(); ++i)
        if (periodKey(days.at(i), unit) != periodKey(days.at(i - 1), unit))
            ++count;
    return count;
}

QString daysText(const QDate& first, const QDate& last) {
    return first == last ? gridDateText(first)
                         : gridDateText(first) + QStringLiteral(" to ") + gridDateText(last);
}

// The days' amounts added in cents, as the grids' figures are written: the sum equals what a reader
// adds up from the days.
qint64 cents(const PerformancePoint& point) {
    // Rounded, not cut off, since a product such as 19.99 * 100 can land just below 1999.
    return std::llround(point.value * 100);
}

// The value is read back from the text, so the point stands exactly at the figure its label shows.
PerformancePoint sumPoint(const QString& label, qint64 sum) {
    const QString text = amountText(double(sum) / 100);
    return {label, text, textToNumber(text)};
}

} // namespace

SalesPeriods salesPeriods(const StorePerformance& p) {
    SalesPeriods out;
    const qsizetype dayCount = p.days.size();
    out.unit = SalesPeriods::Unit::Year;
    // Tried from fine to coarse: 63 days are too many for Day but touch at most 10 weeks, so Week
    // is taken. No days count as 0 periods and leave through the Day branch.
    for (const auto unit : {SalesPeriods::Unit::Day, SalesPeriods::Unit::Week, SalesPeriods::Unit::Month})
        if (countPeriods(p.days, unit) <= SalesPeriods::mostPoints) {
            out.unit = unit;
            break;
        }
    if (out.unit == SalesPeriods::Unit::Day) {
        out.firsts = p.days;
        out.lasts = p.days;
        out.current = p.salesPerDay;
        out.previous = p.previousSalesPerDay;
        return out;
    }
    qsizetype start = 0;
    // Runs one step past the last day, so that the final period is closed too.
    for (qsizetype i = 1; i <= dayCount; ++i) {
        if (i < dayCount && periodKey(p.days.at(i), out.unit) == periodKey(p.days.at(start), out.unit))
            continue;
        qint64 current = 0;
        qint64 previous = 0;
        for (qsizetype d = start; d < i; ++d) {
            current += cents(p.salesPerDay.value(d));
            previous += cents(p.previousSalesPerDay.value(d));
        }
        const QDate first = p.days.at(start);
        const QDate last = p.days.at(i - 1);
        out.firsts.append(first);
        out.lasts.append(last);
        out.current.append(sumPoint(daysText(first, last), current));
        out.previous.append(
            sumPoint(daysText(p.previousFrom.addDays(start), p.previousFrom.addDays(i - 1)), previous));
        start = i;
    }
    return out;
}

} // namespace orvane
