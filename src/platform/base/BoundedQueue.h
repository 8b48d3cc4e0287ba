#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>

namespace orvane {

// Hands items from one thread to another, holding at most `capacity` of them: a producer that gets
// ahead waits, so what waits in memory stays bounded however long the work is.
//   close(): no more items; the consumer still takes those queued, then gets nothing.
//   abort(): stop now; both sides return at once and queued items are dropped.
template <class T> class BoundedQueue {
public:
    explicit BoundedQueue(size_t capacity) : m_capacity(capacity) {}

    // Waits while full; false (the item dropped) once the queue is closed or aborted.
    bool push(T item) {
        std::unique_lock lock(m_mutex);
        m_notFull.wait(lock, [&] { return m_items.size() < m_capacity || m_closed || m_aborted; });
        if (m_closed || m_aborted)
            return false;
        m_items.push_back(std::move(item));
        m_notEmpty.notify_one();
        return true;
    }

    // Waits while empty and open; nothing once closed and drained, or aborted.
    std::optional<T> pop() {
        std::unique_lock lock(m_mutex);
        m_notEmpty.wait(lock, [&] { return !m_items.empty() || m_closed || m_aborted; });
        if (m_aborted || m_items.empty())
            return std::nullopt;
        T item = std::move(m_items.front());
        m_items.pop_front();
        m_notFull.notify_one();
        return item;
    }

    void close() {
        std::lock_guard lock(m_mutex);
        m_closed = true;
        m_notEmpty.notify_all();
        m_notFull.notify_all();
    }

    void abort() {
        std::lock_guard lock(m_mutex);
        m_aborted = true;
        m_items.clear();
        m_notEmpty.notify_all();
        m_notFull.notify_all();
    }

    // Whether a push() now would wait (only the one thread that pushes can rely on it staying false).
    bool full() const {
        std::lock_guard lock(m_mutex);
        return m_items.size() >= m_capacity && !m_closed && !m_aborted;
    }

    bool aborted() const {
        std::lock_guard lock(m_mutex);
        return m_aborted;
    }

private:
    const size_t m_capacity;
    mutable std::mutex m_mutex;
    std::condition_variable m_notFull;
    std::condition_variable m_notEmpty;
    std::deque<T> m_items;
    bool m_closed = false;
    bool m_aborted = false;
};

} // namespace orvane
