#pragma once

#include "download/TableDownloadPlan.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace orvane {

// Holds the download's writing thread at one phase until the test lets it go; meanwhile the window's
// thread must go on turning its event loop.
class PhaseGate {
public:
    explicit PhaseGate(DownloadPhase phase) : m_phase(phase) {}

    void reached(DownloadPhase phase) {
        if (phase != m_phase)
            return;
        std::unique_lock lock(m_mutex);
        m_held = true;
        // Bounded, so that a window thread that never comes back fails the test instead of hanging it.
        m_released.wait_for(lock, std::chrono::seconds(60), [this] { return m_open; });
    }
    bool held() {
        const std::lock_guard lock(m_mutex);
        return m_held;
    }
    void release() {
        const std::lock_guard lock(m_mutex);
        m_open = true;
        m_released.notify_all();
    }

private:
    const DownloadPhase m_phase;
    std::mutex m_mutex;
    std::condition_variable m_released;
    bool m_held = false;
    bool m_open = false;
};

} // namespace orvane
