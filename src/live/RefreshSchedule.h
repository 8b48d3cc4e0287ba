#pragma once

#include <QByteArray>
#include <QDateTime>
#include <optional>

namespace orvane {

// When the next automatic refresh of the orders is due: every interval after one that worked; after
// failures in a row, twice as long each time up to an hour, and never before the service's Retry-After.
class RefreshSchedule {
public:
    explicit RefreshSchedule(int everyMinutes) : m_everyMinutes(everyMinutes) {}

    static constexpr int kLongestWaitMinutes = 60;
    // A Retry-After further away than this is taken as this: a wrong header never stops the refreshes.
    static constexpr qint64 kLongestRetryAfterSeconds = qint64(6) * 3600;

    int everyMinutes() const { return m_everyMinutes; }
    QDateTime afterSuccess(const QDateTime& at) const;
    // failuresInARow counts this one (1 for the first); retryAfter as the service sent it (seconds or an
    // HTTP date), empty for none.
    QDateTime afterFailure(const QDateTime& at, int failuresInARow, const QByteArray& retryAfter) const;

    // The moment a Retry-After value names, none for a missing or malformed one.
    static std::optional<QDateTime> retryAfterMoment(const QByteArray& retryAfter, const QDateTime& now);

private:
    int m_everyMinutes;
};

} // namespace orvane
