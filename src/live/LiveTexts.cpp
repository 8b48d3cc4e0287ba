/*
 * Turns times, counts, errors and new orders into the sentences shown to the user. The header
 * lines share moment(), which drops the date when it is today's. The notices are built from the
 * list of orders and format their sums through amount().
 */
#include "LiveTexts.h"

#include "platform/base/ValueText.h"

#include <QLocale>
#include <algorithm>

namespace orvane::LiveTexts {

QString moment(const QDateTime& at, const QDateTime& now) {
    // The C locale keeps the digits and layout the same whatever the user's language settings.
    QString time = QLocale::c().toString(at.time(), QStringLiteral("HH:mm"));
    if (at.date() == now.date())
        return time;
    return QLocale::c().toString(at.date(), QStringLiteral("dd-MM-yyyy")) + u' ' + time;
}

QString refreshing() {
    return QStringLiteral("Refreshing…");
}

QString updated(const QDateTime& at, const QDateTime& now) {
    return QStringLiteral("Orders updated %1").arg(moment(at, now));
}

QString newOrders(qsizetype count, const QDateTime& since, const QDateTime& now) {
    return QStringLiteral("%1 new order%2 since %3")
        .arg(count)
        .arg(count == 1 ? QString() : QStringLiteral("s"), moment(since, now));
}

QString failed(const QDateTime& at, const QString& why, const QDateTime& next, const QDateTime& now) {
    QString reason = why.trimmed();
    // Ends the reason with a full stop so the next sentence can follow: "Timed out" becomes "Timed
    // out."
    if (!reason.isEmpty() && !reason.endsWith(u'.'))
        reason += u'.';
    return QStringLiteral("Orders not updated at %1: %2 Trying again at %3.")
        .arg(moment(at, now), reason, moment(next, now));
}

QString amount(double value) {
    return amountText(value);
}

QList<Notice> notices(const QList<NewOrder>& orders) {
    QList<Notice> out;
    if (orders.isEmpty())
        return out;
    // Three orders give three notices; four give a single one with the count, the total and the
    // first three names.
    if (orders.size() <= kMostSingleNotices) {
        for (const NewOrder& order : orders)
            out.append(
                {QStringLiteral("New order %1").arg(order.number),
                 QStringLiteral("%1 · %2").arg(
                     order.name.isEmpty() ? QStringLiteral("(no name)") : order.name, amount(order.amount))});
        return out;
    }
    double total = 0;
    for (const NewOrder& order : orders)
        total += order.amount;
    QStringList names;
    // Takes the front of the list as the newest, so callers must pass the orders newest first, as
    // takeNew() returns them.
    for (qsizetype i = 0; i < std::min<qsizetype>(orders.size(), kMostSingleNotices); ++i)
        names.append(QStringLiteral("%1 %2").arg(orders[i].number, orders[i].name));
    out.append(
        {QStringLiteral("%1 new orders").arg(orders.size()),
         QStringLiteral("%1 in all. Newest: %2…").arg(amount(total), names.join(QStringLiteral(", ")))});
    return out;
}

} // namespace orvane::LiveTexts
