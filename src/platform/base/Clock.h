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
};

} // namespace orvane
