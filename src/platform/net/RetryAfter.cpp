#include "RetryAfter.h"

#include <QLocale>
#include <QTimeZone>
#include <algorithm>

namespace orvane {

namespace {

QString later() {
    return QStringLiteral("Try again later.");
}

// An HTTP date: "Sun, 06 Nov 1994 08:49:37 GMT" is the form servers send today; the two obsolete
// forms are read as well, as the standard asks of a recipient.
QDateTime httpDate(const QByteArray& text) {
    QString value = QString::fromLatin1(text).simplified();
    // The weekday adds nothing and, with a two-digit year read in the wrong century, would not match.
    if (const qsizetype comma = value.indexOf(u','); comma >= 0)
        value = value.mid(comma + 1).trimmed();
    const QLocale c = QLocale::c();
    for (const auto* format :
         {"dd MMM yyyy HH:mm:ss 'GMT'", "dd-MMM-yy HH:mm:ss 'GMT'", "ddd MMM d HH:mm:ss yyyy"}) {
        QDateTime when = c.toDateTime(value, QString::fromLatin1(format));
        if (when.isValid()) {
            if (when.date().year() < 1970) // two-digit years of the obsolete form
                when = when.addYears(100);
            when.setTimeZone(QTimeZone::utc());
            return when;
        }
    }
    return {};
}

QString inSeconds(qint64 seconds) {
    if (seconds <= 1)
        return QStringLiteral("Try again in a second.");
    if (seconds < 120)
        return QStringLiteral("Try again in %1 seconds.").arg(seconds);
    const qint64 minutes = (seconds + 59) / 60;
    if (minutes < 120)
        return QStringLiteral("Try again in %1 minutes.").arg(minutes);
    return QString();
}

} // namespace

QString whenToTryAgain(const QByteArray& retryAfter, const QDateTime& now) {
    const QByteArray value = retryAfter.trimmed();
    if (value.isEmpty() || value.size() > 40)
        return later();
    QDateTime when;
    if (std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        // Anything beyond a year is not a time an owner can wait for; say so plainly.
        constexpr qint64 kYear = qint64(366) * 24 * 3600;
        const qint64 seconds = value.size() > 9 ? kYear + 1 : value.toLongLong();
        if (seconds > kYear)
            return later();
        if (QString text = inSeconds(seconds); !text.isEmpty())
            return text;
        when = now.addSecs(seconds);
    } else {
        when = httpDate(value);
        if (!when.isValid() || when <= now)
            return later();
        if (QString text = inSeconds(now.secsTo(when)); !text.isEmpty())
            return text;
    }
    return QStringLiteral("Try again after %1.").arg(when.toLocalTime().toString(u"dd-MM-yyyy HH:mm"));
}

} // namespace orvane
