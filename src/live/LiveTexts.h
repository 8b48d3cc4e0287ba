#pragma once

#include "KnownOrders.h"

#include <QDateTime>
#include <QList>
#include <QString>

namespace orvane {

// The words of the orders kept up to date in the background: the header's lines and the desktop notices.
namespace LiveTexts {

// "10:35", or "19-12-2026 10:35" for another day than `now`'s.
QString moment(const QDateTime& at, const QDateTime& now);

QString refreshing();
QString updated(const QDateTime& at, const QDateTime& now);
// "1 new order since 10:05", "3 new orders since 10:05".
QString newOrders(qsizetype count, const QDateTime& since, const QDateTime& now);
// What failed and when the next try comes: "Orders not updated at 10:40: <why> Trying again at 10:45."
QString failed(const QDateTime& at, const QString& why, const QDateTime& next, const QDateTime& now);

// The amount as the lists write it ("250.00").
QString amount(double value);

// Desktop notices: one per order up to kMostSingleNotices, else one that sums them up.
constexpr qsizetype kMostSingleNotices = 3;
struct Notice {
    QString summary;
    QString body;
};
QList<Notice> notices(const QList<NewOrder>& orders);

} // namespace LiveTexts

} // namespace orvane
