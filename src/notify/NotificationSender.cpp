/*
 * Ties the push channel to the history: the send runs first, so an exception from it skips the
 * record, and the id recorded is also the one returned.
 */
#include "NotificationSender.h"

#include "NotificationHistory.h"
#include "PushChannel.h"
#include "platform/base/ValueText.h"

namespace orvane {

QString sendAndRecordNotification(Database& db, HttpClient& client, PushChannel& channel,
                                  const OutgoingNotification& notification) {
    channel.send(client, notification.storeId, notification.title, notification.message);
    // When Rack is empty the held id is used as it stands, not raised by one.
    QString id = nextNotificationId(db).value_or(notification.heldId);
    recordNotification(db, {textToNumber(id), notification.title, notification.message, notification.today});
    return id;
}

} // namespace orvane
