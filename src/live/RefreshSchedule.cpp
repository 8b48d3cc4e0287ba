/*
 * Works out the next refresh time from the interval, the run of failures and the service's own
 * wish. It keeps no state between calls, so the caller counts the failures.
 */
#include "RefreshSchedule.h"

#include <algorithm>

namespace orvane {

QDateTime RefreshSchedule::afterSuccess(const QDateTime& at) const {
    return at.addSecs(qint64(m_everyMinutes) * 60);
}

QDateTime RefreshSchedule::afterFailure(const QDateTime& at, int failuresInARow,
                                        const QByteArray& retryAfter) const {
    qint64 minutes = m_everyMinutes;
    // With an interval of 5, failures one to five give 5, 10, 20, 40 and 80 minutes, and the limit
    // below cuts the 80 to 60. An interval of 90 is never doubled and stays 90.
    for (int i = 1; i < failuresInARow && minutes < kLongestWaitMinutes; ++i)
        minutes *= 2;
    minutes = std::min<qint64>(minutes, std::max(kLongestWaitMinutes, m_everyMinutes));
    QDateTime next = at.addSecs(minutes * 60);
    // Retry-After can only move the next try later, at most six hours from the failure.
    if (const std::optional<QDateTime> asked = retryAfterMoment(retryAfter, at); asked && *asked > next)
        next = std::min(*asked, at.addSecs(kLongestRetryAfterSeconds));
    return next;
}

std::optional<QDateTime> RefreshSchedule::retryAfterMoment(const QByteArray& retryAfter,
                                                           const QDateTime& now) {
    const QByteArray value = retryAfter.trimmed();
    if (value.isEmpty())
        return std::nullopt;
    bool isNumber = false;
    const qint64 seconds = value.toLongLong(&isNumber);
    // Capped before it is added, so a huge number cannot overflow the date; a negative one counts
    // as none.
    if (isNumber)
        return seconds >= 0 ? std::optional(now.addSecs(std::min(seconds, kLongestRetryAfterSeconds)))
                            : std::nullopt;
    // HTTP dates end in "GMT", which the RFC 2822 reader takes only as a numeric offset.
    QString text = QString::fromLatin1(value);
    if (text.endsWith(QStringLiteral(" GMT")))
        text = text.left(text.size() - 3) + QStringLiteral("+0000");
    const QDateTime date = QDateTime::fromString(text, Qt::RFC2822Date);
    if (!date.isValid())
        return std::nullopt;
    return date.toLocalTime();
}

} // namespace orvane
