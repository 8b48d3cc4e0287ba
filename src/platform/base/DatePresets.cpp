/*
 * Works out preset date ranges by pure calendar arithmetic on the given day and names them in
 * English. Both ends of a range belong to it, and the presets for a current period end today
 * rather than at the period's end.
 */
#include "DatePresets.h"

namespace orvane {

DateRange datePresetRange(DatePreset preset, const QDate& today) {
    const QDate monthStart(today.year(), today.month(), 1);
    switch (preset) {
    case DatePreset::Today:
        return {today, today};
    case DatePreset::Yesterday:
        return {today.addDays(-1), today.addDays(-1)};
    case DatePreset::ThisWeek:
        // dayOfWeek() runs from 1 for Monday to 7 for Sunday, so a Wednesday goes back 2 days and
        // a Sunday 6.
        return {today.addDays(1 - today.dayOfWeek()), today};
    case DatePreset::Last7Days:
        // Six days back, because today is the seventh.
        return {today.addDays(-6), today};
    case DatePreset::ThisMonth:
        return {monthStart, today};
    case DatePreset::LastMonth:
        // Counting from the first of the month avoids month lengths: on 15 March 2024 this gives 1
        // to 29 February.
        return {monthStart.addMonths(-1), monthStart.addDays(-1)};
    case DatePreset::Last30Days:
        return {today.addDays(-29), today};
    case DatePreset::ThisYear:
        return {QDate(today.year(), 1, 1), today};
    case DatePreset::LastYear:
        return {QDate(today.year() - 1, 1, 1), QDate(today.year() - 1, 12, 31)};
    }
    return {today, today};
}

QString datePresetName(DatePreset preset) {
    switch (preset) {
    case DatePreset::Today:
        return QStringLiteral("Today");
    case DatePreset::Yesterday:
        return QStringLiteral("Yesterday");
    case DatePreset::ThisWeek:
        return QStringLiteral("This week");
    case DatePreset::Last7Days:
        return QStringLiteral("Last 7 days");
    case DatePreset::ThisMonth:
        return QStringLiteral("This month");
    case DatePreset::LastMonth:
        return QStringLiteral("Last month");
    case DatePreset::Last30Days:
        return QStringLiteral("Last 30 days");
    case DatePreset::ThisYear:
        return QStringLiteral("This year");
    case DatePreset::LastYear:
        return QStringLiteral("Last year");
    }
    return QString();
}

} // namespace orvane
