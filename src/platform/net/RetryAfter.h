#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace orvane {

// "Try again ..." for a busy service's reply, from its Retry-After header (a number of seconds or an
// HTTP date, RFC 9110): "Try again in 30 seconds.", "Try again in 5 minutes.", "Try again after
// 17-12-2026 14:05." (local time). A missing, malformed or past value gives "Try again later."
QString whenToTryAgain(const QByteArray& retryAfter, const QDateTime& now);

} // namespace orvane
