#pragma once

#include "platform/base/DatePresets.h"

#include <QComboBox>
#include <optional>

namespace orvane {

// The date bar's "Range" drop-down: the presets, and "Custom" while the pickers hold a range set by hand.
// Choosing a preset reports its range for the clock's today.
class DatePresetBox : public QComboBox {
    Q_OBJECT
public:
    explicit DatePresetBox(QWidget* parent = nullptr);

    // Shows "Custom" (the pickers were changed by hand).
    void showCustom();
    void showPreset(DatePreset preset);
    // The preset shown; none while "Custom" shows.
    std::optional<DatePreset> shownPreset() const;
    // Chooses a preset as a person would: shows it and reports its range.
    void choose(DatePreset preset);

signals:
    void rangeChosen(const QDate& from, const QDate& to);
};

} // namespace orvane
