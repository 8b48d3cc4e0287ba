#pragma once

#include <QDate>
#include <QString>
#include <array>

namespace orvane {

// The ready-made date ranges of the date bar. Weeks start on Monday.
enum class DatePreset {
    Today,
    Yesterday,
    ThisWeek,
    Last7Days,
    ThisMonth,
    LastMonth,
    Last30Days,
    ThisYear,
    LastYear
};

inline constexpr std::array<DatePreset, 9> allDatePresets{
    DatePreset::Today,      DatePreset::Yesterday, DatePreset::ThisWeek,
    DatePreset::Last7Days,  DatePreset::ThisMonth, DatePreset::LastMonth,
    DatePreset::Last30Days, DatePreset::ThisYear,  DatePreset::LastYear};

struct DateRange {
    QDate from;
    QDate to;
    friend bool operator==(const DateRange&, const DateRange&) = default;
};

// The range a preset stands for on the day today.
DateRange datePresetRange(DatePreset preset, const QDate& today);
// Its name in the drop-down ("Last 7 days").
QString datePresetName(DatePreset preset);

} // namespace orvane
