#pragma once

#include "Measure.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <algorithm>

namespace orvane::bench {

// The longest gap between the ticks of a 10 ms timer while it runs, beyond the 10 ms themselves.
class StallWatch {
public:
    StallWatch() {
        m_tick.setInterval(10);
        m_tick.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_tick, &QTimer::timeout, [this] {
            m_longest = std::max(m_longest, msSince(m_since));
            m_since.start();
        });
        m_since.start();
        m_tick.start();
    }
    double longestMs() const { return std::max(0.0, m_longest - 10.0); }

private:
    QTimer m_tick;
    QElapsedTimer m_since;
    double m_longest = 0;
};

} // namespace orvane::bench
