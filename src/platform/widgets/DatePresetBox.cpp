/*
 * Fills a drop-down with the presets and a last "Custom" row, and turns a chosen preset into a
 * date range. Rows follow allDatePresets while showPreset() uses the enum value as the row, so
 * array and enum must keep the same order.
 */
#include "DatePresetBox.h"

#include "platform/base/Clock.h"

namespace orvane {

namespace {
constexpr int customIndex = static_cast<int>(allDatePresets.size());
}

DatePresetBox::DatePresetBox(QWidget* parent) : QComboBox(parent) {
    for (const DatePreset preset : allDatePresets)
        addItem(datePresetName(preset), static_cast<int>(preset));
    addItem(QStringLiteral("Custom"));
    setMaxVisibleItems(count());
    // activated comes from a user's choice, not from setCurrentIndex(), so showPreset() and
    // showCustom() report no range.
    connect(this, &QComboBox::activated, this, [this](int index) {
        if (index >= 0 && index < customIndex)
            choose(allDatePresets[static_cast<size_t>(index)]);
    });
}

void DatePresetBox::showCustom() {
    setCurrentIndex(customIndex);
}

void DatePresetBox::showPreset(DatePreset preset) {
    setCurrentIndex(static_cast<int>(preset));
}

std::optional<DatePreset> DatePresetBox::shownPreset() const {
    const int index = currentIndex();
    if (index < 0 || index >= customIndex)
        return std::nullopt;
    return allDatePresets[static_cast<size_t>(index)];
}

void DatePresetBox::choose(DatePreset preset) {
    showPreset(preset);
    const DateRange range = datePresetRange(preset, Clock::today());
    emit rangeChosen(range.from, range.to);
}

} // namespace orvane
