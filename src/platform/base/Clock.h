#pragma once

#include <QDateTime>
#include <optional>

namespace orvane {

// The present date and time for the windows. Tests set a fixed moment in place of the system clock.
class Clock {
public:
    static QDateTime now();
    static QDate today() { return now().date(); }
    static void setForTests(std::optional<QDateTime> moment);
    // Milliseconds from `at` to just past the start of the next minute, so that a clock shown in
    // minutes turns when the minute does.
    static int msecsToNextMinute(const QDateTime& at);
};

} // namespace orvane
