#include "Clock.h"

namespace orvane {

namespace {
std::optional<QDateTime> g_fixed;
}

QDateTime Clock::now() {
    return g_fixed ? *g_fixed : QDateTime::currentDateTime();
}

void Clock::setForTests(std::optional<QDateTime> moment) {
    g_fixed = std::move(moment);
}

} // namespace orvane
