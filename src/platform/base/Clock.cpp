/*
 * Gives the current time, or the fixed moment while one is set.
 */
#include "Clock.h"

namespace orvane {

namespace {
std::optional<QDateTime> g_fixed;
}

QDateTime Clock::now() {
    return g_fixed ? *g_fixed : QDateTime::currentDateTime();
}

int Clock::msecsToNextMinute(const QDateTime& at) {
    const QTime time = at.time();
    // At 59.900 seconds this is 60000 - 59900 + 50 = 150; the added 50 keeps a slightly early
    // timer from firing before the turn.
    return 60000 - (time.second() * 1000 + time.msec()) + 50;
}

void Clock::setForTests(std::optional<QDateTime> moment) {
    g_fixed = std::move(moment);
}

} // namespace orvane
